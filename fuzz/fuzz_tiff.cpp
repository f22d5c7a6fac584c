// libFuzzer target: the TIFF reader through the library's memory loader.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    return FuzzDecode(vic::IMG_TIFF, p, n);
}
