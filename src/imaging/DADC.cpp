/*
 * Builds 24-bit surfaces from a size, a colour, an image file, another surface or part of one, or
 * a packed DIB, and writes them out as BMP or uncompressed TGA. Every constructor goes through
 * ConstructForSize, which makes a fresh device context and calls InitData to create the bitmap,
 * select it into that context, and store the bits pointer, stride, size and BMP headers. When that
 * fails, no bits are held, so IsValid is false and the sizes read 0 x 0. Free helpers convert
 * between surfaces, packed DIBs and vic images, and they scale and rotate through these
 * conversions.
 */
#include "DADC.h"

#include "ImageFiles.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "imaging/vic/VicImage.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <utility>

namespace {

// Available physical memory in bytes, or -1 when unknown.
long long AvailablePhysicalMemory() {
    // Each read takes one key, its number and the unit word that follows it; MemAvailable is given
    // in kB.
    std::ifstream in("/proc/meminfo");
    std::string szKey;
    long long llValue = 0;
    std::string szUnit;
    while (in >> szKey >> llValue >> szUnit)
        if (szKey == "MemAvailable:") return llValue * 1024;
    return -1;
}

// Before a large allocation on a machine short of memory, hand freed heap
// pages back to the system first.
void CompactHeapIfLow() {
    const long long llAvail = AvailablePhysicalMemory();
    // An unknown amount (-1) never trims. Otherwise trimming starts below about 8 MB free, and
    // malloc_trim(0) returns free heap pages to the system.
    if (llAvail >= 0 && llAvail < 8'000'000) malloc_trim(0);
}

} // namespace

CDADC::CDADC(const SIZE& sz) {
    // This is the only constructor that trims the heap before allocating.
    CompactHeapIfLow();
    if (!ConstructForSize(sz))
        ZLog(LOG_ERROR,
             "CDADC::CDADC (const SIZE& Size) failed with\nConstructForSize (%d %d). You may be "
             "running\nout of memory",
             sz.cx, sz.cy);
}

CDADC::CDADC(int iWidth, int iHeight, COLORREF col) {
    if (!ConstructForSize({iWidth, iHeight})) {
        ZLog(LOG_ERROR, "CDADC::CDADC (x,y) failed with\nConstructForSize (%d %d)", iWidth,
             iHeight);
        return;
    }
    // Only the low 24 colour bits are tested, because InitData's bitmap is already black. For
    // example, col 0x00000000 or 0x01000000 skips the fill.
    if ((col & 0xFFFFFF) != 0) m_pDC->FillSolidRect(0, 0, iWidth, iHeight, col);
}

CDADC::CDADC(const char* pszFileName) : CDADC(pszFileName, CSizeCheck{}) {}

CDADC::CDADC(const char* pszFileName, const CSizeCheck& fits) {
    // The decoded rows go straight into the surface; only a BMP the decoders
    // refuse comes as a DIB.
    vic::CVicImage img;
    CDibBytes dib;
    bool bRefused = false;
    // When the size check refuses the picture, bRefused is set and nothing is logged, since the
    // check gives its own reason. Otherwise a decoded image fills img, and only a BMP the decoders
    // refuse fills dib.
    if (!LoadImageFile(pszFileName, img, dib, fits, bRefused)) {
        if (!bRefused) ZLog(LOG_ERROR, "CDADC constructor could not read <%s>\n", pszFileName);
        return;
    }
    const SIZE sz = img.Empty() ? GetDibSize(dib) : SIZE{img.iWidth, img.iHeight};
    if (!ConstructForSize(sz)) {
        ZLog(LOG_ERROR, "CDADC(%s) could not construct for size(%d,%d)", pszFileName, sz.cx, sz.cy);
        return;
    }
    if (!img.Empty()) {
        // Each row copies width x 3 bytes and leaves the stride padding alone. Row(y) counts from
        // the top, so the copy lands correctly in bottom-up memory.
        for (int y = 0; y < sz.cy; ++y)
            std::memcpy(Row(y), img.Row(y), std::size_t(sz.cx) * 3);
        return;
    }
    const RECT rc{0, 0, sz.cx, sz.cy};
    // Source and destination are the same size, so PaintDIB uses SetDIBitsToDevice rather than
    // stretching.
    if (!PaintDIB(m_pDC.get(), rc, dib, rc))
        ZLog(LOG_ERROR, "CDADC(%s) PaintDIB failed", pszFileName);
}

