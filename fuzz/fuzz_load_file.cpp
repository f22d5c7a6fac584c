// libFuzzer target: a whole image file of any type, the type chosen by the
// first byte as the image-file layer chooses it by extension.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    static const int kTypes[] = {vic::IMG_PCX, vic::IMG_TGA,  vic::IMG_BMP,  vic::IMG_JPG,
                                 vic::IMG_PNG, vic::IMG_WEBP, vic::IMG_TIFF, vic::IMG_HEIF};
    if (n < 1) return 0;
    return FuzzDecode(kTypes[p[0] % 8], p + 1, n - 1);
}
