// Library images (allocation, depth conversion), the per-type dispatch of the
// readers and writers, the detail text of the last call and the file I/O.
#include "VicImage.h"
#include "VicInternal.h"

#include "base/FileUtil.h"
#include "base/LargeMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vic {

namespace {
// Detail text of the calling thread: each public entry clears it first, Fail replaces it and Warn
// appends to it, so LastDetail reports only the most recent call made on that thread.
thread_local std::string g_szDetail;
} // namespace

const std::string& LastDetail() {
    return g_szDetail;
}
void SetLastDetail(std::string szDetail) {
    g_szDetail = std::move(szDetail);
}

bool WithinPixelBudget(std::int64_t w, std::int64_t h) {
    // The product is taken in 64 bits and tested after both side limits. A 65535 by 65535 image
    // passes each side test, but its 4294836225 pixels exceed MAX_PIXELS, so it is refused.
    return w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE && w * h <= MAX_PIXELS;
}

namespace detail {

int Fail(int iCode, std::string szDetail) {
    g_szDetail = std::move(szDetail);
    return iCode;
}

void Warn(const std::string& szWarning) {
    // A second warning in the same call keeps the first, and the two are joined with a separator:
    // "a" then "b" gives "a; b".
    if (!g_szDetail.empty()) g_szDetail += "; ";
    g_szDetail += szWarning;
}

std::uint32_t StrideFor(int iWidth, int iBpp) {
    // Rounds the row's bits up to whole 32-bit words and then counts bytes. Width 5 at 24 bits is
    // 120 bits, (120+31)/32 = 4 words, 16 bytes; at 8 bits it is 40 bits, 2 words, 8 bytes. The
    // 64-bit product keeps width times depth from overflowing.
    return std::uint32_t(((std::uint64_t(iWidth) * std::uint64_t(iBpp) + 31) / 32) * 4);
}

void SetGreyPalette(CVicImage& img) {
    // Entry i carries i in each of the red, green and blue bytes, so index 0 is black and index
    // 255 is white.
    for (std::uint32_t i = 0; i < 256; ++i)
        img.aPalette[i] = (i << 16) | (i << 8) | i;
    img.iPaletteColours = 256;
}

int ReadWholeFile(const char* pszPath, Bytes& out) {
    out.clear();
    if (!pszPath || !*pszPath) return Fail(VIC_BAD_ARGUMENT, "no file name");
    // Without waiting: opening a named pipe for reading blocks until a writer
    // comes, and only regular files are read.
    int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Fail(VIC_CANNOT_OPEN, std::string("cannot open the file: ") + strerror(errno));
    struct stat st {};
    // The test is made on the descriptor already opened, so the file checked is the one read.
    // Directories, pipes and devices get the same code as a file that cannot be opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(VIC_CANNOT_OPEN, "not a regular file");
    }
    try {
        // The size comes from fstat. A failed allocation becomes VIC_NO_MEMORY instead of
        // escaping, and the descriptor is closed on that path as on every other return.
        ResizeLarge(out, std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return Fail(VIC_NO_MEMORY, "not enough memory to read the file");
    }
    std::size_t nDone = 0;
    while (nDone < out.size()) {
        ssize_t k = ::read(fd, out.data() + nDone, out.size() - nDone);
        // A read interrupted by a signal is retried without advancing.
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            int e = errno;
            ::close(fd);
            return Fail(VIC_CANNOT_OPEN, std::string("cannot read the file: ") + strerror(e));
        }
        // The loop reads at most the size fstat gave, so bytes added later are ignored. If the
        // file got shorter, the resize below trims the buffer to the bytes actually read.
        if (k == 0) break; // shrank while we read it
        nDone += std::size_t(k);
    }
    out.resize(nDone);
    ::close(fd);
    return VIC_OK;
}

namespace {

int WriteErrorCode(int e) {
    // Quota and file-size limits count as a full disk, read-only and permission errors as write
    // protection, and every other errno as a plain write failure.
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) return VIC_DISK_FULL;
    if (e == EROFS || e == EACCES || e == EPERM) return VIC_WRITE_PROTECTED;
    return VIC_WRITE_FAILED;
}

int WriteError(int e, const char* pszWhat) {
    return Fail(WriteErrorCode(e), std::string(pszWhat) + ": " + strerror(e));
}

} // namespace