CDADC::CDADC(const CDADC& other) {
    // An empty source gives an empty copy. Otherwise the pixels are copied by a BitBlt between the
    // two contexts.
    if (!other.IsValid()) return;
    if (ConstructForSize(other.m_Size))
        m_pDC->BitBlt(0, 0, m_Size.cx, m_Size.cy, other.m_pDC.get(), 0, 0, gdi::SRCCOPY);
}

CDADC::CDADC(const CDADC& src, int iLeft, int iTop, int iRight, int iBottom) {
    // An edge past the source is pulled back, left and top to 0, right and bottom to the last
    // column and row index. The copy then spans right minus left by bottom minus top pixels,
    // starting at (left, top).
    if (iLeft < 0) {
        ZLog(LOG_TRACE, "CDADC::CDADC with selection left off limits");
        iLeft = 0;
    }
    if (iTop < 0) {
        ZLog(LOG_TRACE, "CDADC::CDADC with selection top off limits");
        iTop = 0;
    }
    if (iBottom >= src.Height()) {
        ZLog(LOG_TRACE, "CDADC::CDADC with selection bottom off limits");
        iBottom = src.Height() - 1;
    }
    if (iRight >= src.Width()) {
        ZLog(LOG_TRACE, "CDADC::CDADC with selection right off limits");
        iRight = src.Width() - 1;
    }
    // An empty source, or a selection that comes out zero or negative in width or height, leaves
    // this surface empty.
    if (!src.IsValid() || !ConstructForSize({iRight - iLeft, iBottom - iTop})) return;
    m_pDC->BitBlt(0, 0, m_Size.cx, m_Size.cy, src.m_pDC.get(), iLeft, iTop, gdi::SRCCOPY);
}

CDADC::~CDADC() {
    Destroy();
}

bool CDADC::SwapPixels(CDADC& other) {
    if (!IsValid() || !other.IsValid() || m_Size != other.m_Size) return false;
    // The contexts are swapped along with the bitmaps. Each context keeps its own bitmap selected,
    // and the previous bitmap each one restores in Destroy moves with it. m_Size needs no swap
    // because both sizes are equal.
    std::swap(m_pDC, other.m_pDC);
    std::swap(m_pDib, other.m_pDib);
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_uStride, other.m_uStride);
    std::swap(m_uImageBytes, other.m_uImageBytes);
    std::swap(m_InfoHeader, other.m_InfoHeader);
    std::swap(m_FileHeader, other.m_FileHeader);
    std::swap(m_pPreviousBitmap, other.m_pPreviousBitmap);
    return true;
}

void CDADC::Destroy() {
    if (m_pDC) {
        // The previous bitmap is selected back into the context before the bitmap is released, so
        // the surface's bitmap is no longer selected when it goes.
        gdi::CBitmap* pDib = m_pDC->SelectBitmap(m_pPreviousBitmap);
        if (m_pDib && pDib != m_pDib.get())
            ZLog(LOG_TRACE, "CDADC::~CDADC, did not delete dib of CDADC");
    }
    m_pDib.reset();
    m_pDC.reset();
    m_pBits = nullptr;
    m_Size = {};
    m_uStride = 0;
    m_uImageBytes = 0;
}

