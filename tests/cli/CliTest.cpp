// zarfex-cli end to end on the bundled sample: exit codes, messages,
// conversions between every pair of formats, parameter settings, contact
// sheets and Ctrl-C.
#include "TestSupport.h"
#include "base/FileUtil.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Every test here reads this picture and relies on it being a 512 × 512 PNG of 24 bits, as the
// info test checks.
const std::string SAMPLE = std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png";

// szPrefix goes before the program, e.g. "timeout 30 ".
CRun RunCli(const std::string& szArgs, const std::string& szPrefix = "") {
    // The command goes through a shell, so effect names in quotes keep their spaces and a prefix
    // can carry timeout, ulimit or a variable setting.
    return RunShell(szPrefix + std::string(ZARFEX_CLI) + " " + szArgs);
}

// The name of an effect whose drawing is not built yet, or empty when all are.
std::string UnbuiltEffect() {
    // Scans the table that list prints for the first row whose last column is "-", the mark of an
    // effect that is not built.
    const std::string szList = RunCli("list").szOut;
    // nEnd is the next newline, or the string's end for an unterminated last line, and n = nEnd +
    // 1 steps past it; once n passes the end, the loop stops.
    for (std::size_t n = 0, nEnd; n < szList.size(); n = nEnd + 1) {
        nEnd = std::min(szList.find('\n', n), szList.size());
        const std::string szLine = szList.substr(n, nEnd - n);
        // "row type  Name   V  -": the last field is "built" or "-".
        if (szLine.size() < 14 || szLine.substr(szLine.size() - 3) != "  -") continue;
        // The name starts at column 9, after the two number columns (" 32  30  " is 9 characters),
        // and the last 4 characters, padding plus the mark, are cut before trailing spaces are
        // trimmed.
        std::string szName = szLine.substr(9, szLine.size() - 13);
        szName.erase(szName.find_last_not_of(' ') + 1);
        // The catalogue's closing row is a placeholder, not an effect to ask for.
        if (szName == "Null") continue;
        return szName;
    }
    return {};
}

} // namespace

// Exit 0 is for help, and exit 2 is for a command line that cannot be parsed; later tests use 1
// for failures at run time.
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
    // A file that cannot be read is a failure at run time, so the exit is 1, not the usage code 2.
    EXPECT_EQ(RunCli("info /nonexistent/x.png").iExit, 1);
}

// Each format is written from the sample, recognised by info under its own type name, and read
// back to a PNG of the original size.
TEST(Cli, ConvertsBetweenAllFormatsBothWays) {
    CTempDir dir;
    const struct {
        const char* pszExt;
        const char* pszType; // as info names it
    } aFormats[] = {{"bmp", "BMP (9)"},   {"tga", "TGA (7)"},    {"jpg", "JPG (11)"},
                    {"pcx", "PCX (5)"},   {"png", "PNG (15)"},   {"webp", "WebP (17)"},
                    {"tif", "TIFF (19)"}, {"heic", "HEIF (21)"}, {"avif", "AVIF (23)"}};
    for (const auto& f : aFormats) {
        const char* pszExt = f.pszExt;
        const std::string szOut = dir.File(std::string("a.") + pszExt);
        const CRun r = RunCli("convert " + SAMPLE + " " + szOut);
        ASSERT_EQ(r.iExit, 0) << pszExt << ": " << r.szOut;
        // A successful convert prints nothing at all, so any output is counted as a failure.
        EXPECT_TRUE(r.szOut.empty()) << "quiet on success: " << r.szOut;
        EXPECT_NE(RunCli("info " + szOut).szOut.find(std::string("type:   ") + f.pszType),
                  std::string::npos)
            << pszExt;
        const std::string szBack = dir.File(std::string("back-") + pszExt + ".png");
        ASSERT_EQ(RunCli("convert " + szOut + " " + szBack).iExit, 0) << pszExt;
        CDADC back(szBack.c_str());
        EXPECT_EQ(back.Size(), (SIZE{512, 512})) << pszExt;
    }
    // PNG -> BMP -> PNG is exact, and so are TIFF and WebP at quality 100.
    CDADC orig(SAMPLE.c_str());
    // WebP at quality 100 is expected to be lossless, so its round trip joins BMP and TIFF in the
    // exact comparison below.
    ASSERT_EQ(RunCli("convert -q 100 " + SAMPLE + " " + dir.File("lossless.webp")).iExit, 0);
    ASSERT_EQ(RunCli("convert " + dir.File("lossless.webp") + " " + dir.File("back-ll.png")).iExit,
              0);
    for (const char* pszBack : {"back-bmp.png", "back-tif.png", "back-ll.png"}) {
        CDADC back(dir.File(pszBack).c_str());
        ASSERT_EQ(back.Size(), orig.Size()) << pszBack;
        // The sizes are asserted equal first, so memcmp over ImageBytes compares every pixel byte
        // without reading past the smaller image.
        EXPECT_EQ(std::memcmp(orig.Bits(), back.Bits(), orig.ImageBytes()), 0) << pszBack;
    }
}

TEST(Cli, NeverOverwritesWithoutForceAndFailsCleanly) {
    CTempDir dir;
    const std::string szOut = dir.File("out.bmp");
    // The marker text shows afterwards whether the refused convert touched the file.
    std::ofstream(szOut) << "precious";
    CRun r = RunCli("convert " + SAMPLE + " " + szOut);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("exists"), std::string::npos);
    std::ifstream in(szOut);
    std::string szKept;
    in >> szKept;
    EXPECT_EQ(szKept, "precious");
    // With --force, the same command replaces the file and succeeds.
    EXPECT_EQ(RunCli("convert --force " + SAMPLE + " " + szOut).iExit, 0);

    // The input and output being one path is refused before anything is written.
    r = RunCli("convert " + SAMPLE + " " + SAMPLE);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("same file"), std::string::npos);

    // Bytes that are not a PNG, under a .png name, fail in the PNG decoder, and the output file is
    // never created.
    std::ofstream(dir.File("bad.png")) << "garbage";
    r = RunCli("convert " + dir.File("bad.png") + " " + dir.File("x.jpg"));
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("PNG image data error"), std::string::npos) << r.szOut;
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.jpg")));

    // GIF cannot be written, and quality 0 is refused; both exit 1.
    r = RunCli("convert " + SAMPLE + " " + dir.File("x.gif"));
    EXPECT_EQ(r.iExit, 1);
    r = RunCli("convert -q 0 " + SAMPLE + " " + dir.File("x.jpg"));
    EXPECT_EQ(r.iExit, 1);
}

