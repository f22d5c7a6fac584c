/*
 * Loads image files into 24-bit library images or packed DIBs, and writes and resizes surfaces. A
 * load takes its type from the extension, rejects types MessagesFor does not know, and decodes
 * through LoadAs24 with an optional size check after the header; a BMP the library rejects falls
 * back to the file's own parsed DIB. Each failed step is reported from a per-format message table
 * and the decoder's detail is logged. A successful load's warning stays in a per-thread string.
 */
#include "ImageFiles.h"

#include "DADC.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Set by SetJpgQuality and read by VicWriteImageFile for JPEG, WebP, HEIF and AVIF, from any
// thread.
std::atomic<int> g_iJpgQuality{90};
// Each thread has its own, so a load on one thread never changes the warning another thread reads
// through LastLoadWarning.
thread_local std::string g_szLoadWarning;

// Longest file name the loader takes. Linux paths may be longer than the
// 256 characters of the old fixed buffers.
constexpr std::size_t MAX_FILE_NAME = PATH_MAX - 1;

// What the loader says when each step of reading a format fails.
struct CLoadMessages {
    // Each is a printf format for ReportLoad; the step of LoadAs24 that failed picks which one.
    const char* pszDataError;
    const char* pszAlloc24;
    const char* pszLoad24;
    const char* pszAllocN1;
    const char* pszLoadN;
    const char* pszAllocN2;
    const char* pszConvertN; // nullptr: a failed conversion says nothing
    bool bBox;               // message box; otherwise the log only
    bool bNameFirst;         // the format begins with the file name
};