bool CDADC::ConstructForSize(const SIZE& sz) {
    // A fresh context is made even when the size is refused, and the size check follows.
    m_pDC = std::make_unique<gdi::CDC>();
    if (sz.cx < 1 || sz.cy < 1) {
        ZLog(LOG_ERROR, "CDADC::ConstructForSize() strange\nsizes : %d by %d.", sz.cx, sz.cy);
        return false;
    }
    m_pDC->SetStretchBltMode(gdi::COLORONCOLOR);
    // InitData refuses to run while a bitmap or bits pointer is set, so both are cleared first.
    m_pDib.reset();
    m_pBits = nullptr;
    m_uStride = 0;
    m_uImageBytes = 0;
    gdi::BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = sz.cx;
    // A positive height gives the bottom-up row order that Row relies on.
    bmi.bmiHeader.biHeight = sz.cy;
    if (!InitData(bmi)) {
        ZLog(LOG_ERROR,
             "CDADC::ConstructForSize (%d,%d),\ncannot InitData(). You may be running\nout of "
             "memory.",
             sz.cx, sz.cy);
        return false;
    }
    return true;
}

bool CDADC::InitData(const gdi::BITMAPINFO& bmi) {
    const std::int32_t w = bmi.bmiHeader.biWidth;
    const std::int32_t h = bmi.bmiHeader.biHeight;
    if (!m_pDC) return ZLog(LOG_ERROR, "CDADC::InitData called with NULL DC"), false;
    if (m_pDib) return ZLog(LOG_ERROR, "CDADC::InitData called with non NULL hDib"), false;
    if (m_pBits) return ZLog(LOG_ERROR, "CDADC::InitData called with non NULL pBits"), false;
    if (w < 1) return ZLog(LOG_ERROR, "CDADC::InitData called width=%d", w), false;
    if (h < 1) return ZLog(LOG_ERROR, "CDADC::InitData called height=%d", h), false;
    // Each row is addressed with a 32-bit stride and the image size is kept in
    // 32 bits, as in the BMP header; larger surfaces are refused.
    const std::uint64_t uImageBytes = std::uint64_t(gdi::CBitmap::StrideFor(w, 24)) * h;
    auto pDib = uImageBytes <= 0xFFFFFFFFull ? gdi::CBitmap::Create(w, h, 24) : nullptr;
    if (!pDib) {
        // The system's last error says nothing about a failed allocation.
        ZLog(LOG_ERROR, "Not enough memory for a picture of %d x %d pixels (%llu MB).", w, h,
             static_cast<unsigned long long>((uImageBytes + (1 << 20) - 1) >> 20));
        return false;
    }
    m_pDib = std::move(pDib);
    m_Size = {w, h};
    // SelectBitmap hands back the bitmap that was selected before, which Destroy selects again.
    m_pPreviousBitmap = m_pDC->SelectBitmap(m_pDib.get());
    m_pBits = m_pDib->Bits();
    m_uStride = m_pDib->Stride();
    m_uImageBytes = static_cast<std::uint32_t>(uImageBytes);
    m_FileHeader = {};
    // The 54 bytes are the 14-byte file header plus the 40-byte info header, so bfSize is the
    // whole BMP file's length.
    m_FileHeader.bfSize = m_uImageBytes + 54;
    m_InfoHeader = bmi;
    m_InfoHeader.bmiHeader.biSize = 40;
    m_InfoHeader.bmiHeader.biPlanes = 1;
    m_InfoHeader.bmiHeader.biBitCount = 24;
    m_InfoHeader.bmiHeader.biCompression = gdi::BI_RGB;
    m_InfoHeader.bmiColors[0] = {};
    // The bitmap comes from the system zero-filled: already black.
    return true;
}