TEST(Cli, ListPresetAndRender) {
    CTempDir dir;
    CRun r = RunCli("list");
    EXPECT_EQ(r.iExit, 0);
    // The newline count pins the size of the catalogue, so adding or removing an effect changes
    // it.
    EXPECT_EQ(std::count(r.szOut.begin(), r.szOut.end(), '\n'), 111);
    // UnbuiltEffect parses this fixed layout: two number columns, the padded name, then the built
    // mark.
    EXPECT_NE(r.szOut.find(" 32  30  Fauves                   V"), std::string::npos) << r.szOut;
    EXPECT_NE(r.szOut.find("110 110  Null"), std::string::npos);
    r = RunCli("list --built --names");
    EXPECT_NE(r.szOut.find("Motion Blur\n"), std::string::npos);

    const std::string szPreset = dir.File("s.zrf");
    // The effect name is matched regardless of case ("sEpIa" writes Name=Sepia), and the preset
    // opens with its name and then its seed.
    EXPECT_EQ(RunCli("preset --effect sEpIa --seed 42 -o " + szPreset).iExit, 0);
    std::ifstream in(szPreset);
    std::string szLine1, szLine2;
    std::getline(in, szLine1);
    std::getline(in, szLine2);
    EXPECT_EQ(szLine1, "Name=Sepia");
    EXPECT_EQ(szLine2, "Seed=42");

    struct CCase {
        std::string szArgs;
        int iExit;
        std::string szSays;
    };
    std::vector<CCase> vCases = {
        {"--effect Nope", 1, "unknown effect 'Nope'. The effects are:\n  Abstract"},
        {"--effect \"Motion Blur\" --vector " + dir.File("v.ps"), 1, "does not write vector"},
        {"--effect \"Motion Blur\" --aa 3", 1, "anti-alias level must be 1, 2 or 4"},
        {"--effect \"Motion Blur\" --mix 12,50,50", 1, "--mix takes"},
        {"--preset " + dir.File("absent.zrf"), 1, "cannot read preset"},
        {"", 2, "Usage: zarfex-cli render"},
        {"--effect Sepia --threads 65", 2, "--threads takes a whole number 0..64"},
        {"--effect Sepia --threads", 2, "--threads takes a whole number 0..64"},
    };
    // This case is added only while some effect is still unbuilt; once all are built, nothing is
    // left to test here.
    if (const std::string szName = UnbuiltEffect(); !szName.empty())
        vCases.push_back(
            {"--effect \"" + szName + "\"", 1, szName + " is not available in this build"});
    for (const auto& c : vCases) {
        const std::string szOut = dir.File("out.png");
        r = RunCli("render " + SAMPLE + " " + szOut + " " + c.szArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.szSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
        // No refused render may leave an output file, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(szOut)) << c.szArgs;
    }
    // A built effect, from its preset, with a mix: a picture of the original's size.
    EXPECT_EQ(RunCli("preset --effect \"Motion Blur\" -o " + dir.File("m.zrf")).iExit, 0);
    r = RunCli("render " + SAMPLE + " " + dir.File("m.png") + " --preset " + dir.File("m.zrf") +
               " --aa 2 --mix 7,50,50");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    // The mix and anti-aliasing still give a picture the size of the original.
    EXPECT_EQ(CDADC(dir.File("m.png").c_str()).Size(), (SIZE{512, 512}));
    // One thread writes the very file every core wrote.
    r = RunCli("render " + SAMPLE + " " + dir.File("m1.png") + " --preset " + dir.File("m.zrf") +
               " --aa 2 --mix 7,50,50 --threads 1");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    auto Bytes = [](const std::string& szFile) {
        std::ifstream f(szFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // The encoded files are compared byte for byte, so splitting the rows over threads must not
    // change a single pixel or encoder input.
    EXPECT_EQ(Bytes(dir.File("m.png")), Bytes(dir.File("m1.png")));
}

namespace {

// Unreadable files and differing sizes count as different, and the size check keeps memcmp within
// both buffers.
bool SamePixels(const std::string& szA, const std::string& szB) {
    CDADC a(szA.c_str()), b(szB.c_str());
    return a.IsValid() && b.IsValid() && a.Size() == b.Size() &&
           std::memcmp(a.Bits(), b.Bits(), a.ImageBytes()) == 0;
}

} // namespace

TEST(Cli, SetOverridesParametersOfRenderAndPreset) {
    CTempDir dir;
    // The override reaches the preset: key matched without regard to case.
    ASSERT_EQ(RunCli("preset -e Sepia -o " + dir.File("d.zrf")).iExit, 0);
    // Lower-case keys are accepted, and the preset writes them back in the catalogue's spelling
    // (m_FrameWidthPcent) with four decimals (25.0000).
    CRun r = RunCli("preset -e Sepia --set m_framewidthpcent=25 --set m_eFrameType=1 -o " +
                    dir.File("s.zrf"));
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    const std::string szDefault = ReadWholeFile(dir.File("d.zrf")),
                      szSet = ReadWholeFile(dir.File("s.zrf"));
    EXPECT_NE(szDefault, szSet);
    EXPECT_NE(szSet.find("m_FrameWidthPcent="), std::string::npos) << szSet;
    EXPECT_NE(szSet.find("25.0000"), std::string::npos) << szSet;

    // The override changes the picture, and the same setting through the
    // preset gives the same picture: --set wins over the preset it follows.
    ASSERT_EQ(RunCli("render " + SAMPLE + " " + dir.File("d.png") + " -e Sepia").iExit, 0);
    r = RunCli("render " + SAMPLE + " " + dir.File("s.png") +
               " -e sepia --set m_FrameWidthPcent=25 --set m_eFrameType=1");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    // Without the override, the render has no frame, so the two pictures must differ.
    EXPECT_FALSE(SamePixels(dir.File("d.png"), dir.File("s.png")));
    r = RunCli("render " + SAMPLE + " " + dir.File("p.png") + " -p " + dir.File("d.zrf") +
               " --set m_FrameWidthPcent=25 --set m_eFrameType=1");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    // The default preset plus the same --set options must give s.png's exact pixels, which proves
    // --set is applied after the preset is loaded.
    EXPECT_TRUE(SamePixels(dir.File("s.png"), dir.File("p.png")));
    // ...and after --random too.
    r = RunCli("render " + SAMPLE + " " + dir.File("r.png") +
               " -e Sepia --random --seed 7 --set m_FrameWidthPcent=0");
    ASSERT_EQ(r.iExit, 0) << r.szOut;

    // Each bad value is refused with exit 1, a message naming the parameter and its range or form,
    // and no output file.
    struct {
        const char* pszSet;
        const char* pszSays;
    } aBad[] = {
        {"m_Bogus=1", "Sepia has no parameter 'm_Bogus'. Its parameters are: m_colFrame"},
        {"m_FrameWidthPcent=30.5", "m_FrameWidthPcent must be within 0..30, not 30.5"},
        {"m_FrameWidthPcent=-1", "within 0..30"},
        {"m_FrameWidthPcent=abc", "takes a number (0..30)"},
        {"m_FrameWidthPcent=nan", "takes a number"},
        {"m_eFrameType=99", "m_eFrameType must be within 0.."},
        {"m_eFrameType=1.5", "takes a whole number"},
        {"m_colFrame=256,0,0", "takes a colour R,G,B"},
        {"m_colFrame=1,2", "takes a colour R,G,B"},
        {"m_Colors=1,2,3", "takes 5 colours R,G,B"},
        {"m_FrameWidthPcent", "--set takes KEY=VALUE"},
    };
    for (const auto& c : aBad) {
        const std::string szOut = dir.File("bad.png");
        r = RunCli("render " + SAMPLE + " " + szOut + " -e Sepia --set " + c.pszSet);
        EXPECT_EQ(r.iExit, 1) << c.pszSet;
        EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << c.pszSet << "\n" << r.szOut;
        EXPECT_FALSE(std::filesystem::exists(szOut)) << c.pszSet;
    }
    // The preset command checks values too: 31 is past the 0..30 range, so no preset is written.
    r = RunCli("preset -e Sepia --set m_FrameWidthPcent=31 -o " + dir.File("bad.zrf"));
    EXPECT_EQ(r.iExit, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.zrf")));
    // Colours and flags parse; the colour reaches the picture.
    r = RunCli("render " + SAMPLE + " " + dir.File("c.png") +
               " -e Sepia --set m_FrameWidthPcent=25 --set m_eFrameType=1 --set "
               "m_colFrame=0,255,0");
    EXPECT_EQ(r.iExit, 0) << r.szOut;
    // Same frame settings as s.png, with only the frame colour changed, so a difference shows the
    // colour reaches the picture.
    EXPECT_FALSE(SamePixels(dir.File("s.png"), dir.File("c.png")));
}

// Every value --set accepts gives a picture, and values outside a parameter's
// range (which gave failures, blank pages or the photo back) are refused with
// the range, whether the catalogue gives limits or not.
TEST(Cli, SetRefusesValuesOutsideTheRangeAndNamesIt) {
    CTempDir dir;
    const struct {
        const char* pszEffect;
        const char* pszSet;
        const char* pszSays; // empty: accepted and rendered
    } cases[] = {
        {"Mosaic", "m_eGeom=7", "m_eGeom must be within 0..2: 0 Rectangular, 1 Circular, 2 Mosaic"},
        {"Abstract", "BKG_Geom=9", "BKG_Geom must be within 0..4"},
        {"Motion Blur", "m_eDir=12", "m_eDir must be within 1..8"},
        {"Motion Blur", "m_eDir=0", "m_eDir must be within 1..8"},
        {"Motion Blur", "m_Speed=0", "m_Speed must be within 1..100"},
        {"Motion Blur", "m_Speed=101", "m_Speed must be within 1..100"},
        {"Pixelize", "m_iNumXTiles=1000", "m_iNumXTiles must be within 4..200"},
        {"Pixelize", "m_iNumXTiles=0", "m_iNumXTiles must be within 4..200"},
        {"Newsprint", "m_DotSizePcent=0", "m_DotSizePcent must be within 30..200"},
        {"Newsprint", "m_DotSizePcent=1000", "m_DotSizePcent must be within 30..200"},
        {"Color Reduction", "m_iNumColors=0", "m_iNumColors must be within 2..36"},
        {"Emboss", "m_iEmbossWidth1=17", "m_iEmbossWidth1 must be within 1..16"},
        {"Relief Map", "m_iSeaLevel=1000", "m_iSeaLevel must be within 0..255"},
        {"Warhol", "m_ixTiles=0", "m_ixTiles must be within 1..12"},
        {"Swarm", "m_iNumInsects=4294967295", "m_iNumInsects must be within 10..10000"},
        {"Emboss", "m_iEmbossWidth1=16", ""},
        {"Pixelize", "m_iNumXTiles=4", ""},
        {"Motion Blur", "m_Speed=100", ""},
        {"Newsprint", "m_DotSizePcent=30", ""},
    };
    for (const auto& c : cases) {
        const std::string szOut = dir.File("set.png");
        // The output is removed before each case, so the existence check reflects only this case's
        // run.
        std::filesystem::remove(szOut);
        // Single quotes keep effect names with spaces as one argument, and --aa 1 keeps each
        // render quick.
        const CRun r = RunCli("render " + SAMPLE + " " + szOut + " --aa 1 -e '" + c.pszEffect +
                              "' --set " + c.pszSet);
        const std::string szWhat = std::string(c.pszEffect) + " " + c.pszSet + "\n" + r.szOut;
        // An empty expected message marks a value at the edge of its range, which must be
        // accepted.
        if (*c.pszSays) {
            EXPECT_EQ(r.iExit, 1) << szWhat;
            EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << szWhat;
            EXPECT_FALSE(std::filesystem::exists(szOut)) << szWhat;
        } else {
            EXPECT_EQ(r.iExit, 0) << szWhat;
            // An accepted value must change the picture: getting the photo back counts as a
            // failure.
            EXPECT_FALSE(SamePixels(SAMPLE, szOut)) << szWhat;
        }
    }
}

TEST(Cli, SheetLaysOutLabelledThumbnails) {
    CTempDir dir;
    const std::string szSheet = dir.File("sheet.png");
    // Effect names are matched regardless of case, and the quotes keep Motion Blur together.
    CRun r = RunCli("sheet " + SAMPLE + " -o " + szSheet +
                    " --effects sepia,\"Motion Blur\",EMBOSS --tile 64");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    // Three thumbnails: 2 columns, 2 rows of 64 + 8 wide, 64 + 16 + 8 high cells.
    CDADC sheet(szSheet.c_str());
    // Three thumbnails make 2 columns and 2 rows; a cell is 64 + 8 = 72 wide and 64 + 16 + 8 = 88
    // high, plus an 8-pixel margin: 152 × 184.
    EXPECT_EQ(sheet.Size(), (SIZE{2 * 72 + 8, 2 * 88 + 8}));
    // The fourth cell stays background; the first holds a picture and a label.
    const std::uint8_t* pEmpty = sheet.Row(8 + 88 + 30) + 3 * (8 + 72 + 30);
    // All three channels at 255 means the empty cell keeps a white background.
    EXPECT_EQ(pEmpty[0] + pEmpty[1] + pEmpty[2], 3 * 255);
    int nDark = 0;
    // Rows 72 to 79 are the 16-pixel band under the first thumbnail; dark first-channel values
    // there are taken as label text.
    for (int y = 8 + 64; y < 8 + 80; ++y)
        for (int x = 8; x < 8 + 64; ++x)
            nDark += sheet.Row(y)[3 * x] < 128;
    EXPECT_GT(nDark, 5) << "the label is drawn under the thumbnail";

    struct CBad {
        std::string szArgs;
        int iExit;
        std::string szSays;
    };
    std::vector<CBad> vBad = {
        {"--effects Sepia,Nope", 1, "unknown effect 'Nope'"},
        {"--effects Sepia,,Negative", 1, "an empty name"},
        {"--tile 8", 1, "tile size must be"},
        {"--effects Sepia", 2, "Usage: zarfex-cli sheet"}, // no -o
    };
    // An effect whose drawing is not built yet, while there is one.
    if (const std::string szName = UnbuiltEffect(); !szName.empty()) {
        // The effect name is lower-cased to show that --effects matches names regardless of case,
        // even for an unbuilt effect.
        std::string szLower = szName;
        for (char& ch : szLower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        vBad.push_back(
            {"--effects \"Sepia," + szLower + "\"", 1, szName + " is not available in this build"});
    }
    for (const auto& c : vBad) {
        const std::string szOut = dir.File("bad.png");
        // The usage case leaves out -o, the missing option that makes sheet exit 2.
        const std::string szO = c.iExit == 2 ? "" : " -o " + szOut;
        r = RunCli("sheet " + SAMPLE + szO + " " + c.szArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.szSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
        EXPECT_FALSE(std::filesystem::exists(szOut)) << c.szArgs;
    }
    // An existing sheet is kept without --force.
    r = RunCli("sheet " + SAMPLE + " -o " + szSheet + " --effects Sepia --tile 16");
    // A 16-pixel tile would give another size, so an unchanged 152 × 184 sheet proves the file was
    // kept.
    EXPECT_EQ(r.iExit, 1);
    EXPECT_EQ(CDADC(szSheet.c_str()).Size(), (SIZE{2 * 72 + 8, 2 * 88 + 8}));
}

TEST(Cli, SheetCellsAreTheRendersOfTheScaledCopy) {
    CTempDir dir;
    // A picture whose longer side is the tile's is used as it is.
    CDADC pic(SIZE{64, 48});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = pic.Row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 5);
            // A brighter disc of radius 10 around (40, 15) in the third channel gives the picture
            // some structure beyond the smooth ramps.
            p[2] = static_cast<std::uint8_t>((x - 40) * (x - 40) + (y - 15) * (y - 15) < 100 ? 250
                                                                                             : 90);
        }
    const std::string szIn = dir.File("in.png");
    ASSERT_TRUE(pic.WriteImageFile(szIn.c_str()));
    const std::string szSheet = dir.File("sheet.png"), szOut = dir.File("out.png");
    // Both commands get the same seed and anti-aliasing, so the random choices and the result must
    // agree.
    const std::string szHow = " --aa 2 --random --seed 5";
    CRun r = RunCli("sheet " + szIn + " -o " + szSheet + " --effects Noise --tile 64" + szHow);
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    r = RunCli("render " + szIn + " " + szOut + " -e Noise" + szHow);
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    const CDADC sheet(szSheet.c_str()), out(szOut.c_str());
    ASSERT_EQ(out.Size(), (SIZE{64, 48}));
    int nDiffer = 0;
    for (int y = 0; y < 48; ++y) // the cell is centred: 8 + (64 - 48) / 2 from the top
        nDiffer += std::memcmp(sheet.Row(16 + y) + 3 * 8, out.Row(y), 3 * 64) != 0;
    EXPECT_EQ(nDiffer, 0);
    // The options matter: the plain sheet's cell is another picture.
    r = RunCli("sheet " + szIn + " -o " + dir.File("plain.png") + " --effects Noise --tile 64");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    const CDADC plain(dir.File("plain.png").c_str());
    // Row 30 lies inside the cell, so a difference there shows the sheet honours --aa and --seed.
    EXPECT_NE(std::memcmp(plain.Row(30) + 3 * 8, sheet.Row(30) + 3 * 8, 3 * 64), 0);
    // sheet checks the anti-alias level as render does, before anything is drawn.
    r = RunCli("sheet " + szIn + " -o " + dir.File("x.png") + " --aa 3");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("anti-alias level must be 1, 2 or 4"), std::string::npos) << r.szOut;
}

TEST(Cli, BatchRendersAFolderResumesAndRemakesFromItsManifest) {
    CTempDir dir;
    const std::string szIn = dir.File("in"), szOut = dir.File("out");
    std::filesystem::create_directories(szIn + "/sub");
    CDADC pic(SIZE{48, 36});
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x) {
            std::uint8_t* p = pic.Row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 5), p[1] = static_cast<std::uint8_t>(y * 7);
            p[2] = static_cast<std::uint8_t>(200 - x * 2);
        }
    // Three good pictures in three formats, one of them in a subfolder, for the recursive run.
    for (const char* psz : {"/a.png", "/b.jpg", "/sub/c.bmp"})
        ASSERT_TRUE(pic.WriteImageFile((szIn + psz).c_str()));
    // The broken PNG counts as one of the 4 pictures and fails; the .txt file is not an image name
    // and is not counted at all.
    std::ofstream(szIn + "/bad.png") << "not a picture";
    std::ofstream(szIn + "/notes.txt") << "not an image name";

    // -r takes in sub/, and --jobs 2 renders two pictures at a time.
    const std::string szBatch = "batch " + szIn + " -o " + szOut + " -r --effect sepia --jobs 2";
    CRun r = RunCli(szBatch);
    EXPECT_EQ(r.iExit, 1) << r.szOut;
    EXPECT_NE(r.szOut.find("1 of 4 pictures could not be made"), std::string::npos) << r.szOut;
    EXPECT_NE(r.szOut.find("bad.png"), std::string::npos) << r.szOut;
    std::vector<std::string> vMade;
    for (const auto& e : std::filesystem::recursive_directory_iterator(szOut))
        if (e.is_regular_file())
            vMade.push_back(std::filesystem::relative(e.path(), szOut).string());
    std::sort(vMade.begin(), vMade.end());
    // Every output is a PNG, whatever the input format, under the same relative path, next to the
    // manifest.
    EXPECT_EQ(vMade, (std::vector<std::string>{"a.png", "b.png", "sub/c.png", "zarfex-batch.txt"}));

    // Every manifest line is a command that remakes its picture.
    const std::string szManifest = ReadWholeFile(szOut + "/zarfex-batch.txt");
    // Blank lines and lines starting with # are skipped; each other line begins with the output's
    // relative name up to the first tab.
    std::istringstream lines(szManifest);
    std::string szLine;
    int nLines = 0;
    while (std::getline(lines, szLine)) {
        if (szLine.empty() || szLine[0] == '#') continue;
        ++nLines;
        const std::string szFile = szOut + "/" + szLine.substr(0, szLine.find('\t'));
        // The tab-separated fields after the name carry the effect, two numbers and then the
        // command that remakes the picture.
        EXPECT_NE(szLine.find("\tSepia\t0\t1\tzarfex-cli 'render' "), std::string::npos) << szLine;
        const std::string szBefore = ReadWholeFile(szFile);
        // Everything from "zarfex-cli " on is the command; its 11 characters are dropped, and the
        // rest is run through RunCli.
        r = RunCli(szLine.substr(szLine.find("zarfex-cli ") + 11));
        EXPECT_EQ(r.iExit, 0) << r.szOut;
        EXPECT_EQ(ReadWholeFile(szFile), szBefore) << szLine;
    }
    // Three lines: the failed bad.png has no entry.
    EXPECT_EQ(nLines, 3);

    // A second run keeps what exists.
    std::filesystem::last_write_time(
        szOut + "/a.png", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto tBefore = std::filesystem::last_write_time(szOut + "/a.png");
    r = RunCli(szBatch);
    EXPECT_EQ(r.iExit, 1) << r.szOut;
    // Existing outputs are kept, so only bad.png is tried again; it still fails, and the exit
    // stays 1.
    EXPECT_NE(r.szOut.find("3 of 4 pictures exist and are kept"), std::string::npos) << r.szOut;
    EXPECT_EQ(std::filesystem::last_write_time(szOut + "/a.png"), tBefore);

    // The wizard's pick depends on the seed and each picture's name only.
    for (const char* psz : {"/w1", "/w2"}) {
        // Two runs into separate folders with the same seed; without -r, sub/ is left out, as the
        // check below confirms.
        r = RunCli("batch " + szIn + " -o " + dir.File(psz) + " --wizard --seed 7 --format bmp");
        EXPECT_EQ(r.iExit, 1) << r.szOut; // bad.png again
    }
    for (const char* psz : {"/a.bmp", "/b.bmp"})
        EXPECT_EQ(ReadWholeFile(dir.File("w1") + psz), ReadWholeFile(dir.File("w2") + psz)) << psz;
    EXPECT_FALSE(std::filesystem::exists(dir.File("w1") + "/sub"));

    struct {
        const char* pszArgs;
        int iExit;
        const char* pszSays;
    } const aBad[] = {
        {" -o x --effect Sepia --wizard", 2, "Usage: zarfex-cli batch"},
        {" -o x --effect Nope", 1, "unknown effect 'Nope'"},
        {" -o x --effect Sepia --format gif", 1, "the format must be"},
        {" -o x --effect Sepia --jobs 0", 1, "number of jobs"},
    };
    for (const auto& c : aBad) {
        r = RunCli("batch " + szIn + c.pszArgs);
        EXPECT_EQ(r.iExit, c.iExit) << c.pszArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << c.pszArgs << "\n" << r.szOut;
    }
}

namespace {

// Starts zarfex-cli with the arguments, sends SIGINT after the delay and
// returns the exit status (-1 when it did not exit normally).
int RunAndInterrupt(const std::vector<std::string>& vArgs, int iDelayMs) {
    // execv wants mutable char pointers, so the program path and the arguments are copied into
    // strings that stay alive until exec, and the list ends with nullptr.
    std::vector<char*> vArgv;
    std::string szCli = ZARFEX_CLI;
    vArgv.push_back(szCli.data());
    std::vector<std::string> vCopy = vArgs;
    for (std::string& s : vCopy)
        vArgv.push_back(s.data());
    vArgv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, stderr is sent to /dev/null so the interrupted program's messages stay out
        // of the test log.
        const int fdNull = ::open("/dev/null", O_WRONLY);
        ::dup2(fdNull, STDERR_FILENO);
        ::execv(vArgv[0], vArgv.data());
        ::_exit(127);
    }
    // The delay must be long enough for the child to be busy rendering when SIGINT arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(iDelayMs));
    ::kill(pid, SIGINT);
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    // A program that catches SIGINT and exits on its own returns a status; 130 is the usual 128 +
    // 2 for SIGINT, and death by the signal itself gives -1.
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

} // namespace

TEST(Cli, CtrlCStopsAndLeavesNothingBehind) {
    CTempDir dir;
    // The sample renders in a blink; four times its size takes seconds.
    const std::string szBig = dir.File("big.bmp");
    {
        const CDADC sample(SAMPLE.c_str());
        // Four times the sample's size, 2048 × 2048, so the renders below are still running after
        // 300 ms.
        ASSERT_TRUE(CreateScaledDADC(4.0, &sample)->WriteImageFile(szBig.c_str()));
    }
    const std::string szOut = dir.File("p.png");
    // Pointilism at anti-alias level 4 is stopped mid-render; exit 130 and no output file.
    EXPECT_EQ(RunAndInterrupt({"render", szBig, szOut, "-e", "Pointilism", "--aa", "4"}, 300), 130);
    EXPECT_FALSE(std::filesystem::exists(szOut));
    // A sheet stops after the current thumbnail and is not written.
    const std::string szSheet = dir.File("sheet.png");
    // A 1024-pixel tile keeps the thumbnail render busy past the interrupt.
    EXPECT_EQ(RunAndInterrupt({"sheet", szBig, "-o", szSheet, "--tile", "1024"}, 300), 130);
    EXPECT_FALSE(std::filesystem::exists(szSheet));
    // Nothing temporary is left either.
    std::filesystem::remove(szBig);
    // With the big input removed, the folder must be empty: neither command left a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(Cli, VectorFileIsWrittenOnlyWithTheResultAndKeptWithoutForce) {
    CTempDir dir;
    const std::string szVector = dir.File("m.eps");
    std::ofstream(szVector) << "precious";
    // An existing vector file stops the render before anything is written, so the picture is not
    // made either.
    CRun r = RunCli("render " + SAMPLE + " " + dir.File("m.png") + " -e Mosaic -v " + szVector);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("m.eps exists"), std::string::npos) << r.szOut;
    EXPECT_EQ(ReadWholeFile(szVector), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir.File("m.png")));
    r = RunCli("render " + SAMPLE + " " + dir.File("m.png") + " -e Mosaic -f -v " + szVector);
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    // rfind with position 0 is a prefix test: the vector file starts with a PostScript header.
    EXPECT_EQ(ReadWholeFile(szVector).rfind("%!PS-Adobe", 0), 0u);
    r = RunCli("render " + SAMPLE + " " + dir.File("n.png") + " -e Mosaic -v " + dir.File("n.pdf"));
    EXPECT_EQ(r.iExit, 1);
    // Only .ps, .eps and .svg name a vector file; .pdf is refused.
    EXPECT_NE(r.szOut.find("must end in .ps, .eps or .svg"), std::string::npos) << r.szOut;
    std::filesystem::remove(szVector);
    std::filesystem::remove(dir.File("m.png"));
    // Only the two removed files were there, so an empty folder means the vector writing left
    // nothing temporary.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "no temporary file is left";
}

