// Presets: the reading rules of the line format and whole preset files.
#include "engine/Preset.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A read-only stream over a text, for the value readers.
struct CTextFile {
    // szText is declared before p, and members are built in declaration order, so the string's
    // buffer already exists when fmemopen opens a read-only stream over it; the destructor closes
    // that stream.
    std::string szText;
    std::FILE* p;
    explicit CTextFile(std::string s)
        : szText(std::move(s)), p(::fmemopen(szText.data(), szText.size(), "r")) {}
    ~CTextFile() { std::fclose(p); }
};

// Same arrangement as the specification tests: effects installed once for the suite, and a sink
// per test whose TakeTexts returns and clears the logged texts.
class Presets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
    CScopedSink m_Sink;
};

// The effect's default preset with some lines replaced: KEY=VALUE for each pair.
std::string PresetWith(const char* pszEffect,
                       const std::vector<std::pair<std::string, std::string>>& vLines,
                       const CTempDir& dir) {
    // Saves the effect's default preset with seed 5 and rewrites it line by line: with the pair
    // (m_iNumInsects, -1), a line starting "m_iNumInsects=" becomes "m_iNumInsects=-1". Other
    // lines are kept, and each gets its newline back.
    CFilSpec spec;
    spec.SetFilter(GetFilterTypeFromName(pszEffect), true);
    spec.m_uSeed = 5;
    // Every call writes the same file name in the folder, so each case replaces the file of the
    // one before.
    const std::string szFile = dir.File("hostile.zrf");
    if (!spec.SavePreset(szFile.c_str())) return {};
    std::istringstream in(ReadWholeFile(szFile));
    std::string szText, szLine;
    while (std::getline(in, szLine)) {
        // rfind starting at position 0 can only match there, so this is a prefix test; adding "="
        // keeps a key from matching a longer key that starts with it.
        for (const auto& [szKey, szValue] : vLines)
            if (szLine.rfind(szKey + "=", 0) == 0) szLine = szKey + "=" + szValue;
        szText += szLine + "\n";
    }
    // Binary and truncating, so the file holds exactly the rewritten text.
    std::ofstream(szFile, std::ios::binary | std::ios::trunc) << szText;
    return szFile;
}

// Renders a preset on a w x h gradient at anti-alias level 1; true when the
// effect and the mix both finished.
bool RenderPreset(const std::string& szFile, int w, int h) {
    CFilSpec spec;
    // A preset that cannot be restored counts as a failed render.
    if (!spec.RestorePreset(szFile.c_str())) return false;
    CDADC original(SIZE{w, h});
    // * binds tighter than &, so each channel is the low byte of its product: at (50, 30) the
    // pixel is RGB(300 & 255, 270 & 255, 1500 & 255) = RGB(44, 14, 220).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            original.GetDC()->SetPixel(x, y, RGB(x * 6 & 255, y * 9 & 255, (x * y) & 255));
    // All three bitmaps share one size, which is anti-alias level 1.
    CDADC output(SIZE{w, h}), result(SIZE{w, h});
    CRenderContext progress;
    spec.SetProgress(&progress);
    // && stops at the first failing step, so Apply does not run after a refused SetDCs, nor
    // MixResult after a failed Apply.
    const bool bOk =
        spec.SetDCs(&result, &output, &original, nullptr) && spec.Apply() && spec.MixResult();
    // progress is declared after spec and so is destroyed first; the pointer to it is cleared
    // before that.
    spec.SetProgress(nullptr);
    return bOk;
}

} // namespace