std::unique_ptr<CDADC> CDADC::CreateBitmapDADC(const CDibBytes& dib, double dBorderPcent,
                                               COLORREF colBorder) {
    gdi::CDibInfo info;
    std::string szError;
    if (dib.empty() || !gdi::ParseDib(dib.data(), dib.size(), info, szError)) {
        ZLog(LOG_ERROR, "CDADC::CBC: Bad DIB handle");
        if (!szError.empty()) ZLog(LOG_TRACE, "CDADC::CBC: %s\n", szError.c_str());
        return nullptr;
    }
    const SIZE szDib{info.iWidth, info.iHeight};
    // A border is added only for percentages above 0 and up to 100. Its width b is added on every
    // side, so with b = 10 a 200 x 100 DIB gives a 220 x 120 surface.
    const int b = (dBorderPcent > 0.0 && dBorderPcent <= 100.0)
                      ? BorderSizeFromPercent(dBorderPcent, szDib)
                      : 0;
    auto pNew = std::make_unique<CDADC>(SIZE{szDib.cx + 2 * b, szDib.cy + 2 * b});
    if (!pNew->IsValid()) return nullptr;
    // The border colour fills the whole surface, and the DIB is then painted unscaled over its
    // inside.
    if (b > 0) pNew->GetDC()->FillSolidRect(0, 0, pNew->Width(), pNew->Height(), colBorder);
    const RECT rcDst{b, b, b + szDib.cx, b + szDib.cy};
    const RECT rcSrc{0, 0, szDib.cx, szDib.cy};
    if (!PaintDIB(pNew->GetDC(), rcDst, dib, rcSrc)) return nullptr;
    return pNew;
}

std::unique_ptr<CDADC> CDADC::CreateThumbnailCDADC(const CDADC* pSource, int n) {
    if (!pSource) {
        ZLog(LOG_ERROR, "CDADC::CreateThumbnailCDADC (NULL,%d)", n);
        return nullptr;
    }
    // Sources wider or taller than 20000 pixels are refused.
    if (pSource->Width() > 20000 || pSource->Height() > 20000) {
        ZLog(LOG_ERROR, "CDADC::CreateThumbnailCDADC (pBigImage,%d)\nInput sizes too big: %d %d", n,
             pSource->Width(), pSource->Height());
        return nullptr;
    }
    const int iLongest = std::max(pSource->Width(), pSource->Height());
    if (iLongest < 1) return nullptr;
    // The longest side is scaled to n pixels. For example, 800 x 600 with n = 100 gives a scale of
    // 0.125 and a 100 x 75 thumbnail. An empty source has a longest side of 0 and returns nullptr.
    return CreateScaledDADC(static_cast<double>(n) / iLongest, pSource);
}

std::unique_ptr<CDADC> CreateScaledDADC(double dScale, const CDADC* pSource) {
    if (!pSource) {
        ZLog(LOG_ERROR, "CreateScaledDADC(%6.3f), IsBadReadPtr(&Orig,sizeof(CDADC)", dScale);
        return nullptr;
    }
    const int w = pSource->Width(), h = pSource->Height();
    if (w > 100000 || h > 100000 || w <= 0 || h < 0) {
        ZLog(LOG_ERROR, "CreateScaledDADC (%6.3f),bad sizes %d %d", dScale, w, h);
        return nullptr;
    }
    auto scaled = [dScale](int v) {
        // A negative scale acts as its absolute value. The result is kept between 1 and 1e9, so a
        // zero height or a tiny scale still gives one pixel.
        const double d = std::round(std::fabs(v * dScale)); // halves away from zero
        return d < 1.0 ? 1 : (d > 1e9 ? 1000000000 : static_cast<int>(d));
    };
    auto pNew = std::make_unique<CDADC>(SIZE{scaled(w), scaled(h)});
    if (!pNew->IsValid()) return nullptr;
    // The stretch uses the COLORONCOLOR mode that ConstructForSize set on the new context.
    pNew->GetDC()->StretchBlt(0, 0, pNew->Width(), pNew->Height(), pSource->GetDC(), 0, 0, w, h,
                              gdi::SRCCOPY);
    return pNew;
}

