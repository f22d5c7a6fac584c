// libFuzzer target: the packed-DIB parser and the 24-bit row decoder, as the
// clipboard and the image cache use them.
#include "gdi/Dib.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    gdi::CDibInfo info;
    std::string szError, szWarning;
    if (!gdi::ParseDib(p, n, info, szError)) return 0;
    const std::uint32_t uStride = ((std::uint32_t(info.iWidth) * 24 + 31) / 32) * 4;
    if (std::uint64_t(uStride) * std::uint64_t(info.iHeight) > (64u << 20)) return 0;
    std::vector<std::uint8_t> v(std::size_t(uStride) * std::size_t(info.iHeight));
    gdi::DecodeDibTo24(info, v.data(), uStride, szError, szWarning);
    if (info.iBitCount <= 8 && info.uCompression == gdi::BI_RGB) {
        const std::uint32_t uStride8 = (std::uint32_t(info.iWidth) + 3) & ~3u;
        std::vector<std::uint8_t> v8(std::size_t(uStride8) * std::size_t(info.iHeight));
        gdi::DecodeDibTo8(info, v8.data(), uStride8, szError);
    }
    return 0;
}