namespace {

// Document runs write zarfex-run.txt, not batch's zarfex-batch.txt; comment lines and blank lines
// are left out.
std::vector<std::string> ManifestLines(const std::string& szDir) {
    std::vector<std::string> v;
    std::ifstream in(szDir + "/zarfex-run.txt");
    for (std::string s; std::getline(in, s);)
        if (!s.empty() && s[0] != '#') v.push_back(s);
    return v;
}

// Returns the i-th tab-separated field; each skipped field moves b past the next tab, and the last
// field runs to the end of the line.
std::string Field(const std::string& szLine, int i) {
    std::size_t b = 0;
    for (int k = 0; k < i; ++k)
        b = szLine.find('\t', b) + 1;
    return szLine.substr(b, szLine.find('\t', b) - b);
}

} // namespace

TEST(Cli, WizardRunsRepeatAndTheirManifestRemakesEveryPicture) {
    CTempDir dir;
    const std::string a = dir.File("a"), b = dir.File("b");
    // 28 pictures: the run goes on past one document's sequence.
    const CRun r1 = RunCli("wizard " + SAMPLE + " -n 28 -o " + a + " --seed 9 --aa 1");
    ASSERT_EQ(r1.iExit, 0) << r1.szOut;
    EXPECT_EQ(r1.szOut.find("Zarfex 13.00"), std::string::npos) << r1.szOut;
    ASSERT_EQ(RunCli("wizard " + SAMPLE + " -n 28 -o " + b + " --seed 9 --aa 1").iExit, 0);
    const std::vector<std::string> lines = ManifestLines(a);
    ASSERT_EQ(lines.size(), 28u);
    std::vector<std::string> effects;
    for (const std::string& line : lines) {
        const std::string szPng = Field(line, 0);
        effects.push_back(Field(line, 1));
        EXPECT_EQ(ReadWholeFile(a + "/" + szPng), ReadWholeFile(b + "/" + szPng)) << szPng;
    }
    // The least-used effects first: the effects a new document shows first
    // (eight of them are built) come once each before any comes again.
    const std::set<std::string> firstRound(effects.begin(), effects.begin() + 8);
    EXPECT_EQ(firstRound.size(), 8u);
    // Each line's command makes its picture again.
    for (int i : {0, 13, 27}) {
        // Field 4 is the command; the "zarfex-cli " prefix is dropped before running it.
        std::string szCommand = Field(lines[static_cast<size_t>(i)], 4);
        szCommand.replace(0, std::strlen("zarfex-cli "), "");
        const std::string szPng = a + "/" + Field(lines[static_cast<size_t>(i)], 0);
        const std::string szCopy = dir.File("copy.png");
        // The original picture is copied aside, because the command writes it again in the same
        // place.
        std::filesystem::copy_file(szPng, szCopy,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(RunCli(szCommand).iExit, 0) << szCommand;
        EXPECT_TRUE(SamePixels(szPng, szCopy)) << szCommand;
    }
    // Another seed, other pictures; an existing picture is kept without --force.
    ASSERT_EQ(RunCli("wizard " + SAMPLE + " -n 2 -o " + b + " --seed 10 --aa 1 --force").iExit, 0);
    const std::vector<std::string> again = ManifestLines(b);
    ASSERT_EQ(again.size(), 2u);
    // Seeds 9 and 10 must give different first pictures.
    EXPECT_NE(ReadWholeFile(a + "/" + Field(lines[0], 0)),
              ReadWholeFile(b + "/" + Field(again[0], 0)));
    // Without --force, the existing picture in b is kept, and the run fails.
    EXPECT_NE(RunCli("wizard " + SAMPLE + " -n 1 -o " + b + " --seed 10 --aa 1").iExit, 0);
}

// Same command, same picture, whatever the process rendered before: every
// line of a wizard run's manifest, Relief Maps with numbered contours among
// them, remakes its picture byte for byte in a fresh process.
TEST(Cli, EveryManifestLineRemakesItsPictureInAFreshProcess) {
    CTempDir dir;
    const std::string a = dir.File("a");
    ASSERT_EQ(RunCli("wizard " + SAMPLE + " -n 12 -o " + a + " --seed 2 --aa 1").iExit, 0);
    const std::vector<std::string> lines = ManifestLines(a);
    ASSERT_EQ(lines.size(), 12u);
    int nNumbered = 0;
    for (const std::string& line : lines) {
        const std::string szPng = a + "/" + Field(line, 0);
        // The preset sits next to the picture under the same stem: the 4 characters of ".png" are
        // replaced by ".zrf".
        std::string szPreset = szPng.substr(0, szPng.size() - 4) + ".zrf";
        // Presets with m_bNumbered=1 are counted, so the run is shown to hold numbered contours.
        if (ReadWholeFile(szPreset).find("m_bNumbered=1") != std::string::npos) ++nNumbered;
        const std::string szFirst = ReadWholeFile(szPng);
        std::string szCommand = Field(line, 4);
        szCommand.replace(0, std::strlen("zarfex-cli "), "");
        ASSERT_EQ(RunCli(szCommand).iExit, 0) << szCommand;
        // A fresh process running the line's command must write exactly the same bytes.
        EXPECT_EQ(ReadWholeFile(szPng), szFirst) << szCommand;
    }
    EXPECT_GE(nNumbered, 1); // the run holds what it is meant to check
}

TEST(Cli, VariationsKeepTheThemeAndReplayPlaysKeys) {
    CTempDir dir;
    const std::string szPreset = dir.File("theme.zrf");
    ASSERT_EQ(RunCli("preset -e Warhol -o " + szPreset).iExit, 0);
    const std::string v = dir.File("v");
    const CRun r =
        RunCli("variations " + SAMPLE + " -p " + szPreset + " -n 3 -o " + v + " --seed 4 --aa 1");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    const std::vector<std::string> lines = ManifestLines(v);
    ASSERT_EQ(lines.size(), 3u);
    std::set<std::string> seeds;
    for (const std::string& line : lines) {
        // Field 1 is the effect, which must stay Warhol, and field 2 is each picture's seed, and
        // the three seeds must differ.
        EXPECT_EQ(Field(line, 1), "Warhol");
        seeds.insert(Field(line, 2));
    }
    EXPECT_EQ(seeds.size(), 3u);

    const std::string p = dir.File("p");
    // The script is a list of key names played in order; save= writes the current picture under
    // that name in the output folder.
    const CRun replay = RunCli("replay " + SAMPLE + " --aa 1 --seed 2 -o " + p +
                               " --script 'F7 F7 Left Right F7 Esc yes Del save=one.png'");
    ASSERT_EQ(replay.iExit, 0) << replay.szOut;
    EXPECT_NE(replay.szOut.find("Left: astronaut, ("), std::string::npos) << replay.szOut;
    EXPECT_NE(replay.szOut.find("#1 of 1"), std::string::npos) << replay.szOut;
    EXPECT_TRUE(std::filesystem::exists(p + "/one.png"));
    int nPictures = 0;
    for (const auto& e : std::filesystem::directory_iterator(p))
        nPictures += e.path().filename().string().rfind("01-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(nPictures, 1);
    EXPECT_FALSE(std::filesystem::exists(p + "/02-"));
}

TEST(Cli, DocumentCommandsRefuseBadArguments) {
    CTempDir dir;
    const struct {
        std::string szArgs;
        const char* pszSays;
    } aCases[] = {
        {"wizard " + SAMPLE + " -n 0 -o " + dir.File("x"), "count"},
        {"wizard " + SAMPLE + " -n 2", "Usage"},
        {"wizard " + dir.File("none.png") + " -n 1 -o " + dir.File("x"), "cannot read"},
        {"wizard " + SAMPLE + " -n 1 -o /proc/zarfex", "cannot write into the folder"},
        {"variations " + SAMPLE + " -n 1 -o " + dir.File("x"), "Usage"},
        {"variations " + SAMPLE + " -p " + dir.File("none.zrf") + " -n 1 -o " + dir.File("x"),
         "cannot read preset"},
        {"replay " + SAMPLE + " -o " + dir.File("x") + " --script 'F7 Hop'", "unknown word"},
        {"replay " + SAMPLE + " -o " + dir.File("x") + " --script 'save=../up.png'", "save="},
    };
    // Each bad argument must end with a non-zero exit and a message containing the given word.
    for (const auto& c : aCases) {
        const CRun r = RunCli(c.szArgs);
        EXPECT_NE(r.iExit, 0) << c.szArgs;
        EXPECT_NE(r.szOut.find(c.pszSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
    }
    // A damaged image is a message, not a crash.
    const std::string szBad = dir.File("bad.png");
    std::ofstream(szBad) << "not a picture";
    // A file that cannot be decoded gives exit 1 with a message rather than a crash.
    const CRun r = RunCli("wizard " + szBad + " -n 1 -o " + dir.File("y"));
    EXPECT_EQ(r.iExit, 1) << r.szOut;
}

TEST(Cli, CtrlCDuringAWizardRunKeepsOnlyFinishedPictures) {
    CTempDir dir;
    const std::string szBig = dir.File("big.bmp");
    {
        const CDADC sample(SAMPLE.c_str());
        ASSERT_TRUE(CreateScaledDADC(4.0, &sample)->WriteImageFile(szBig.c_str()));
    }
    const std::string szOut = dir.File("w");
    // 2500 ms lets some of the 50 pictures finish before the interrupt; the exit must be 130.
    EXPECT_EQ(RunAndInterrupt({"wizard", szBig, "-n", "50", "-o", szOut, "--aa", "1"}, 2500), 130);
    // Every picture there is whole and listed; nothing temporary is left.
    const std::vector<std::string> lines = ManifestLines(szOut);
    std::size_t nFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(szOut)) {
        const std::string szName = e.path().filename().string();
        if (szName == "zarfex-run.txt") continue;
        ++nFiles;
        // No file left may carry a temporary name.
        EXPECT_FALSE(IsAtomicTempName(szName)) << szName;
    }
    // Each manifest line stands for two files, the picture and its preset, so the count shows
    // nothing unlisted was kept.
    EXPECT_EQ(nFiles, 2 * lines.size());
    // Fewer than 50 lines proves the interrupt really cut the run short.
    EXPECT_LT(lines.size(), 50u);
}

// Input a hostile user might give: each is refused at once with a message that
// says why, or taken with a warning, and nothing half-made is left behind.
TEST(Cli, BadInputIsRefusedOrTakenWithAWarning) {
    CTempDir dir;
    const std::string szIn = dir.File("in.png");
    ASSERT_EQ(RunCli("convert " + SAMPLE + " " + szIn).iExit, 0);
    ASSERT_EQ(RunCli("convert " + SAMPLE + " " + dir.File("in.jpg")).iExit, 0);
    ASSERT_EQ(RunCli("preset -e Sepia -o " + dir.File("good.zrf")).iExit, 0);
    const std::string szPreset = ReadWholeFile(dir.File("good.zrf"));
    std::ofstream(dir.File("empty.zrf"));
    std::ofstream(dir.File("utf16.zrf"), std::ios::binary)
        << std::string("\xFF\xFEN\0a\0m\0e\0=\0S\0\n\0", 16);
    // Three NUL bytes and a newline come before a good preset, so the file as a whole fails to
    // load.
    std::ofstream(dir.File("nul.zrf"), std::ios::binary) << std::string("\0\0\0\n", 4) << szPreset;
    std::string szKeys = szPreset;
    // A misspelt key makes the load warn but still render, which is the exit-0 case below.
    szKeys.replace(szKeys.find("Seed="), 5, "Sead=");
    std::ofstream(dir.File("keys.zrf"), std::ios::binary) << szKeys;
    // A folder and two FIFOs have preset and image names but are not regular files; opening a FIFO
    // for reading could block, and the timeout below guards against that.
    std::filesystem::create_directory(dir.File("folder.zrf"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.zrf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo.png").c_str(), 0600), 0);
    // Cut short: the decoders pad the rest and know it.
    const std::string szPng = ReadWholeFile(szIn), szJpg = ReadWholeFile(dir.File("in.jpg"));
    // Half of each encoded file, so the decoder runs out of data partway through.
    std::ofstream(dir.File("cut.png"), std::ios::binary) << szPng.substr(0, szPng.size() / 2);
    std::ofstream(dir.File("cut.jpg"), std::ios::binary) << szJpg.substr(0, szJpg.size() / 2);
    const std::string szRender = "render " + szIn + " " + dir.File("out.png") + " ";
    // 251 'n's plus ".png" make 255 bytes, still an accepted file name.
    const std::string szLong = dir.File(std::string(251, 'n') + ".png"); // 255 bytes: allowed

    struct {
        std::string szArgs;
        int iExit;
        std::string szSays;
    } aCases[] = {
        {szRender + "-p " + dir.File("empty.zrf"), 1, "CreateDefaultFilter() failed"},
        {szRender + "-p " + dir.File("utf16.zrf"), 1, "CreateDefaultFilter() failed"},
        {szRender + "-p " + dir.File("nul.zrf"), 1, "CreateDefaultFilter() failed"},
        {szRender + "-p " + dir.File("folder.zrf"), 1, "folder.zrf: not a regular file"},
        {szRender + "-p " + dir.File("fifo.zrf"), 1, "fifo.zrf: not a regular file"},
        {szRender + "-p /dev/zero", 1, "/dev/zero: not a regular file"},
        {"variations " + szIn + " -p " + dir.File("empty.zrf") + " -n 1 -o " + dir.File("v"), 1,
         "CreateDefaultFilter() failed"},
        {szRender + "-p " + dir.File("keys.zrf"), 0,
         "warning: " + dir.File("keys.zrf") + ": Error reading preset. Expected Seed but got Sead"},
        {"info " + dir.File("fifo.png"), 1, "not a regular file"},
        {"convert " + dir.File("fifo.png") + " " + dir.File("out.png"), 1, "not a regular file"},
        {"convert " + dir.File("cut.png") + " " + dir.File("out.png"), 0,
         "warning: " + dir.File("cut.png") + ": file is incomplete"},
        {"render " + dir.File("cut.jpg") + " " + dir.File("out.png") + " -e Sepia", 0,
         "file is incomplete"},
        {"render " + szIn + " " + dir.File("no/out.png") + " -e Sepia", 1,
         "the folder " + dir.File("no") + " does not exist"},
        {szRender + "-e Mosaic --vector " + dir.File("no/v.ps"), 1,
         "the folder " + dir.File("no") + " does not exist"},
        {"convert " + szIn + " " + szLong, 0, ""},
    };
    for (const auto& c : aCases) {
        // A command that blocks on a pipe ends here instead of hanging the test.
        const CRun r = RunCli(c.szArgs, "timeout 60 ");
        EXPECT_EQ(r.iExit, c.iExit) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.szSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
        // Only failing cases must leave no out.png; the file is removed after each case so the
        // next one starts clean.
        if (c.iExit != 0) EXPECT_FALSE(PathExists(dir.File("out.png"))) << c.szArgs;
        std::filesystem::remove(dir.File("out.png"));
    }
    EXPECT_TRUE(PathExists(szLong));
}

// A picture whose file is small but whose surfaces would not fit is refused
// before it is decoded, naming its size and what it needs, by every command
// that opens one.
TEST(Cli, RendersThatWouldNotFitInMemoryAreRefusedUpFront) {
    CTempDir dir;
    const std::string szBig = dir.File("big.png"), szOut = dir.File("out.png");
    // A 4000 × 3000 picture that compresses to a small file but whose surfaces need far more
    // memory.
    ASSERT_EQ(RunCli("background " + szBig + " --size 4000x3000").iExit, 0);
    // An address-space limit stands in for a machine with little memory: the
    // program itself takes about 45 MB of it, a plain read of the picture
    // about 70.
    struct {
        std::string szArgs, szLimit, szSays;
    } const cases[] = {
        {"render " + szBig + " " + szOut + " -e Sepia --aa 4", "400000",
         "a picture of 4000 x 3000 pixels at anti-alias level 4 needs about "},
        {"convert " + szBig + " " + szOut, "80000", "a picture of 4000 x 3000 pixels needs about "},
        {"field " + szBig + " " + szOut, "80000",
         "a picture of 4000 x 3000 pixels at anti-alias level 1 needs about "},
    };
    for (const auto& c : cases) {
        // ulimit -v counts kibibytes, so 80000 is about 78 MiB and 400000 about 390 MiB, tighter
        // than what each command would need.
        CRun r = RunCli(c.szArgs, "ulimit -v " + c.szLimit + "; ");
        EXPECT_EQ(r.iExit, 1) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(c.szSays), std::string::npos) << c.szArgs << "\n" << r.szOut;
        EXPECT_NE(r.szOut.find(" MB of memory, and only "), std::string::npos) << r.szOut;
        EXPECT_EQ(r.szOut.find("Windows"), std::string::npos) << r.szOut;
        // The refusal must come from the memory estimate, not from a read that ran out of memory.
        EXPECT_EQ(r.szOut.find("cannot read"), std::string::npos) << r.szOut;
        EXPECT_FALSE(PathExists(szOut)) << c.szArgs;
    }
}

// What a writer killed with kill -9 left beside its output (a picture and a
// preset half-written) is removed by the next command writing to that folder.
TEST(Cli, TheNextRunRemovesWhatAKilledRunLeft) {
    CTempDir dir;
    // The child exits at once, and after waitpid its process number belongs to no running process,
    // so temporary names built on it look left by a dead writer.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0); // a process number nobody has now
    const std::string szDead = std::to_string(pid);
    // The names follow the temporary pattern: a dot, the output name, the process number, a
    // counter and "zarfex-tmp", with the image extension for a picture.
    const std::vector<std::string> vLeft = {".out.png." + szDead + ".3.zarfex-tmp.png",
                                            ".p.zrf." + szDead + ".0.zarfex-tmp"};
    for (const std::string& s : vLeft)
        std::ofstream(dir.File(s)) << "half a file";
    // A dot file that does not match the pattern must survive the clean-up.
    std::ofstream(dir.File(".keep.png.part")) << "not ours";
    // Any command writing into the folder cleans it, here a preset command.
    ASSERT_EQ(RunCli("preset -e Sepia -o " + dir.File("new.zrf")).iExit, 0);
    for (const std::string& s : vLeft)
        EXPECT_FALSE(PathExists(dir.File(s))) << s;
    EXPECT_TRUE(PathExists(dir.File(".keep.png.part")));

    // The document commands' own temporary folder, left by a killed wizard.
    const std::string szTmp = dir.File("tmp"),
                      szRunLeft = szTmp + "/zarfex-cli." + szDead + ".Ab12Cd";
    std::filesystem::create_directories(szRunLeft);
    std::ofstream(szRunLeft + "/cache.TMP") << "pixels";
    std::filesystem::create_directories(szTmp + "/zarfex-cli.notours");
    // TMPDIR puts the wizard's temporary folder into szTmp, where the left one is.
    const CRun r = RunCli("wizard " + SAMPLE + " -n 1 --aa 1 --seed 3 -o " + dir.File("w"),
                          "TMPDIR=" + szTmp + " ");
    EXPECT_EQ(r.iExit, 0) << r.szOut;
    EXPECT_FALSE(PathExists(szRunLeft));
    EXPECT_TRUE(PathExists(szTmp + "/zarfex-cli.notours"));
}

TEST(Cli, VariationsKeepLockedSettingsAndRefuseUnknownLocks) {
    CTempDir dir;
    const std::string szPreset = dir.File("theme.zrf");
    ASSERT_EQ(RunCli("preset -e 'Rough Sketch' --set m_iDir0=7 -o " + szPreset).iExit, 0);
    const std::string v = dir.File("v");
    // Locks are matched regardless of case: m_idir0 names a parameter, and mix names a group
    // written as MIX.
    const CRun r = RunCli("variations " + SAMPLE + " -p " + szPreset + " -n 4 -o " + v +
                          " --seed 4 --aa 1 --lock m_idir0 -l mix");
    ASSERT_EQ(r.iExit, 0) << r.szOut;
    std::set<std::string> dirs1;
    for (int n = 1; n <= 4; ++n) {
        // Variation presets are named with a four-digit index and the effect name, its space
        // replaced by an underscore.
        const std::string szText =
            ReadWholeFile(v + "/000" + std::to_string(n) + "-Rough_Sketch.zrf");
        EXPECT_NE(szText.find("\nm_iDir0=7\n"), std::string::npos) << szText;
        EXPECT_NE(szText.find("MIX_Geom=0\n"), std::string::npos) << szText;
        EXPECT_TRUE(szText.ends_with("Lock=m_iDir0\nLock=MIX\n")) << szText;
        // The line of the unlocked m_iDir1 is collected to show that unlocked settings do vary.
        const std::size_t i = szText.find("\nm_iDir1=");
        dirs1.insert(szText.substr(i, szText.find('\n', i + 1) - i));
    }
    // More than one distinct m_iDir1 shows the variations differ outside the locked settings.
    EXPECT_GT(dirs1.size(), 1u);

    const CRun bad = RunCli("variations " + SAMPLE + " -p " + szPreset + " -n 1 -o " + v +
                            " --lock m_iDir0,bogus");
    EXPECT_NE(bad.iExit, 0);
    // An unknown lock name is refused with a list of what the effect can lock.
    EXPECT_NE(bad.szOut.find("Rough Sketch has nothing named 'bogus'. It can lock:"),
              std::string::npos)
        << bad.szOut;
    // The wizard does not take --lock.
    EXPECT_NE(RunCli("wizard " + SAMPLE + " -n 1 -o " + v + " --lock MIX").iExit, 0);

    // The colour selection's keys reach a render too.
    const std::string szOut = dir.File("hue.png");
    // The colour keys HSV_Hue and HSV_Sat are matched regardless of case, like other --set keys.
    CRun hue =
        RunCli("render " + SAMPLE + " " + szOut + " -e Sepia --set HSV_Hue=120 --set hsv_sat=0.5");
    EXPECT_EQ(hue.iExit, 0) << hue.szOut;
    // -f is needed because hue.png exists from the render above; 2 is outside the 0..1 range of
    // saturation.
    hue = RunCli("render " + SAMPLE + " " + szOut + " -f -e Sepia --set HSV_Sat=2");
    EXPECT_NE(hue.szOut.find("HSV_Sat must be within 0..1"), std::string::npos) << hue.szOut;
}