std::unique_ptr<CDADC> CreateRotatedDADC(const CDADC* pSource, double dAngle,
                                         COLORREF colBackground) {
    if (!pSource || !pSource->IsValid()) return nullptr;
    vic::CVicImage imgSrc;
    if (!VicFromDADC(*pSource, imgSrc)) return nullptr;
    const int w = pSource->Width(), h = pSource->Height();
    // fmod keeps the sign, so -90 leaves -90 and fabs still recognises it as a right angle. Only
    // exact multiples of 90 take the right-angle path.
    const double dTurn = std::fmod(dAngle, 360.0);
    const bool bRight = dTurn == 0.0 || std::fabs(dTurn) == 90.0 || std::fabs(dTurn) == 180.0 ||
                        std::fabs(dTurn) == 270.0;
    int wNew, hNew;
    if (bRight) {
        const bool bSwap = std::fabs(dTurn) == 90.0 || std::fabs(dTurn) == 270.0;
        wNew = bSwap ? h : w;
        hNew = bSwap ? w : h;
    } else {
        const double a = DegToRad(dAngle);
        const double dSin = std::fabs(std::sin(a)), dCos = std::fabs(std::cos(a));
        // Other angles use the rotated bounding box, truncated. For example, 100 x 50 turned 30
        // degrees gives 50*0.5 + 100*0.866 = 111 wide and 100*0.5 + 50*0.866 = 93 high.
        wNew = static_cast<int>(h * dSin + w * dCos);
        hNew = static_cast<int>(w * dSin + h * dCos);
    }
    vic::CVicImage imgDst;
    if (wNew < 1 || hNew < 1 || vic::AllocImage(imgDst, wNew, hNew, 24) != vic::VIC_OK)
        return nullptr;
    // A right-angle turn covers every destination pixel, so only other angles need the background
    // fill. The bytes are written blue, green, red.
    if (!bRight) {
        for (int y = 0; y < hNew; ++y) {
            std::uint8_t* p = imgDst.Row(y);
            for (int x = 0; x < wNew; ++x, p += 3)
                p[0] = GetBValue(colBackground), p[1] = GetGValue(colBackground),
                p[2] = GetRValue(colBackground);
        }
    }
    if (vic::Rotate(imgSrc, dAngle, imgDst) != vic::VIC_OK) return nullptr;
    std::unique_ptr<CDADC> pOut;
    if (!DADCFromVic(imgDst, pOut)) return nullptr;
    return pOut;
}

bool CDADC::WriteImageFile(const char* pszFileName) const {
    const char* pszExt = FileExtension(pszFileName);
    if (!pszExt) {
        ShowMessageText(
            (std::string("WriteImageFile has no extension:\n<") + pszFileName + ">").c_str());
        return false;
    }
    // The extension is compared ignoring case. BMP goes through this class's own writer, and every
    // other type goes to the vic writer.
    if (strcasecmp(pszExt, "bmp") == 0) return WriteBmpFile(pszFileName);
    return VicWriteImageFile(pszFileName, *this, -1);
}

bool CDADC::WriteBmpFile(const char* pszFileName) const {
    if (!m_pBits || !m_pDC) {
        Message("CDADC::WriteBmpFile called with\nNULL pointers for %s", pszFileName);
        return false;
    }
    CAtomicFile file(pszFileName);
    if (!file.Open()) {
        Message("Could not open %s to\nwrite bitmap", pszFileName);
        return false;
    }
    std::FILE* pFile = file.Get();
    // The file-header fields are written one by one at their file widths (2, 4, 2, 2, 4 bytes), so
    // the 14 bytes on disk carry no struct padding. The 40-byte info header follows.
    bool bOk = std::fwrite(&m_FileHeader.bfType, 2, 1, pFile) == 1 &&
               std::fwrite(&m_FileHeader.bfSize, 4, 1, pFile) == 1 &&
               std::fwrite(&m_FileHeader.bfReserved1, 2, 1, pFile) == 1 &&
               std::fwrite(&m_FileHeader.bfReserved2, 2, 1, pFile) == 1 &&
               std::fwrite(&m_FileHeader.bfOffBits, 4, 1, pFile) == 1 &&
               std::fwrite(&m_InfoHeader.bmiHeader, 40, 1, pFile) == 1;
    if (bOk && !WriteBitmap(pFile)) {
        Message("ERROR While writing file:\n%s", pszFileName);
        return false;
    }
    // Commit is reached only when every write succeeded.
    if (!bOk || !file.Commit()) {
        Message("ERROR While writing file:\n%s", pszFileName);
        return false;
    }
    return true;
}

