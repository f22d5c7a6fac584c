// libFuzzer target: the HEIF and AVIF reader through the library's memory loader.
#include "FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    return FuzzDecode(vic::IMG_HEIF, p, n);
}
