// Makes the benchmark's 12-megapixel photo (4000 x 3000) from the bundled
// sample by the library's own interpolating resize, and writes it in every
// format (WebP both lossy and lossless): make_photo <sample.png> <output folder>.
#include "imaging/vic/VicImage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Exactly two arguments are required. The tool exits with 2 on a usage error and 1 on any
    // failure.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_photo <sample.png> <output folder>\n");
        return 2;
    }
    vic::CFileInfo info;
    vic::CVicImage src, src24, photo;
    // Each step runs only while rc is still VIC_OK, so the first failure's code and detail are
    // what the message reports.
    int rc = vic::FileInfo(vic::IMG_PNG, argv[1], info);
    if (rc == vic::VIC_OK) rc = vic::AllocImage(src, info.iWidth, info.iHeight, info.iBpp);
    if (rc == vic::VIC_OK) rc = vic::LoadFile(vic::IMG_PNG, argv[1], src);
    // An 8-bit source is converted to 24 bits. Any other depth is moved in unchanged.
    if (rc == vic::VIC_OK && src.iBpp == 8)
        rc = vic::ConvertTo24(src, src24);
    else if (rc == vic::VIC_OK)
        src24 = std::move(src);
    if (rc == vic::VIC_OK) rc = vic::AllocImage(photo, 4000, 3000, 24);
    if (rc == vic::VIC_OK) rc = vic::ResizeEx(src24, photo, 1);
    if (rc != vic::VIC_OK) {
        std::fprintf(stderr, "make_photo: %s: error %d (%s)\n", argv[1], rc,
                     vic::LastDetail().c_str());
        return 1;
    }
    // The suffixes must match Ext in CodecBench.cpp, or the decode benchmark will not find the
    // file. WebP is written twice: quality 90 and quality 100.
    const struct {
        int iType;
        const char* pszExt;
        int iOption;
    } outs[] = {{vic::IMG_PNG, "png", 0},
                {vic::IMG_JPG, "jpg", 90},
                {vic::IMG_BMP, "bmp", 1},
                {vic::IMG_TGA, "tga", 1},
                {vic::IMG_PCX, "pcx", 0},
                {vic::IMG_WEBP, "webp", 90},
                {vic::IMG_WEBP, "lossless.webp", 100},
                {vic::IMG_TIFF, "tif", 0},
                {vic::IMG_HEIF, "heic", 90},
                {vic::IMG_AVIF, "avif", 90}};
    for (const auto& o : outs) {
        const std::string path = std::string(argv[2]) + "/photo-12mp." + o.pszExt;
        // The first failed write stops the run. Files already written are left in place.
        rc = vic::SaveFile(o.iType, path.c_str(), photo, o.iOption);
        if (rc != vic::VIC_OK) {
            std::fprintf(stderr, "make_photo: %s: error %d (%s)\n", path.c_str(), rc,
                         vic::LastDetail().c_str());
            return 1;
        }
        // Each path is printed as it is written.
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
