// Reading and writing image files: the extension decides the type, every image
// is handed over as a packed 24-bit DIB, and failures are reported once with
// the messages users know.
#pragma once

#include "gdi/Dib.h"
#include "imaging/vic/VicImage.h"

#include <functional>
#include <memory>
#include <string>

class CDADC;

int GetImageTypeFromExtension(const char* pszFileName);
// The type of a name's extension without any message: 0 when none is read.
int FindImageType(const char* pszFileName);
CDibBytes LoadImageFileAsDIB(const char* pszFileName);
CDibBytes VicLoadImageFile(const char* pszFileName, int iType);
// The picture of a file, by its extension, decoded to 24 bits in img, or, for
// a BMP only the program's own reader takes, the file's checked DIB in dib;
// the other is left empty. False when neither could be had. What
// LoadImageFileAsDIB reads, without the copy into a DIB. When fits is given it
// is asked, once the header is read, whether a picture of that size may be
// loaded; on its no nothing more is read and bRefused is set.
using CSizeCheck = std::function<bool(int iWidth, int iHeight)>;
bool LoadImageFile(const char* pszFileName, vic::CVicImage& img, CDibBytes& dib);
bool LoadImageFile(const char* pszFileName, vic::CVicImage& img, CDibBytes& dib,
                   const CSizeCheck& fits, bool& bRefused);
// The decoder's warning about the last file this thread loaded successfully
// ("file is incomplete: ..."), empty when the file was whole. A damaged file
// still opens, padded; front ends tell the user without stopping.
const std::string& LastLoadWarning();
bool VicWriteImageFile(const char* pszFileName, const CDADC& dadc, int iType);
// Replaces the surface by a resized copy; on failure the old surface stays.
bool ResizeImage(std::unique_ptr<CDADC>& pDadc, SIZE szNew);
bool ResizeVicImage(const vic::CVicImage& img, int iWidth, int iHeight, vic::CVicImage& out);
// The library image as a packed 24-bit DIB; returns the library's result code.
int ImageToDib(const vic::CVicImage& img, CDibBytes& dib);

void SetJpgQuality(int iQuality); // kept within 1..100
int GetJpgQuality();