bool CDADC::WriteBitmap(std::FILE* pFile) const {
    if (!pFile) return Message("CDADC::WriteBitmap(): Bad File pointer"), false;
    if (!m_pBits) return Message("CDADC::WriteBitmap(): pbuff = NULL"), false;
    // Pixels go out exactly as they sit in memory, bottom row first with row padding, in 32 KB
    // chunks. For example, 3,004,000 bytes are written as 91 full chunks and then 22,112 bytes.
    constexpr std::size_t CHUNK = 0x8000;
    std::size_t nLeft = m_uImageBytes;
    const std::uint8_t* p = m_pBits;
    while (nLeft > CHUNK) {
        if (std::fwrite(p, 1, CHUNK, pFile) != CHUNK) {
            Message("CDADC::WriteBitmap(): ERROR WL \nIf your disk is full please exit this "
                    "program\nfree some disk space, and restart.");
            return false;
        }
        p += CHUNK;
        nLeft -= CHUNK;
    }
    if (std::fwrite(p, 1, nLeft, pFile) != nLeft) {
        Message("WriteBitmap: ERROR at end\n");
        return false;
    }
    return true;
}

bool CDADC::SaveAsUncompressedTGA(const char* pszFileName) const {
    if (!pszFileName || !*pszFileName) {
        Message("SaveAsUncompressedTGA, empty or null filename");
        return false;
    }
    const char* pszExt = FileExtension(pszFileName);
    if (!pszExt || strcasecmp(pszExt, "tga") != 0) {
        Message("SaveAsUncompressedTGA, but name is not TGA");
        return false;
    }
    // TGA keeps width and height in 16-bit fields, so sides over 65535 are refused.
    if (!m_pBits || m_Size.cx > 65535 || m_Size.cy > 65535) return false;
    CAtomicFile file(pszFileName);
    if (!file.Open()) {
        Message("SaveAsUncompressedTGA,\nERROR, cannot open image file:<%s>", pszFileName);
        return false;
    }
    std::uint8_t aHeader[18] = {};
    // The header uses image type 2, uncompressed true colour. Width and height are stored low byte
    // first, followed by 24 bits per pixel.
    aHeader[2] = 2;
    aHeader[12] = static_cast<std::uint8_t>(m_Size.cx & 0xFF);
    aHeader[13] = static_cast<std::uint8_t>(m_Size.cx >> 8);
    aHeader[14] = static_cast<std::uint8_t>(m_Size.cy & 0xFF);
    aHeader[15] = static_cast<std::uint8_t>(m_Size.cy >> 8);
    aHeader[16] = 24;
    // Descriptor bit 0x20 marks a top-left origin, so the rows below go top first through Row.
    // Each row is width x 3 bytes of blue, green, red with no padding.
    aHeader[17] = 0x20;
    bool bOk = std::fwrite(aHeader, 1, 18, file.Get()) == 18;
    const std::size_t nRow = std::size_t(m_Size.cx) * 3;
    for (int y = 0; bOk && y < m_Size.cy; ++y)
        bOk = std::fwrite(Row(y), 1, nRow, file.Get()) == nRow;
    if (!bOk || !file.Commit()) {
        Message("ERROR While writing file:\n%s", pszFileName);
        return false;
    }
    return true;
}