// The table for a type, or nullptr for any type not listed; LoadImageOrDib relies on that nullptr
// to reject unknown types before LoadAs24 dereferences the result. HEIF and AVIF share one table.
const CLoadMessages* MessagesFor(int iType) {
    static const CLoadMessages bmp{"BMP data error: %d",
                                   "BMP allocimage error: %d",
                                   "loadbmp error: %d",
                                   "allocimage, (bmp,non24) error: %d",
                                   "loadbmp error: %d",
                                   "allocimage, 2nd (bmp) error: %d",
                                   nullptr,
                                   true,
                                   false};
    static const CLoadMessages tga{"TGA data error: %d",
                                   "24 bit Tga allocimage error: %d",
                                   "24 bit loadtga error: %d",
                                   "n bit allocimage(1) error: %d",
                                   "n bit loadtga error: %d",
                                   "n bit allocimage(2) error: %d",
                                   "n bit converttga error: %d",
                                   true,
                                   false};
    static const CLoadMessages pcx{"PCX image file data error: %d",
                                   "24 bit PCX allocimage error: %d",
                                   "24 bit loadpcx error: %d",
                                   "n bit allocimage(1) error: %d",
                                   "n bit loadpcx error: %d",
                                   "n bit allocimage(2) error: %d",
                                   "n bit convert pcx error: %d",
                                   true,
                                   false};
    static const CLoadMessages png{"PNG image data error: %d",
                                   "24 bit PNG allocimage error: %d",
                                   "24 bit loadpng error: %d",
                                   "n bit allocimage(1) error: %d",
                                   "n bit loadpng error: %d",
                                   "n bit allocimage(2) error: %d",
                                   "n bit convert png error: %d",
                                   true,
                                   false};
    // Jpeg messages go to the log only, and those starting with "%s" get the file name before the
    // code.
    static const CLoadMessages jpg{"%s: Jpeg data error: %d",
                                   "%s: Jpeg alloc image error: %d",
                                   "%s: loagjpg error: %d",
                                   "allocimage error",
                                   "%s: loadjpg error: %d",
                                   "allocimage error",
                                   "%s:n bit convert jpg error: %d",
                                   false,
                                   true};
    // The formats beyond the first five always load at 24 bits.
    static const CLoadMessages webp{"WebP image data error: %d",
                                    "24 bit WebP allocimage error: %d",
                                    "24 bit loadwebp error: %d",
                                    "n bit allocimage(1) error: %d",
                                    "n bit loadwebp error: %d",
                                    "n bit allocimage(2) error: %d",
                                    "n bit convert webp error: %d",
                                    true,
                                    false};
    static const CLoadMessages tiff{"TIFF image data error: %d",
                                    "24 bit TIFF allocimage error: %d",
                                    "24 bit loadtiff error: %d",
                                    "n bit allocimage(1) error: %d",
                                    "n bit loadtiff error: %d",
                                    "n bit allocimage(2) error: %d",
                                    "n bit convert tiff error: %d",
                                    true,
                                    false};
    static const CLoadMessages heif{"HEIF image data error: %d",
                                    "24 bit HEIF allocimage error: %d",
                                    "24 bit loadheif error: %d",
                                    "n bit allocimage(1) error: %d",
                                    "n bit loadheif error: %d",
                                    "n bit allocimage(2) error: %d",
                                    "n bit convert heif error: %d",
                                    true,
                                    false};
    switch (iType) {
    case vic::IMG_WEBP:
        return &webp;
    case vic::IMG_TIFF:
        return &tiff;
    case vic::IMG_HEIF:
    case vic::IMG_AVIF:
        return &heif;
    case vic::IMG_BMP:
        return &bmp;
    case vic::IMG_TGA:
        return &tga;
    case vic::IMG_PCX:
        return &pcx;
    case vic::IMG_PNG:
        return &png;
    case vic::IMG_JPG:
        return &jpg;
    default:
        return nullptr;
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
// Formats the message for one failed step, shows it as a box or a log line by the table's flags,
// then logs the library's detail text when there is any. A null format returns at once, so neither
// message nor detail is logged.
void ReportLoad(const CLoadMessages& m, const char* pszFormat, const char* pszName, int iCode) {
    if (!pszFormat) return;
    char szText[MESSAGE_TEXT_BYTES];
    if (m.bNameFirst && std::strncmp(pszFormat, "%s", 2) == 0)
        std::snprintf(szText, sizeof szText, pszFormat, pszName, iCode);
    else
        std::snprintf(szText, sizeof szText, pszFormat, iCode);
    if (m.bBox)
        ShowMessageText(szText);
    else
        ZLog(LOG_TRACE, "%s\n", szText);
    // The library's own words for the failure, for the log and the command line.
    if (!vic::LastDetail().empty()) ZLog(LOG_TRACE, "%s: %s\n", pszName, vic::LastDetail().c_str());
}
#pragma GCC diagnostic pop

// Reads a file into a 24-bit library image: at 24 bits straight away, at any
// other depth through an image of the file's own depth and a conversion. The
// size is checked, when fits is given, before any memory is taken for pixels.
bool LoadAs24(const char* pszName, int iType, vic::CVicImage& img24, const CSizeCheck& fits,
              bool& bRefused) {
    // MessagesFor must not return nullptr here; LoadImageOrDib checks the type before calling.
    const CLoadMessages& m = *MessagesFor(iType);
    // A JPEG is first checked by its opening bytes alone, so a file that is no JPEG is turned away
    // before it is read whole.
    if (iType == vic::IMG_JPG) {
        unsigned char aStart[50] = {};
        std::FILE* pFile = std::fopen(pszName, "rb");
        const std::size_t n = pFile ? std::fread(aStart, 1, sizeof aStart, pFile) : 0;
        if (pFile) std::fclose(pFile);
        // A missing or unreadable file reads 0 bytes and fails here too, with the same header
        // message.
        if (n < 2 || aStart[0] != 0xFF || aStart[1] != 0xD8) {
            vic::SetLastDetail("the file does not begin with a JPEG start-of-image marker");
            ZLog(LOG_TRACE, "ERROR: %s Bad JPG header\n", pszName);
            return false;
        }
    }
    // The file is read once, for its header and then for its pixels.
    std::vector<std::uint8_t> vData;
    vic::CFileInfo info;
    // The second step runs only if the read succeeded, so rc carries the first failure to the
    // data-error message.
    int rc = vic::ReadFileBytes(pszName, vData);
    if (rc == vic::VIC_OK) rc = vic::InfoFromMemory(iType, vData.data(), vData.size(), info);
    if (rc != vic::VIC_OK) return ReportLoad(m, m.pszDataError, pszName, rc), false;
    // Refused before any pixel memory is taken; no message is shown, only bRefused is set.
    if (fits && !fits(info.iWidth, info.iHeight)) return bRefused = true, false;
    if (info.iBpp == 24) {
        if ((rc = vic::AllocImage(img24, info.iWidth, info.iHeight, 24)) != vic::VIC_OK)
            return ReportLoad(m, m.pszAlloc24, pszName, rc), false;
        if ((rc = vic::LoadFromMemory(iType, vData.data(), vData.size(), img24)) != vic::VIC_OK) {
            vic::FreeImage(img24);
            return ReportLoad(m, m.pszLoad24, pszName, rc), false;
        }
        return true;
    }
    // Files at any other depth decode into an image of their own depth first; imgN is local, so it
    // goes when the function returns.
    vic::CVicImage imgN;
    if ((rc = vic::AllocImage(imgN, info.iWidth, info.iHeight, info.iBpp)) != vic::VIC_OK)
        return ReportLoad(m, m.pszAllocN1, pszName, rc), false;
    if ((rc = vic::LoadFromMemory(iType, vData.data(), vData.size(), imgN)) != vic::VIC_OK)
        return ReportLoad(m, m.pszLoadN, pszName, rc), false;
    // Swapping with an empty vector releases the capacity, which clear would keep, before the
    // second large allocation.
    std::vector<std::uint8_t>().swap(vData); // the file's bytes go before the conversion
    if ((rc = vic::AllocImage(img24, info.iWidth, info.iHeight, 24)) != vic::VIC_OK)
        return ReportLoad(m, m.pszAllocN2, pszName, rc), false;
    if ((rc = vic::ConvertTo24(imgN, img24)) != vic::VIC_OK) {
        vic::FreeImage(img24);
        return ReportLoad(m, m.pszConvertN, pszName, rc), false;
    }
    return true;
}

} // namespace

void SetJpgQuality(int iQuality) {
    g_iJpgQuality = KeepWithinRange(iQuality, 1, 100);
}

int GetJpgQuality() {
    return g_iJpgQuality;
}

namespace {

// Extensions and their types. The first five are the classic three-letter
// ones; the newer formats also go by their common four-letter names.
const struct {
    // Matched case-insensitively against the text after the last dot; both spellings of TIFF and
    // HEIF map to one type.
    const char* pszExt;
    int iType;
} kImageTypes[] = {{"png", vic::IMG_PNG},   {"jpg", vic::IMG_JPG},   {"tga", vic::IMG_TGA},
                   {"pcx", vic::IMG_PCX},   {"bmp", vic::IMG_BMP},   {"webp", vic::IMG_WEBP},
                   {"tif", vic::IMG_TIFF},  {"tiff", vic::IMG_TIFF}, {"heif", vic::IMG_HEIF},
                   {"heic", vic::IMG_HEIF}, {"avif", vic::IMG_AVIF}};

} // namespace

// Returns the first matching entry, so "PHOTO.JPG" gives IMG_JPG and "a.jpeg" gives 0, that
// spelling not being listed.
int FindImageType(const char* pszFileName) {
    const char* pszExt = pszFileName ? FileExtension(pszFileName) : nullptr;
    if (!pszExt) return 0;
    for (const auto& t : kImageTypes)
        if (strcasecmp(pszExt, t.pszExt) == 0) return t.iType;
    return 0;
}

// Three outcomes: a known type; 0 with a message when there is no extension or an unknown one not
// three letters long; and -1, silently, for an unknown three-letter one. So "a.xyz" gives -1 and
// "a.jpeg" gives 0 after a message.
int GetImageTypeFromExtension(const char* pszFileName) {
    const char* pszExt = FileExtension(pszFileName);
    if (!pszExt) {
        Message("Missing extension from filename:\n'%s'", pszFileName ? pszFileName : "");
        return 0;
    }
    if (const int iType = FindImageType(pszFileName)) return iType;
    if (std::strlen(pszExt) != 3) {
        Message("File name has bad extension:\n'%s'", pszFileName);
        return 0;
    }
    return -1;
}

namespace {
// Shows a message and returns false for a null name or one without an extension.
bool HasExtension(const char* pszFileName) {
    if (pszFileName && FileExtension(pszFileName)) return true;
    Message("Filename has no extension:<%s>", pszFileName ? pszFileName : "");
    return false;
}
} // namespace

CDibBytes LoadImageFileAsDIB(const char* pszFileName) {
    if (!HasExtension(pszFileName)) return {};
    return VicLoadImageFile(pszFileName, -1);
}

// dib is emptied first, so every failure leaves it empty; only a non-empty 24-bit image is
// accepted.
int ImageToDib(const vic::CVicImage& img, CDibBytes& dib) {
    dib.clear();
    if (img.Empty() || img.iBpp != 24) return vic::VIC_BAD_ARGUMENT;
    // A failed allocation inside MakeDib24, thrown or shown as an empty result, becomes
    // VIC_NO_MEMORY.
    try {
        dib = gdi::MakeDib24(img.iWidth, img.iHeight, img.vBits.data(), img.uStride);
    } catch (const std::bad_alloc&) {
        return vic::VIC_NO_MEMORY;
    }
    return dib.empty() ? vic::VIC_NO_MEMORY : vic::VIC_OK;
}

// The picture of a file decoded to 24 bits in img, or, for a BMP only the
// program's own reader takes, the file's checked DIB in dib.
static bool LoadImageOrDib(const char* pszFileName, int iType, vic::CVicImage& img, CDibBytes& dib,
                           const CSizeCheck& fits, bool& bRefused) {
    // All three outputs are reset first, so on any false return img and dib are empty and bRefused
    // tells a size refusal apart from other failures.
    img = {};
    dib.clear();
    bRefused = false;
    // An empty name, or one longer than PATH_MAX - 1 characters, is turned away before any file
    // call.
    if (!pszFileName || !*pszFileName || std::strlen(pszFileName) > MAX_FILE_NAME) {
        ZLog(LOG_TRACE, "VicLoadImageFile, bad filename\n");
        return false;
    }
    // -1 means the type comes from the extension. A 0 from GetImageTypeFromExtension is not caught
    // here but fails at MessagesFor below.
    if (iType == -1) {
        iType = GetImageTypeFromExtension(pszFileName);
        if (iType == -1) {
            ZLog(LOG_TRACE, "VicLoadImageFile(%s) GetImageTypeFromExtension failed\n", pszFileName);
            return false;
        }
    }
    if (!MessagesFor(iType)) {
        ZLog(LOG_TRACE, "VLIF: bad image type: %d\nImage:<%s>", iType, pszFileName);
        return false;
    }
    // Only regular files: a named pipe would block the first open.
    struct stat st {};
    // A failing stat does not stop the load; a missing file then fails later in LoadAs24.
    if (::stat(pszFileName, &st) == 0 && !S_ISREG(st.st_mode)) {
        vic::SetLastDetail("not a regular file");
        ZLog(LOG_TRACE, "VLIF: %s is not a regular file\n", pszFileName);
        return false;
    }
    vic::SetLastDetail("");
    g_szLoadWarning.clear();
    if (LoadAs24(pszFileName, iType, img, fits, bRefused)) {
        // Even on success the result must be a non-empty 24-bit image, or the load counts as
        // failed.
        if (img.Empty() || img.iBpp != 24) return img = {}, false;
        // Whatever detail the decoder left on success is a warning, kept for LastLoadWarning and
        // logged.
        g_szLoadWarning = vic::LastDetail();
        if (!g_szLoadWarning.empty())
            ZLog(LOG_TRACE, "%s: %s\n", pszFileName, g_szLoadWarning.c_str());
        return true;
    }
    img = {};
    // Only a BMP the library could not read falls back, and never after a size refusal, which must
    // stop all further reading.
    if (bRefused || iType != vic::IMG_BMP) return false;
    // The library could not read this BMP: take the file's own DIB as it is,
    // once it has been checked.
    std::FILE* pFile = std::fopen(pszFileName, "rb");
    // ReadDIBFile runs only on an open file; a failed open leaves bRead false.
    const bool bRead = pFile && ReadDIBFile(pFile, dib);
    if (pFile) std::fclose(pFile);
    gdi::CDibInfo info;
    std::string szError;
    // The bytes are kept only when ParseDib accepts them; the size it reads gives the check below
    // the same chance to refuse as a decoded image.
    if (!bRead || !gdi::ParseDib(dib.data(), dib.size(), info, szError)) return dib.clear(), false;
    if (fits && !fits(info.iWidth, info.iHeight)) return dib.clear(), bRefused = true, false;
    return true;
}

CDibBytes VicLoadImageFile(const char* pszFileName, int iType) {
    vic::CVicImage img;
    CDibBytes dib;
    bool bRefused = false;
    // A false result leaves dib empty, and a true one with dib set is the BMP fallback, already a
    // DIB; either way dib is returned as it is. No size check is passed.
    if (!LoadImageOrDib(pszFileName, iType, img, dib, {}, bRefused) || !dib.empty()) return dib;
    // Only a decoded image reaches here; if the conversion fails dib is empty and the code is
    // logged.
    const int rc = ImageToDib(img, dib);
    if (rc != vic::VIC_OK) ZLog(LOG_TRACE, "VLIF: imagetodib error: %d", rc);
    return dib;
}

bool LoadImageFile(const char* pszFileName, vic::CVicImage& img, CDibBytes& dib) {
    bool bRefused = false;
    return LoadImageFile(pszFileName, img, dib, {}, bRefused);
}

bool LoadImageFile(const char* pszFileName, vic::CVicImage& img, CDibBytes& dib,
                   const CSizeCheck& fits, bool& bRefused) {
    img = {};
    dib.clear();
    bRefused = false;
    // HasExtension shows its message first, and the short-circuit skips the load when it fails.
    return HasExtension(pszFileName) && LoadImageOrDib(pszFileName, -1, img, dib, fits, bRefused);
}

// A reference into this thread's string, so its text changes with the thread's next load.
const std::string& LastLoadWarning() {
    return g_szLoadWarning;
}

bool VicWriteImageFile(const char* pszFileName, const CDADC& dadc, int iType) {
    // 0 has already been reported by the lookup; -1, an unknown three-letter extension, stops the
    // write without a message.
    if (iType == -1) iType = GetImageTypeFromExtension(pszFileName);
    if (iType == -1 || iType == 0) return false;
    vic::CVicImage img;
    int rc = vic::AllocImage(img, dadc.Width(), dadc.Height(), 24);
    if (rc != vic::VIC_OK) {
        Message("VicWriteImageFile(%s),\nallocimage() error: %d", pszFileName, rc);
        return false;
    }
    // Only a row's pixel bytes are copied, width times 3, so a width of 5 copies 15 bytes whatever
    // padding either row has.
    const std::size_t nRow = std::size_t(dadc.Width()) * 3;
    for (int y = 0; y < dadc.Height(); ++y)
        std::memcpy(img.Row(y), dadc.Row(y), nRow);
    switch (iType) {
    // PCX is saved from an 8-bit copy that ReduceTo256 makes from the 24-bit image.
    case vic::IMG_PCX: {
        vic::CVicImage img8;
        if (vic::AllocImage(img8, dadc.Width(), dadc.Height(), 8) != vic::VIC_OK) {
            Message("Could not allocate for PCX file");
            return false;
        }
        if (vic::ReduceTo256(img, img8, 256) != vic::VIC_OK) {
            Message("Could not convert to PCX file");
            return false;
        }
        rc = vic::SaveFile(iType, pszFileName, img8, 0);
        break;
    }
    case vic::IMG_TGA:
    case vic::IMG_BMP:
        rc = vic::SaveFile(iType, pszFileName, img, 1);
        break;
    case vic::IMG_PNG:
        rc = vic::SaveFile(iType, pszFileName, img, 0);
        break;
    // The lossy formats share the one quality set through SetJpgQuality.
    case vic::IMG_JPG:
    case vic::IMG_WEBP:
    case vic::IMG_HEIF:
    case vic::IMG_AVIF:
        rc = vic::SaveFile(iType, pszFileName, img, GetJpgQuality());
        break;
    case vic::IMG_TIFF:
        rc = vic::SaveFile(iType, pszFileName, img, 0);
        break;
    default:
        Message("VWIF: bad image file type: %d\nFilename = <%s>", iType, pszFileName);
        return false;
    }
    if (rc == vic::VIC_DISK_FULL)
        Message("Cannot save file.\nMaybe the disk is full?");
    else if (rc == vic::VIC_WRITE_PROTECTED)
        Message("Cannot save file.\nIs the disk write protected?");
    else if (rc != vic::VIC_OK)
        Message("VicWriteImageFile\nError %d", rc);
    // The library's own words for the failure, for the log and the command line.
    if (rc != vic::VIC_OK && !vic::LastDetail().empty())
        ZLog(LOG_TRACE, "%s: %s\n", pszFileName, vic::LastDetail().c_str());
    return rc == vic::VIC_OK;
}

// out is allocated at the new size and filled by ResizeEx from img, and freed again if the resize
// fails.
bool ResizeVicImage(const vic::CVicImage& img, int iWidth, int iHeight, vic::CVicImage& out) {
    int rc = vic::AllocImage(out, iWidth, iHeight, 24);
    // Lack of memory gets its own advice; any other allocation code is shown as a number.
    if (rc == vic::VIC_NO_MEMORY) {
        Message("ResizeVicImage, insufficient memory\nTry closing some documents or images");
        return false;
    }
    if (rc != vic::VIC_OK) {
        Message("ResizeVicImage allocimage (NewImage) in ResizeImage failed,\nrcode: %d", rc);
        return false;
    }
    if ((rc = vic::ResizeEx(img, out, 1)) != vic::VIC_OK) {
        Message("ResizeVicImage, resizeex failed, rcode: %d", rc);
        vic::FreeImage(out);
        return false;
    }
    return true;
}

bool ResizeImage(std::unique_ptr<CDADC>& pDadc, SIZE szNew) {
    // The size is checked before the surface, so a zero or negative size shows a message even when
    // pDadc is null.
    if (szNew.cx <= 0 || szNew.cy <= 0) {
        Message("ERROR: ResizeImage, new size= (%d %d)", szNew.cx, szNew.cy);
        return false;
    }
    if (!pDadc || !pDadc->IsValid()) return false;
    vic::CVicImage imgOld;
    // The surface is copied into a 24-bit library image of its own size, row by row as in
    // VicWriteImageFile.
    int rc = vic::AllocImage(imgOld, pDadc->Width(), pDadc->Height(), 24);
    if (rc == vic::VIC_NO_MEMORY) {
        Message("Resize, Vic32, insufficient memory\nTry closing some documents or images");
        return false;
    }
    if (rc != vic::VIC_OK) {
        Message("Resize, Vic32, allocimage (OldImage) in ResizeImage failed,\nrcode: %d", rc);
        return false;
    }
    const std::size_t nRow = std::size_t(pDadc->Width()) * 3;
    for (int y = 0; y < pDadc->Height(); ++y)
        std::memcpy(imgOld.Row(y), pDadc->Row(y), nRow);
    vic::CVicImage imgNew;
    rc = vic::AllocImage(imgNew, szNew.cx, szNew.cy, 24);
    if (rc == vic::VIC_NO_MEMORY) {
        Message("Vic32, Resize, insufficient memory\nTry closing some documents or images");
        return false;
    }
    if (rc != vic::VIC_OK) {
        Message("Vic32, allocimage (NewImage) in ResizeImage failed,\nrcode: %d", rc);
        return false;
    }
    if ((rc = vic::ResizeEx(imgOld, imgNew, 1)) != vic::VIC_OK) {
        Message("Vic32, resizeex failed, rcode: %d", rc);
        return false;
    }
    std::unique_ptr<CDADC> pNew;
    // pDadc is replaced only after DADCFromVic succeeds, so every earlier return leaves the old
    // surface in place.
    if (!DADCFromVic(imgNew, pNew)) return false;
    pDadc = std::move(pNew);
    return true;
}
