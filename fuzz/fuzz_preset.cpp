// libFuzzer target: the preset reader on any bytes, then the effect it made
// written back.
#include "base/MessageBox.h"
#include "effects/Effects.h"
#include "engine/FilSpec.h"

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
    if (spec.RestorePreset(szPath.c_str())) spec.SavePreset((szPath + ".out").c_str());
    ::unlink(szPath.c_str());
    ::unlink((szPath + ".out").c_str());
    return 0;
}