bool CDADC::ReadBitmapFileInto(const char* pszFileName) {
    std::FILE* pFile = std::fopen(pszFileName, "rb");
    CDibBytes dib;
    const bool bRead = pFile && ReadDIBFile(pFile, dib);
    // The file is closed before any check, whatever the outcome.
    if (pFile) std::fclose(pFile);
    if (!bRead) {
        ZLog(LOG_TRACE, "RCBF:Could not read cache image:\n<%s>\n", pszFileName);
        return false;
    }
    const SIZE sz = GetDibSize(dib);
    // The BMP must match the existing surface's size exactly, because it is painted in place and
    // never resized.
    if (sz.cx != m_Size.cx) {
        ZLog(LOG_TRACE, "RCBF:\nx mismatch %d != %d\n<%s>", sz.cx, m_Size.cx, pszFileName);
        return false;
    }
    if (sz.cy != m_Size.cy) {
        ZLog(LOG_TRACE, "***ERROR*** RTCF:\ny mismatch %d != %d\n<%s>", sz.cy, m_Size.cy,
             pszFileName);
        return false;
    }
    const RECT rc{0, 0, sz.cx, sz.cy};
    if (!PaintDIB(m_pDC.get(), rc, dib, rc)) {
        ZLog(LOG_TRACE,
             "RCTF: Could not paint dib szName = <%s>!\n*You may be running low on "
             "memory*",
             pszFileName);
        return false;
    }
    return true;
}

RECT CDADC::GetImageExtentsInDlgRect(const RECT& rcControl) const {
    if (m_Size.cx <= 0 || m_Size.cy <= 0) {
        ZLog(LOG_TRACE, "zero image size in GetImageExtentsInDlgRect");
        return {0, 0, 1, 1};
    }
    // One pixel is taken from each extent of the control.
    const std::int64_t W = rcControl.right - rcControl.left - 1;
    const std::int64_t H = rcControl.bottom - rcControl.top - 1;
    std::int64_t w, h;
    // The image's longer side fills the control, and the other side is scaled to keep the ratio.
    // Square images take the second branch.
    if (m_Size.cx < m_Size.cy) {
        h = H;
        w = m_Size.cx * W / m_Size.cy;
    } else {
        w = W;
        h = m_Size.cy * H / m_Size.cx;
    }
    RECT rc;
    // For example, a 400 x 200 image in control {0,0,201,101} has W = 200 and H = 100, so w = 200
    // and h = 50. The result is {0,25,200,75}.
    rc.left = static_cast<int>(rcControl.left + (W - w) / 2);
    rc.top = static_cast<int>(rcControl.top + (H - h) / 2);
    rc.right = static_cast<int>(rc.left + w);
    rc.bottom = static_cast<int>(rc.top + h);
    return rc;
}

int CDADC::GetPreviewDivisor() const {
    // Otherwise the result is the smallest d from 2 up for which width / d, in integer division,
    // is at most 100. Width 250 gives 3 (250/2 = 125, 250/3 = 83), and width 101 gives 2.
    if (m_Size.cx <= 100) return 1;
    int d = 2;
    while (m_Size.cx / d > 100)
        ++d;
    return d;
}

bool PaintDIB(gdi::CDC* pDC, const RECT& rcDest, const CDibBytes& dib, const RECT& rcSource) {
    if (!pDC) return false;
    pDC->SetStretchBltMode(gdi::COLORONCOLOR);
    const int wDst = rcDest.right - rcDest.left, hDst = rcDest.bottom - rcDest.top;
    const int wSrc = rcSource.right - rcSource.left, hSrc = rcSource.bottom - rcSource.top;
    const bool bStretch = wDst != wSrc || hDst != hSrc;
    const int iDibHeight = DIBHeight(dib);
    // DIB rows are stored bottom-up, so the source y is counted from the bottom. For example, rows
    // 10 to 30 of a DIB 100 high give ySrc = 70.
    const int ySrc = iDibHeight - rcSource.bottom;
    int iLines;
    if (!bStretch)
        iLines = gdi::SetDIBitsToDevice(*pDC, rcDest.left, rcDest.top, wDst, hDst, rcSource.left,
                                        ySrc, dib);
    else
        iLines = gdi::StretchDIBits(*pDC, rcDest.left, rcDest.top, wDst, hDst, rcSource.left, ySrc,
                                    wSrc, hSrc, dib, gdi::SRCCOPY);
    // Success means at least one line was drawn.
    if (iLines <= 0) {
        ZLog(LOG_PENDING,
             "Could not paint DIB, bStretch = %d, source size= %d %d\n** You may be running out "
             "of memory **\n",
             bStretch ? 1 : 0, wSrc, hSrc);
        return false;
    }
    return true;
}

