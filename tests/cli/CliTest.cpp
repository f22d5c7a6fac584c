// zarfex-cli end to end on the bundled sample: exit codes, messages, and
// conversions between every pair of formats.
#include "TestSupport.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

const std::string SAMPLE = std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png";

struct CRun {
    int iExit = -1;
    std::string szOut; // stdout and stderr together
};

CRun RunCli(const std::string& szArgs) {
    CRun r;
    const std::string szCmd = std::string(ZARFEX_CLI) + " " + szArgs + " 2>&1";
    std::FILE* p = ::popen(szCmd.c_str(), "r");
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.szOut.append(buf.data(), n);
    const int iStatus = ::pclose(p);
    r.iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return r;
}

} // namespace

TEST(Cli, HelpUsageAndUnknownCommands) {
    struct {
        const char* pszArgs;
        int iExit;
        const char* pszSays;
    } aCases[] = {
        {"--help", 0, "Usage: zarfex-cli COMMAND"},
        {"convert --help", 0, "--quality N"},
        {"info -h", 0, "Usage: zarfex-cli info FILE"},
        {"", 2, "Usage:"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"convert onlyone.png", 2, "Usage: zarfex-cli convert"},
        {"convert --bogus a.png b.png", 2, "unknown option --bogus"},
    };
    for (const auto& c : aCases) {
        const CRun r = RunCli(c.pszArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.pszArgs;
        EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << c.pszArgs << "\n" << r.szOut;
    }
}

TEST(Cli, InfoPrintsTypeSizeAndBits) {
    const CRun r = RunCli("info " + SAMPLE);
    EXPECT_EQ(r.iExit, 0);
    EXPECT_NE(r.szOut.find("type:   PNG (15)"), std::string::npos) << r.szOut;
    EXPECT_NE(r.szOut.find("size:   512 x 512"), std::string::npos);
    EXPECT_NE(r.szOut.find("bits:   24"), std::string::npos);
    EXPECT_EQ(RunCli("info /nonexistent/x.png").iExit, 1);
}

TEST(Cli, ConvertsBetweenAllFormatsBothWays) {
    CTempDir dir;
    const char* apExt[] = {"bmp", "tga", "jpg", "pcx", "png"};
    for (const char* pszExt : apExt) {
        const std::string szOut = dir.File(std::string("a.") + pszExt);
        const CRun r = RunCli("convert " + SAMPLE + " " + szOut);
        ASSERT_EQ(r.iExit, 0) << pszExt << ": " << r.szOut;
        EXPECT_TRUE(r.szOut.empty()) << "quiet on success: " << r.szOut;
        const std::string szBack = dir.File(std::string("back-") + pszExt + ".png");
        ASSERT_EQ(RunCli("convert " + szOut + " " + szBack).iExit, 0) << pszExt;
        CDADC back(szBack.c_str());
        EXPECT_EQ(back.Size(), (SIZE{512, 512})) << pszExt;
    }
    // PNG -> BMP -> PNG is exact.
    CDADC orig(SAMPLE.c_str()), back(dir.File("back-bmp.png").c_str());
    EXPECT_EQ(std::memcmp(orig.Bits(), back.Bits(), orig.ImageBytes()), 0);
}

TEST(Cli, NeverOverwritesWithoutForceAndFailsCleanly) {
    CTempDir dir;
    const std::string szOut = dir.File("out.bmp");
    std::ofstream(szOut) << "precious";
    CRun r = RunCli("convert " + SAMPLE + " " + szOut);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("exists"), std::string::npos);
    std::ifstream in(szOut);
    std::string szKept;
    in >> szKept;
    EXPECT_EQ(szKept, "precious");
    EXPECT_EQ(RunCli("convert --force " + SAMPLE + " " + szOut).iExit, 0);

    r = RunCli("convert " + SAMPLE + " " + SAMPLE);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("same file"), std::string::npos);

    std::ofstream(dir.File("bad.png")) << "garbage";
    r = RunCli("convert " + dir.File("bad.png") + " " + dir.File("x.jpg"));
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("PNG image data error"), std::string::npos) << r.szOut;
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.jpg")));

    r = RunCli("convert " + SAMPLE + " " + dir.File("x.gif"));
    EXPECT_EQ(r.iExit, 1);
    r = RunCli("convert -q 0 " + SAMPLE + " " + dir.File("x.jpg"));
    EXPECT_EQ(r.iExit, 1);
}
