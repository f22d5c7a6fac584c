// The one in-memory image type: a 24-bit bottom-up surface with its own device
// context. Code that draws goes through the context; code that computes works
// on the pixel bytes (blue, green, red; rows padded to 4 bytes; the first row in
// memory is the bottom row). Both see the same memory.
#pragma once

#include "base/WinTypes.h"
#include "gdi/BmpHeaders.h"
#include "gdi/Dc.h"
#include "gdi/Dib.h"
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace vic {
struct CVicImage;
}

class CDADC {
public:
    // A surface whose construction failed holds no bits and has size 0 x 0.
    CDADC() = default;
    explicit CDADC(const SIZE& sz);
    CDADC(int iWidth, int iHeight, COLORREF col);
    explicit CDADC(const char* pszFileName);
    // A check of the picture's size, made once the file's header is read and
    // before its pixels take memory: false stops the load (the surface stays
    // empty, and the check says why).
    CDADC(const char* pszFileName, const CSizeCheck& fits);
    CDADC(const CDADC& other);
    CDADC(const CDADC& src, int iLeft, int iTop, int iRight, int iBottom);
    ~CDADC();
    CDADC& operator=(const CDADC&) = delete;
    // Exchanges the pixels and drawing state of two surfaces of one size;
    // false, and nothing changes, when the sizes differ or one is empty.
    bool SwapPixels(CDADC& other);

    static std::unique_ptr<CDADC> CreateBitmapDADC(const CDibBytes& dib, double dBorderPcent,
                                                   COLORREF colBorder);
    static std::unique_ptr<CDADC> CreateThumbnailCDADC(const CDADC* pSource, int n);

    bool ConstructForSize(const SIZE& sz);
    bool InitData(const gdi::BITMAPINFO& bmi);

    bool WriteImageFile(const char* pszFileName) const;
    bool WriteBmpFile(const char* pszFileName) const;
    bool WriteBitmap(std::FILE* pFile) const;
    bool SaveAsUncompressedTGA(const char* pszFileName) const;
    bool ReadBitmapFileInto(const char* pszFileName);

    // The rectangle, inside a control's client rectangle (in dialog
    // coordinates), that shows the whole image at its aspect ratio, centred.
    RECT GetImageExtentsInDlgRect(const RECT& rcControl) const;
    int GetPreviewDivisor() const;

    bool IsValid() const { return m_pBits != nullptr; }
    gdi::CDC* GetDC() const { return m_pDC.get(); }
    std::uint8_t* Bits() const { return m_pBits; }
    const SIZE& Size() const { return m_Size; }
    std::int32_t Width() const { return m_Size.cx; }
    std::int32_t Height() const { return m_Size.cy; }
    std::uint32_t Stride() const { return m_uStride; }
    std::uint32_t ImageBytes() const { return m_uImageBytes; }
    // Row y counted from the top of the image.
    std::uint8_t* Row(int y) const { return m_pBits + std::size_t(m_Size.cy - 1 - y) * m_uStride; }
    const gdi::BITMAPINFO& InfoHeader() const { return m_InfoHeader; }

private:
    void Destroy();

    std::unique_ptr<gdi::CDC> m_pDC;
    std::unique_ptr<gdi::CBitmap> m_pDib;
    std::uint8_t* m_pBits = nullptr;
    SIZE m_Size{};
    std::uint32_t m_uStride = 0;
    std::uint32_t m_uImageBytes = 0;
    gdi::BITMAPINFO m_InfoHeader{};
    gdi::BITMAPFILEHEADER m_FileHeader{};
    gdi::CBitmap* m_pPreviousBitmap = nullptr;
};

std::unique_ptr<CDADC> CreateScaledDADC(double dScale, const CDADC* pSource);
// Rotated copy (positive angles turn clockwise on screen); the corners the
// image does not cover take the background colour.
std::unique_ptr<CDADC> CreateRotatedDADC(const CDADC* pSource, double dAngle,
                                         COLORREF colBackground);

// Paints a packed DIB: at its own size through SetDIBitsToDevice, stretched
// through StretchDIBits otherwise.
bool PaintDIB(gdi::CDC* pDC, const RECT& rcDest, const CDibBytes& dib, const RECT& rcSource);
int DIBWidth(const CDibBytes& dib);
int DIBHeight(const CDibBytes& dib);
SIZE GetDibSize(const CDibBytes& dib);
CDibBytes CopyGlobalHandle(const CDibBytes& dib);
// Reads the rest of an open BMP file after its 14-byte file header into a DIB.
bool ReadDIBFile(std::FILE* pFile, CDibBytes& dib);
// The surface as a packed 24-bit DIB (what the clipboard and the cache take).
CDibBytes DADCToDib(const CDADC& dadc);
bool VicFromDADC(const CDADC& dadc, vic::CVicImage& img);
bool DADCFromVic(const vic::CVicImage& img, std::unique_ptr<CDADC>& pOut);
