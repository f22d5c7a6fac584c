// zarfex-cli end to end on the bundled sample: exit codes, messages, and
// conversions between every pair of formats.
#include "TestSupport.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Cli, ListPresetAndRender) {
    CTempDir dir;
    CRun r = RunCli("list");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_EQ(std::count(r.szOut.begin(), r.szOut.end(), '\n'), 111);
    EXPECT_NE(r.szOut.find(" 32  30  Fauves                   V"), std::string::npos) << r.szOut;
    EXPECT_NE(r.szOut.find("110 110  Null"), std::string::npos);
    r = RunCli("list --built --names");
    EXPECT_NE(r.szOut.find("Motion Blur\n"), std::string::npos);

    const std::string szPreset = dir.File("s.zrf");
    EXPECT_EQ(RunCli("preset --effect sEpIa --seed 42 -o " + szPreset).iExit, 0);
    std::ifstream in(szPreset);
    std::string szLine1, szLine2;
    std::getline(in, szLine1);
    std::getline(in, szLine2);
    EXPECT_EQ(szLine1, "Name=Sepia");
    EXPECT_EQ(szLine2, "Seed=42");

    struct {
        std::string szArgs;
        int iExit;
        const char* pszSays;
    } aCases[] = {
        {"--effect Nope", 1, "unknown effect 'Nope'. The effects are:\n  Abstract"},
        {"--effect Wood", 1, "Wood is not available in this build"},
        {"--effect \"Motion Blur\" --vector " + dir.File("v.ps"), 1, "does not write vector"},
        {"--effect \"Motion Blur\" --aa 3", 1, "anti-alias level must be 1, 2 or 4"},
        {"--effect \"Motion Blur\" --mix 12,50,50", 1, "--mix takes"},
        {"--preset " + dir.File("absent.zrf"), 1, "cannot read preset"},
        {"", 2, "Usage: zarfex-cli render"},
    };
    for (const auto& c : aCases) {
        const std::string szOut = dir.File("out.png");
        r = RunCli("render " + SAMPLE + " " + szOut + " " + c.szArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
        EXPECT_FALSE(std::filesystem::exists(szOut)) << c.szArgs;
    }
    // A built effect, from its preset, with a mix: a picture of the original's size.
    EXPECT_EQ(RunCli("preset --effect \"Motion Blur\" -o " + dir.File("m.zrf")).iExit, 0);
    r = RunCli("render " + SAMPLE + " " + dir.File("m.png") + " --preset " + dir.File("m.zrf") +
               " --aa 2 --mix 7,50,50");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    EXPECT_EQ(CDADC(dir.File("m.png").c_str()).Size(), (SIZE{512, 512}));
}