int WriteFileAtomic(const char* pszPath, const Bytes& bytes) {
    if (!pszPath || !*pszPath) return Fail(VIC_BAD_ARGUMENT, "no file name");
    CAtomicFile file(pszPath);
    struct stat st {};
    // When stat fails, for example because the target does not exist yet, both checks are skipped
    // and a new file is created.
    if (::stat(file.Target().c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(VIC_WRITE_FAILED, "the target is a folder");
        // Renaming would replace a read-only file; refuse as writing into it would.
        if (::access(file.Target().c_str(), W_OK) != 0)
            return WriteError(errno, "cannot write the file");
    }
    // The steps must run as Open, Write, Close, Commit. Each failure is mapped through
    // WriteErrorCode from the error the file object recorded.
    if (!file.Open()) return WriteError(file.Error(), "cannot create a file in the folder");
    if (!file.Write(bytes.data(), bytes.size()) || !file.Close())
        return WriteError(file.Error(), "cannot write the file");
    if (!file.Commit()) return WriteError(file.Error(), "cannot replace the file");
    return VIC_OK;
}

} // namespace detail

using namespace detail;

int AllocImage(CVicImage& img, int iWidth, int iHeight, int iBpp) {
    // Clearing first means a success leaves the detail empty. FreeImage runs before the arguments
    // are checked, so even a refused call leaves img empty.
    g_szDetail.clear();
    FreeImage(img);
    if (iBpp != 8 && iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "bits per pixel must be 8 or 24");
    if (iWidth <= 0 || iHeight <= 0) return Fail(VIC_BAD_ARGUMENT, "bad image size");
    if (!WithinPixelBudget(iWidth, iHeight))
        return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                 "megapixels)");
    const std::uint32_t uStride = StrideFor(iWidth, iBpp);
    try {
        // The buffer is stride times height bytes, all zero: 5 by 2 at 24 bits is 16 * 2 = 32
        // bytes. Zero bytes are black pixels at 24 bits and index 0 at 8 bits.
        AssignZeroed(img.vBits, std::size_t(uStride) * std::size_t(iHeight));
    } catch (const std::bad_alloc&) {
        return Fail(VIC_NO_MEMORY, "not enough memory for the image");
    }
    img.iWidth = iWidth;
    img.iHeight = iHeight;
    img.iBpp = iBpp;
    img.uStride = uStride;
    img.aPalette.fill(0);
    // All 256 palette entries start black; a 24-bit image reports no palette colours.
    img.iPaletteColours = iBpp == 8 ? 256 : 0;
    return VIC_OK;
}

void FreeImage(CVicImage& img) {
    // Swapping with a temporary releases the capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(img.vBits);
    img.iWidth = img.iHeight = img.iBpp = 0;
    img.uStride = 0;
    img.aPalette.fill(0);
    img.iPaletteColours = 0;
}

int ConvertTo24(const CVicImage& src, CVicImage& dst) {
    g_szDetail.clear();
    if (src.Empty() || (src.iBpp != 8 && src.iBpp != 24))
        return Fail(VIC_BAD_ARGUMENT, "no image to convert");
    // Refused because dst may be reallocated or overwritten while src is still being read.
    if (&src == &dst) return Fail(VIC_BAD_ARGUMENT, "source and target are the same image");
    // Only an empty target is allocated here. A non-empty one is never reallocated and must
    // already match, which the next check enforces.
    if (dst.Empty()) {
        int rc = AllocImage(dst, src.iWidth, src.iHeight, 24);
        if (rc != VIC_OK) return rc;
    }
    if (dst.iBpp != 24 || dst.iWidth != src.iWidth || dst.iHeight != src.iHeight)
        return Fail(VIC_BAD_ARGUMENT, "the target must be a 24-bit image of the same size");
    // Only pixel bytes are copied, row by row through Row(y); the padding bytes of dst keep their
    // values.
    const std::size_t nRow = std::size_t(src.iWidth) * 3;
    if (src.iBpp == 24) {
        for (int y = 0; y < src.iHeight; ++y)
            std::memcpy(dst.Row(y), src.Row(y), nRow);
        return VIC_OK;
    }
    // The table starts at zero, so indexes at or past iPaletteColours become black. Each
    // 0x00RRGGBB entry is split into blue, green and red bytes: 0x00112233 gives 0x33, 0x22, 0x11.
    std::uint8_t lut[256][3] = {};
    for (int i = 0; i < 256 && i < src.iPaletteColours; ++i) {
        lut[i][0] = std::uint8_t(src.aPalette[i]);
        lut[i][1] = std::uint8_t(src.aPalette[i] >> 8);
        lut[i][2] = std::uint8_t(src.aPalette[i] >> 16);
    }
    for (int y = 0; y < src.iHeight; ++y) {
        const std::uint8_t* s = src.Row(y);
        std::uint8_t* d = dst.Row(y);
        for (int x = 0; x < src.iWidth; ++x, d += 3)
            std::memcpy(d, lut[s[x]], 3);
    }
    return VIC_OK;
}

