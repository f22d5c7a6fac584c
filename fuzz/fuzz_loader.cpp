// libFuzzer target: the image-file layer as the program uses it, from a file
// on disk: LoadImageFileAsDIB (with the direct BMP fall-back), then the DIB
// painted into a new surface. The first byte picks the extension.
#include "base/MessageBox.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
class CQuietSink : public IMessageSink {
public:
    int ShowBox(const CBoxRequest&) override { return IDNO; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    static CQuietSink sink;
    SetMessageSink(&sink);
    static const char* const kExt[] = {"pcx", "tga",  "bmp", "jpg",
                                       "png", "webp", "tif", "heic"}; // as fuzz_load_file
    if (n < 1) return 0;
    const std::string szPath =
        "/tmp/zarfex-fuzz-" + std::to_string(::getpid()) + "." + kExt[p[0] % 8];
    std::FILE* pFile = std::fopen(szPath.c_str(), "wb");
    if (!pFile) return 0;
    std::fwrite(p + 1, 1, n - 1, pFile);
    std::fclose(pFile);
    const CDibBytes dib = LoadImageFileAsDIB(szPath.c_str());
    if (!dib.empty()) CDADC::CreateBitmapDADC(dib, 2.5, RGB(255, 0, 0));
    // The cache reader takes any file and must refuse what does not fit.
    CDADC target(SIZE{16, 16});
    target.ReadBitmapFileInto(szPath.c_str());
    ::unlink(szPath.c_str());
    return 0;
}