TEST_F(Presets, ValueReadersFollowTheLineRules) {
    // Each case gives the text, the value expected and whether one mismatch message is expected; v
    // starts at 7.0, so a value the reader leaves alone shows as 7.
    struct {
        const char* pszWhat;
        std::string szText;
        double dExpected;
        bool bMismatch;
    } aReals[] = {
        {"written form", "HSV_Hue=         12.500000000000\n", 12.5, false},
        {"key in lower case", "hsv_hue=0.25\n", 0.25, false},
        {"an extra letter: the value starts at the equals sign", "HSV_Huex=0.5\n", 0.0, false},
        {"another key leaves the value", "HSV_Sat=0.5\n", 7.0, true},
        {"a carriage return is taken off", "HSV_Hue=3.5\r\n", 3.5, false},
        {"nothing after the key", "HSV_Hue", 0.0, false},
        {"end of file", "", 7.0, true},
    };
    for (const auto& c : aReals) {
        CTextFile f(c.szText);
        double v = 7.0;
        // Each call here reads: on a mismatch the value stays and one message is logged, while a
        // key with nothing after it sets 0 without a message.
        SerializeReal(f.p, "HSV_Hue", v, false);
        EXPECT_EQ(v, c.dExpected) << c.pszWhat;
        EXPECT_EQ(m_Sink.TakeTexts().size(), c.bMismatch ? 1u : 0u) << c.pszWhat;
    }
    // Colours sit at fixed offsets: unpadded values are read wrongly, as written.
    COLORREF col = 0;
    CTextFile f1("m_colFrame=253 240 210\n");
    SerializeColour(f1.p, "m_colFrame", col, false);
    // All three fields are zero-padded to three digits, as the default preset writes them.
    EXPECT_EQ(col, RGB(253, 240, 210));
    CTextFile f2("m_colFrame=25 240 210\n");
    SerializeColour(f2.p, "m_colFrame", col, false);
    EXPECT_NE(col, RGB(25, 240, 210));
    // A short colour list reads zeros past the end of the line.
    COLORREF aList[3] = {1, 1, 1};
    // One padded colour and its comma: entry 1 of the list becomes black, and nothing is logged.
    CTextFile f3("m_Colors=001 002 003,\n");
    SerializeColourList(f3.p, "m_Colors", aList, 3, false);
    EXPECT_EQ(aList[0], RGB(1, 2, 3));
    EXPECT_EQ(aList[1], RGB(0, 0, 0));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

TEST_F(Presets, ExtremeNumbersReadAsTheirKindHoldsThem) {
    // Each text is read both as an int and as an unsigned, each from its own stream.
    struct {
        const char* pszText;
        int iInt;
        unsigned uUInt;
    } aWhole[] = {
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", 2147483647, 2147483648u}, // beyond an int: saturated
        {"-2147483648", -2147483647 - 1, 2147483648u},
        {"-2147483649", -2147483647 - 1, 2147483648u},
        {"-1", -1, 4294967295u}, // unsigned values are written as signed decimals
        {"4294967295", 2147483647, 4294967295u},
        {"99999999999999999999", 2147483647, 4294967295u},
        {"1e308", 1, 1u},
        {"nan", 0, 0u},
        {"-0", 0, 0u},
    };
    // Ints saturate at 2147483647 and -2147483648. Unsigned values wrap as signed decimals do, so
    // -1 is 4294967295, but stop at 2147483648 for -2147483648 and below and at 4294967295 for
    // large positives. Reading stops at the first character that is not a digit, so 1e308 reads 1,
    // and nan, with no digits, reads 0.
    for (const auto& c : aWhole) {
        int i = 7;
        unsigned u = 7;
        CTextFile fi(std::string("k=") + c.pszText + "\n"),
            fu(std::string("k=") + c.pszText + "\n");
        SerializeInt(fi.p, "k", i, false);
        SerializeUInt(fu.p, "k", u, false);
        EXPECT_EQ(i, c.iInt) << c.pszText;
        EXPECT_EQ(u, c.uUInt) << c.pszText;
    }
    struct {
        const char* pszText;
        double d;
    } aReals[] = {{"1e308", 1e308}, {"1e309", HUGE_VAL}, {"-inf", -HUGE_VAL}, {"-0", 0.0}};
    // 1e309 overflows to HUGE_VAL and -inf reads as -HUGE_VAL; -0 compares equal to 0.0, so its
    // sign is not checked.
    for (const auto& c : aReals) {
        double d = 7.0;
        CTextFile f(std::string("k=") + c.pszText + "\n");
        SerializeReal(f.p, "k", d, false);
        EXPECT_EQ(d, c.d) << c.pszText;
    }
    double d = 0.0;
    // NaN is checked on its own, since NaN never compares equal to itself.
    CTextFile fNan("k=nan\n");
    SerializeReal(fNan.p, "k", d, false);
    EXPECT_TRUE(std::isnan(d));
    // None of these readings, however extreme, logs a message.
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

// Values no dialog writes but a file may hold: each effect draws within its
// rows' ranges, so the render ends (a hang here stops the test at its time
// limit) and, under the sanitizers, nothing overflows.
TEST_F(Presets, HostileValuesRenderWithinTheRanges) {
    CTempDir dir;
    struct {
        const char* pszEffect;
        const char* pszKey;
        const char* pszValue;
    } aCases[] = {
        {"Pointilism", "m_iFillDotDen", "2147483647"},
        {"Pointilism", "m_iLineDotDen", "2147483647"},
        {"Pointilism", "m_iLineDotDen", "-2147483648"},
        {"Swarm", "m_iNumInsects", "-1"},
        {"Swarm", "m_iNumInsects", "4294967295"},
        {"Mosaic", "m_TileSide", "1e9"},
        {"Mosaic", "m_BordWide", "1e308"},
        {"Mosaic", "m_BordWide", "-1e308"},
        {"Mosaic", "m_BordWide", "inf"},
        {"Mosaic", "m_BordWide", "nan"},
        {"Sepia", "HSV_Smooth", "2147483647"},
        {"Sepia", "HSV_Hue", "nan"},
        {"Sepia", "MIX_Geom", "2147483647"},
        {"Sepia", "MIX_Sharp", "-2147483648"},
        {"Sepia", "MIX_Margin", "2147483647"},
    };
    // Each case edits one line of the effect's default preset and renders it; the logger's pending
    // text is printed on failure and then reset so one case's message does not carry into the
    // next.
    for (const auto& c : aCases) {
        const std::string szFile = PresetWith(c.pszEffect, {{c.pszKey, c.pszValue}}, dir);
        EXPECT_TRUE(RenderPreset(szFile, 160, 106))
            << c.pszEffect << " " << c.pszKey << "=" << c.pszValue << ": "
            << TheLogger().PendingText();
        TheLogger().Reset();
    }
    // Every built effect with all its numbers at one extreme at a time.
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CHsvSelection hsv;
        auto pFilter = CreateDefaultFilter(row.iType, hsv);
        // Effects the factory cannot make, or that are not built, are skipped: their Apply fails
        // whatever the preset holds.
        if (!pFilter || !pFilter->IsAvailable()) continue;
        // By the rules tested above, an int row given 1e308 reads 1 and one given nan reads 0,
        // while real rows take the value itself.
        for (const char* pszValue : {"2147483647", "-2147483648", "1e308", "-inf", "nan"}) {
            std::vector<std::pair<std::string, std::string>> vLines;
            // The keys come from the default effect's table; rows flagged PARAM_NOT_WRITTEN are
            // left out of the replacement list.
            const CParamTable table = pFilter->Table();
            for (const CParamRow& r : table.Rows())
                if (r.IsNumber() && !(r.uFlags & PARAM_NOT_WRITTEN))
                    vLines.emplace_back(r.pszKey, pszValue);
            const std::string szFile = PresetWith(row.pszName, vLines, dir);
            EXPECT_TRUE(RenderPreset(szFile, 48, 32))
                << row.pszName << " with every number " << pszValue << ": "
                << TheLogger().PendingText();
            TheLogger().Reset();
        }
    }
    // The restores log texts along the way; they are drained here, unchecked.
    m_Sink.TakeTexts();
}

TEST_F(Presets, MismatchMessageAndLongLinesAreSplitNotSkipped) {
    // A line of 2000 characters is read in pieces: each piece is a line.
    std::string szText = "m_x=" + std::string(2000, '7') + "\nm_y=5\n";
    CTextFile f(szText);
    int x = 0, y = 0;
    // The first call reads the first piece of the long line as m_x. The second meets the next
    // piece, which starts with sevens, reports it in place of m_y and leaves y at 0.
    SerializeInt(f.p, "m_x", x, false);
    SerializeInt(f.p, "m_y", y, false);
    const auto texts = m_Sink.TakeTexts();
    // One message only: the first read takes its piece without complaint.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Error reading preset. Expected m_y\nbut got 7777", 0), 0u);
    EXPECT_EQ(y, 0);
}

TEST_F(Presets, SpecificationRoundTripAndDamagedFiles) {
    CTempDir dir;
    CFilSpec spec;
    // Clouds, whose default effect sets smoothing 2 in the selection, as the factory test shows.
    spec.SetFilter(GetFilterTypeFromName("Clouds"), true);
    // 4000000000 is above the int range, so the round trip covers an unsigned seed written as the
    // signed decimal -294967296 and read back.
    spec.m_uSeed = 4000000000u;
    spec.m_Hsv.SetHsv(123.25, 0.5, 0.75);
    spec.m_Mix = {7, 60, 45};
    const std::string szA = dir.File("a.zrf"), szB = dir.File("b.zrf");
    ASSERT_TRUE(spec.SavePreset(szA.c_str()));
    CFilSpec back;
    ASSERT_TRUE(back.RestorePreset(szA.c_str()));
    ASSERT_TRUE(back.SavePreset(szB.c_str()));
    // Saving what was restored gives the same bytes, so one round trip loses or reformats nothing.
    EXPECT_EQ(ReadWholeFile(szA), ReadWholeFile(szB));
    EXPECT_TRUE(back.Filter()->Equals(*spec.Filter()));
    EXPECT_EQ(back.m_uSeed, 4000000000u);
    EXPECT_EQ(back.m_Mix, spec.m_Mix);
    EXPECT_EQ(back.m_Hsv, spec.m_Hsv);
    EXPECT_EQ(back.m_Hsv.Smooth(), 2); // the factory's smoothing, read back, not reset
    EXPECT_TRUE(m_Sink.TakeTexts().empty());

    // A missing Seed line: the mismatch is reported on every later key.
    std::string szText = ReadWholeFile(szA);
    // Erases from "Seed=" through the end of that line: the length is the position of its newline
    // plus one, minus the start.
    szText.erase(szText.find("Seed="),
                 szText.find('\n', szText.find("Seed=")) + 1 - szText.find("Seed="));
    std::ofstream(dir.File("noseed.zrf")) << szText;
    CFilSpec damaged;
    // The reader does not resynchronise: with Seed gone, each key reads the line meant for the
    // next one, so at least three keys report, Seed first with HSV_Invert=0. RestorePreset still
    // returns true.
    ASSERT_TRUE(damaged.RestorePreset(dir.File("noseed.zrf").c_str()));
    const auto texts = m_Sink.TakeTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Error reading preset. Expected Seed\nbut got HSV_Invert=0");

    // Junk, a name of 64 characters, a file that does not exist.
    std::ofstream(dir.File("junk.zrf"), std::ios::binary) << std::string("\x01\xff\x00zz\n\n", 7);
    CFilSpec junk;
    // Junk is restored without failing; its messages are drained unchecked.
    EXPECT_TRUE(junk.RestorePreset(dir.File("junk.zrf").c_str()));
    m_Sink.TakeTexts();
    std::ofstream(dir.File("long.zrf")) << "Name=" << std::string(64, 'A') << "\n";
    CFilSpec longName;
    longName.SetFilter(84, true);
    // A name of 64 characters makes RestorePreset fail and keeps the effect set before it.
    EXPECT_FALSE(longName.RestorePreset(dir.File("long.zrf").c_str()));
    EXPECT_EQ(longName.GetFilterName(), std::string("Sepia")); // the effect stays
    m_Sink.TakeTexts();
    CFilSpec missing;
    // A missing file returns true, logs "Can't load filter from" with the path and leaves the
    // specification on Sepia, although it started empty with type 110.
    EXPECT_TRUE(missing.RestorePreset(dir.File("absent.zrf").c_str()));
    EXPECT_EQ(missing.GetFilterName(), std::string("Sepia"));
    EXPECT_EQ(m_Sink.TakeTexts().front(), "Can't load filter from\n" + dir.File("absent.zrf"));
    // A folder is not read as an empty preset (nor a pipe waited on): as a
    // file that cannot be opened.
    CFilSpec folder;
    EXPECT_TRUE(folder.RestorePreset(dir.Path().c_str()));
    EXPECT_EQ(folder.GetFilterName(), std::string("Sepia"));
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{"Can't load filter from\n" + dir.Path()});

    // The name alone, read by the same rules and without a word.
    std::string szName = "x";
    // A folder and a missing file give false here, where RestorePreset gave true; junk gives true
    // with an empty name, and none of these calls logs.
    EXPECT_TRUE(ReadPresetName(szA.c_str(), szName));
    EXPECT_EQ(szName, "Clouds");
    EXPECT_TRUE(ReadPresetName(dir.File("junk.zrf").c_str(), szName));
    EXPECT_EQ(szName, "");
    EXPECT_FALSE(ReadPresetName(dir.Path().c_str(), szName));
    EXPECT_FALSE(ReadPresetName(dir.File("absent.zrf").c_str(), szName));
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(Presets, DefaultPresetIsWrittenWhenMissing) {
    CTempDir dir;
    // Points the presets folder at this test's folder, where no Default.zrf exists yet.
    SetPresetsFolder(dir.Path());
    CFilSpec spec;
    // RestoreDefaultPreset writes Default.zrf because it is missing, and the specification then
    // takes its values. The text below fixes the key order and formats: reals padded to a fixed
    // width with 12 decimals, and colours as zero-padded triples, each followed by a comma in a
    // list.
    spec.RestoreDefaultPreset();
    EXPECT_EQ(ReadWholeFile(dir.File("Default.zrf")),
              "Name=Sepia\nSeed=3\nHSV_Invert=0\nHSV_Hue=          0.000000000000\n"
              "HSV_Sat=          0.000000000000\nHSV_Val=          1.000000000000\n"
              "HSV_Smooth=0\nMIX_Sharp=49\nMIX_Margin=50\nMIX_Geom=0\n"
              "m_colFrame=253 240 210\n"
              "m_Colors=030 012 000,123 091 043,186 165 120,222 215 199,254 253 250,\n"
              "m_eFrameType=2\nm_FrameWidthPcent=          1.806000000000\n");
    EXPECT_EQ(spec.GetFilterName(), std::string("Sepia"));
    EXPECT_EQ(spec.m_uSeed, 3u);
    // The MIX lines Sharp 49, Margin 50 and Geom 0 land in the record as {0, 49, 50}, geometry
    // first.
    EXPECT_EQ(spec.m_Mix, (CMixRecord{0, 49, 50}));
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    // Clears the folder setting so no later test uses this test's folder.
    SetPresetsFolder("");
}