namespace {

// Each format's entry points; HEIF and AVIF share one reader.
struct CCodec {
    int iType;
    int (*pfnInfo)(const std::uint8_t*, std::size_t, CFileInfo&);
    int (*pfnDecode)(const std::uint8_t*, std::size_t, CVicImage&);
    // Only JPG, WebP, HEIF and AVIF use the option. The lambdas for the other formats drop it, and
    // because they capture nothing they convert to this function pointer.
    int (*pfnEncode)(const CVicImage&, int iOption, Bytes&);
};

const CCodec CODECS[] = {
    {IMG_BMP, BmpInfo, BmpDecode,
     [](const CVicImage& i, int, Bytes& o) { return BmpEncode(i, o); }},
    {IMG_TGA, TgaInfo, TgaDecode,
     [](const CVicImage& i, int, Bytes& o) { return TgaEncode(i, o); }},
    {IMG_PCX, PcxInfo, PcxDecode,
     [](const CVicImage& i, int, Bytes& o) { return PcxEncode(i, o); }},
    {IMG_PNG, PngInfo, PngDecode,
     [](const CVicImage& i, int, Bytes& o) { return PngEncode(i, o); }},
    {IMG_JPG, JpgInfo, JpgDecode, JpgEncode},
    {IMG_WEBP, WebpInfo, WebpDecode, WebpEncode},
    {IMG_TIFF, TiffInfo, TiffDecode,
     [](const CVicImage& i, int, Bytes& o) { return TiffEncode(i, o); }},
    {IMG_HEIF, HeifInfo, HeifDecode,
     [](const CVicImage& i, int q, Bytes& o) { return HeifEncode(i, false, q, o); }},
    {IMG_AVIF, HeifInfo, HeifDecode,
     [](const CVicImage& i, int q, Bytes& o) { return HeifEncode(i, true, q, o); }},
};

// The codec of a type, or nullptr after saying the type is unknown.
const CCodec* CodecOf(int iType) {
    // Linear search; the first entry with the type wins.
    for (const CCodec& c : CODECS)
        if (c.iType == iType) return &c;
    Fail(VIC_BAD_ARGUMENT, "unknown image type");
    return nullptr;
}

} // namespace

int InfoFromMemory(int iType, const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    g_szDetail.clear();
    info = CFileInfo{};
    // A null pointer with a length of zero is allowed through to the reader as empty data.
    if (!p && n) return Fail(VIC_BAD_ARGUMENT, "no data");
    try {
        const CCodec* pCodec = CodecOf(iType);
        int rc = pCodec ? pCodec->pfnInfo(p, n, info) : VIC_BAD_ARGUMENT;
        // Reset on failure, so a caller never sees a half-filled result.
        if (rc != VIC_OK) info = CFileInfo{};
        return rc;
    } catch (const std::bad_alloc&) {
        return Fail(VIC_NO_MEMORY, "not enough memory to read the image");
    }
}

