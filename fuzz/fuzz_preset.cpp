// libFuzzer target: the preset reader on any bytes, the effect it made written
// back, then rendered on a small picture. The render is where a value read from
// a preset meets the drawing: an overflow, an endless loop (-timeout) or a huge
// allocation (-rss_limit_mb) there is a finding.
#include "base/MessageBox.h"
#include "effects/Effects.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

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
    static const bool bInstalled = (SetMessageSink(&sink), InstallEffects(), true);
    (void)bInstalled;
    const std::string szPath = "/tmp/zarfex-fuzz-" + std::to_string(::getpid()) + ".zrf";
    std::FILE* pFile = std::fopen(szPath.c_str(), "wb");
    if (!pFile) return 0;
    std::fwrite(p, 1, n, pFile);
    std::fclose(pFile);
    CFilSpec spec;
    if (spec.RestorePreset(szPath.c_str())) {
        spec.SavePreset((szPath + ".out").c_str());
        // A picture with something in it, so that selections and fields have edges.
        CDADC original(SIZE{40, 27});
        for (int y = 0; y < original.Height(); ++y)
            for (int x = 0; x < original.Width(); ++x)
                original.GetDC()->SetPixel(x, y, RGB(x * 6, y * 9, (x * y) & 255));
        CDADC output(SIZE{40, 27}), result(SIZE{40, 27});
        CRenderContext progress;
        spec.SetProgress(&progress);
        if (spec.SetDCs(&result, &output, &original, nullptr) && spec.Apply()) spec.MixResult();
        spec.SetProgress(nullptr);
    }
    ::unlink(szPath.c_str());
    ::unlink((szPath + ".out").c_str());
    return 0;
}