SIZE GetDibSize(const CDibBytes& dib) {
    gdi::CDibInfo info;
    std::string szError;
    // An empty or unparsable DIB reads as 0 x 0.
    if (dib.empty()) {
        ZLog(LOG_ERROR, "GetDibSize, bad DIB handle");
        return {};
    }
    if (!gdi::ParseDib(dib.data(), dib.size(), info, szError)) {
        ZLog(LOG_TRACE, "GetDibSize: %s\n", szError.c_str());
        return {};
    }
    return {info.iWidth, info.iHeight};
}

int DIBWidth(const CDibBytes& dib) {
    return GetDibSize(dib).cx;
}
int DIBHeight(const CDibBytes& dib) {
    return GetDibSize(dib).cy;
}

CDibBytes CopyGlobalHandle(const CDibBytes& dib) {
    // An empty DIB is reported but still returned, so the caller gets empty bytes.
    if (dib.empty()) Message("CH, copying NULL handle");
    return dib;
}

bool ReadDIBFile(std::FILE* pFile, CDibBytes& dib) {
    // On every failure the output is left empty.
    dib.clear();
    if (!pFile) return false;
    std::uint8_t aHeader[14];
    if (std::fseek(pFile, 0, SEEK_END) != 0) return false;
    const long lLength = std::ftell(pFile);
    if (lLength < 14 || std::fseek(pFile, 0, SEEK_SET) != 0) return false;
    if (std::fread(aHeader, 1, 14, pFile) != 14) return false;
    // The first two bytes must be the BMP signature. The body, which is everything after the
    // 14-byte file header, becomes the DIB.
    if (aHeader[0] != 0x42 || aHeader[1] != 0x4D) return false;
    // The largest DIB the pixel budget lets through: 300 megapixels at 32 bits.
    const std::size_t nBody = static_cast<std::size_t>(lLength - 14);
    if (nBody > std::size_t(1300) * 1000 * 1000) return false;
    // A failed allocation is caught and reported as a false return, not thrown.
    try {
        dib.resize(nBody);
    } catch (const std::bad_alloc&) {
        dib.clear();
        return false;
    }
    if (std::fread(dib.data(), 1, nBody, pFile) != nBody) {
        dib.clear();
        return false;
    }
    return true;
}

CDibBytes DADCToDib(const CDADC& dadc) {
    // An empty surface gives an empty DIB.
    if (!dadc.IsValid()) return {};
    return gdi::MakeDib24(dadc.Width(), dadc.Height(), dadc.Bits(), dadc.Stride());
}

bool VicFromDADC(const CDADC& dadc, vic::CVicImage& img) {
    // The rows are copied top first, width x 3 bytes each, without the stride padding.
    const int rc = vic::AllocImage(img, dadc.Width(), dadc.Height(), 24);
    if (rc == vic::VIC_NO_MEMORY) {
        Message("VicFromDADC insufficient memory\nTry closing some documents or images");
        return false;
    }
    if (rc != vic::VIC_OK) {
        Message("VicFromDADC, allocimage (OldImage) in ResizeImage failed,\nrcode: %d", rc);
        return false;
    }
    const std::size_t nRow = std::size_t(dadc.Width()) * 3;
    for (int y = 0; y < dadc.Height(); ++y)
        std::memcpy(img.Row(y), dadc.Row(y), nRow);
    return true;
}

bool DADCFromVic(const vic::CVicImage& img, std::unique_ptr<CDADC>& pOut) {
    // Only 24-bit images are taken. On any failure pOut stays as it was.
    if (img.iBpp != 24) return false;
    auto pNew = std::make_unique<CDADC>(SIZE{img.iWidth, img.iHeight});
    if (!pNew->IsValid()) return false;
    const std::size_t nRow = std::size_t(img.iWidth) * 3;
    for (int y = 0; y < img.iHeight; ++y)
        std::memcpy(pNew->Row(y), img.Row(y), nRow);
    pOut = std::move(pNew);
    return true;
}