int LoadFromMemory(int iType, const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CFileInfo info;
    // A success here also means CodecOf finds the type, so the codec pointers used below are never
    // null.
    int rc = InfoFromMemory(iType, p, n, info);
    if (rc != VIC_OK) return rc;
    try {
        // The caller allocates at the size and depth the info call gave; an
        // empty image is allocated here, and a 24-bit target takes an 8-bit
        // file through the palette.
        if (img.Empty()) {
            rc = AllocImage(img, info.iWidth, info.iHeight, info.iBpp);
            if (rc != VIC_OK) return rc;
        }
        if (img.iWidth != info.iWidth || img.iHeight != info.iHeight)
            return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's size");
        if (img.iBpp == info.iBpp) {
            // Drops any warning left by the info call, so after a success the detail holds only
            // the decoder's warnings.
            g_szDetail.clear();
            return CodecOf(iType)->pfnDecode(p, n, img);
        }
        // An 8-bit target cannot take a 24-bit file. A 24-bit target takes an 8-bit file: it is
        // decoded into a temporary 8-bit image and expanded through its palette.
        if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "a 24-bit file needs a 24-bit image");
        CVicImage tmp;
        rc = AllocImage(tmp, info.iWidth, info.iHeight, 8);
        if (rc != VIC_OK) return rc;
        rc = CodecOf(iType)->pfnDecode(p, n, tmp);
        if (rc != VIC_OK) return rc;
        // ConvertTo24 clears the detail on entry, so the decoder's warnings are saved here and put
        // back after a successful expansion.
        std::string szWarning = g_szDetail;
        rc = ConvertTo24(tmp, img);
        if (rc == VIC_OK) g_szDetail = szWarning;
        return rc;
    } catch (const std::bad_alloc&) {
        return Fail(VIC_NO_MEMORY, "not enough memory to decode the image");
    }
}

int FileInfo(int iType, const char* pszPath, CFileInfo& info) {
    g_szDetail.clear();
    info = CFileInfo{};
    Bytes data;
    int rc = ReadWholeFile(pszPath, data);
    if (rc != VIC_OK) return rc;
    return InfoFromMemory(iType, data.data(), data.size(), info);
}

int ReadFileBytes(const char* pszPath, std::vector<std::uint8_t>& out) {
    g_szDetail.clear();
    return ReadWholeFile(pszPath, out);
}

int LoadFile(int iType, const char* pszPath, CVicImage& img) {
    g_szDetail.clear();
    Bytes data;
    int rc = ReadWholeFile(pszPath, data);
    if (rc != VIC_OK) return rc;
    return LoadFromMemory(iType, data.data(), data.size(), img);
}

int SaveToMemory(int iType, const CVicImage& img, int iOption, std::vector<std::uint8_t>& out) {
    g_szDetail.clear();
    out.clear();
    // The buffer must hold stride times height bytes before any writer reads rows from it.
    if (img.Empty() || (img.iBpp != 8 && img.iBpp != 24) || img.iWidth <= 0 || img.iHeight <= 0 ||
        img.vBits.size() < std::size_t(img.uStride) * std::size_t(img.iHeight))
        return Fail(VIC_BAD_ARGUMENT, "no image to write");
    const CCodec* pCodec = CodecOf(iType);
    // CodecOf has already set the detail.
    if (!pCodec) return VIC_BAD_ARGUMENT;
    try {
        // The writers take the depth their format stores; convert the other.
        CVicImage tmp;
        const CVicImage* pSrc = &img;
        // The PCX writer takes 8-bit images and every other writer takes 24-bit ones. A 24-bit
        // image bound for PCX is reduced to 256 colours, an 8-bit image bound for another format
        // is expanded, and a matching image is passed as it is.
        if (iType == IMG_PCX && img.iBpp == 24) {
            int rc = ReduceTo256(img, tmp, 256);
            if (rc != VIC_OK) return rc;
            pSrc = &tmp;
        } else if (iType != IMG_PCX && img.iBpp == 8) {
            int rc = ConvertTo24(img, tmp);
            if (rc != VIC_OK) return rc;
            pSrc = &tmp;
        }
        // Drops any detail left by the conversion, so only the writer's own text remains.
        g_szDetail.clear();
        return pCodec->pfnEncode(*pSrc, iOption, out);
    } catch (const std::bad_alloc&) {
        // Emptied so no partly written bytes reach the caller.
        out.clear();
        return Fail(VIC_NO_MEMORY, "not enough memory to write the image");
    }
}

int SaveFile(int iType, const char* pszPath, const CVicImage& img, int iOption) {
    Bytes out;
    int rc = SaveToMemory(iType, img, iOption, out);
    if (rc != VIC_OK) return rc;
    g_szDetail.clear();
    return WriteFileAtomic(pszPath, out);
}

} // namespace vic
