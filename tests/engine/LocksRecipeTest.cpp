// Locks and recipes: a locked setting survives every draw and the preset file,
// older readers see the preset they always saw, and a recipe line reads back
// into the very specification it was made from.
#include "TestSupport.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/Preset.h"
#include "engine/Recipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace {

class LocksRecipe : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

CFilSpec RoughSketch() {
    CFilSpec spec;
    spec.SetFilter(GetFilterTypeFromName("Rough Sketch"), true);
    spec.m_uSeed = 4711;
    spec.m_Mix = {3, 40, 70};
    spec.m_Hsv.SetHsv(120.0, 0.5, 0.75);
    return spec;
}

// Every row's value as text, by lock key.
std::map<std::string, std::string> Values(const CFilter& filter) {
    std::map<std::string, std::string> m;
    const CParamTable t = filter.Table();
    for (const CParamRow& r : t.Rows())
        if (!(r.uFlags & PARAM_ALIAS)) m[LockKeyOf(t, r)] = r.ToText();
    return m;
}

bool SameSpec(const CFilSpec& a, const CFilSpec& b) {
    return a.GetFilterType() == b.GetFilterType() && a.m_uSeed == b.m_uSeed && a.m_Mix == b.m_Mix &&
           a.m_Hsv == b.m_Hsv &&
           a.Filter()->Table().Equal(b.Filter()->Table(), EParamEquality::All);
}

} // namespace

TEST_F(LocksRecipe, PresetKeepsLocksAfterTheEffectsLinesAndReadsBothWays) {
    CFilSpec spec = RoughSketch();
    spec.Filter()->Table().Find("m_iDir0")->SetNumber(33);
    const std::string szPlain = m_Dir.File("plain.zrf"), szLocked = m_Dir.File("locked.zrf");
    ASSERT_TRUE(spec.SavePreset(szPlain.c_str()));
    spec.m_Locks.SetLocked("m_iDir0", true);
    spec.m_Locks.SetLocked(LOCK_MIX, true);
    spec.m_Locks.SetLocked("BKG_Col2", true);
    ASSERT_TRUE(spec.SavePreset(szLocked.c_str()));

    // The effect's lines are those of the preset without locks, byte for byte.
    const std::string szPlainText = ReadWholeFile(szPlain), szLockedText = ReadWholeFile(szLocked);
    ASSERT_EQ(szLockedText.compare(0, szPlainText.size(), szPlainText), 0);
    EXPECT_EQ(szLockedText.substr(szPlainText.size()), "Lock=m_iDir0\nLock=MIX\nLock=BKG_Col2\n");

    CFilSpec back;
    ASSERT_TRUE(back.RestorePreset(szLocked.c_str()));
    EXPECT_TRUE(SameSpec(back, spec));
    EXPECT_EQ(back.m_Locks, spec.m_Locks);

    // A reader that knows no locks reads the same effect and finds nothing amiss.
    unsigned uSeed = 0;
    CHsvSelection hsv;
    CMixRecord mix;
    const auto pOld = LoadFilter(szLocked.c_str(), uSeed, hsv, mix);
    ASSERT_TRUE(pOld);
    EXPECT_TRUE(pOld->Equals(*spec.Filter()));
    EXPECT_EQ(uSeed, spec.m_uSeed);

    // The file cut after the effect's lines, or written before locks, reads as
    // before and has none.
    CFilSpec plain;
    plain.m_Locks.SetLocked(LOCK_COLOURS, true);
    ASSERT_TRUE(plain.RestorePreset(szPlain.c_str()));
    EXPECT_TRUE(SameSpec(plain, spec));
    EXPECT_TRUE(plain.m_Locks.Empty());

    // Lock lines from elsewhere: keys the effect lacks are dropped, a key in
    // another case is the effect's own, and reading stops at any other line.
    std::ofstream(szPlain, std::ios::app) << "Lock=m_nothing\nlock=M_COL1\r\nLock=COLOURS\n"
                                          << "Other=1\nLock=m_iDir1\n";
    ASSERT_TRUE(plain.RestorePreset(szPlain.c_str()));
    EXPECT_EQ(plain.m_Locks.Keys(), (std::vector<std::string>{"m_col1", LOCK_COLOURS}));
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());
}

TEST_F(LocksRecipe, DrawsKeepLockedValuesAndDrawTheRestAsWithoutLocks) {
    CFilSpec locked = RoughSketch();
    const CParamTable t = locked.Filter()->Table();
    t.Find("m_iDir0")->SetNumber(7);
    t.Find("m_AreaPcent1")->SetNumber(12.5);
    locked.m_Locks.SetLocked("m_iDir0", true);
    locked.m_Locks.SetLocked("m_AreaPcent1", true);
    locked.m_Locks.SetLocked(LOCK_COLOURS, true);
    const CHsvSelection hsvLocked = locked.m_Hsv;
    const auto before = Values(*locked.Filter());

    std::map<std::string, std::set<std::string>> seen;
    for (unsigned uDraw = 1; uDraw <= 10; ++uDraw) {
        CFilSpec free = RoughSketch();
        SeedRandom(uDraw);
        free.AutoChooseFilterParams({320, 240});
        SeedRandom(uDraw);
        locked.AutoChooseFilterParams({320, 240});
        const auto freeValues = Values(*free.Filter()), lockedValues = Values(*locked.Filter());
        for (const auto& [szKey, szValue] : lockedValues) {
            seen[szKey].insert(szValue);
            // Locks never shift the draws of the rest.
            if (szKey == "m_iDir0" || szKey == "m_AreaPcent1")
                EXPECT_EQ(szValue, before.at(szKey)) << szKey << " draw " << uDraw;
            else
                EXPECT_EQ(szValue, freeValues.at(szKey)) << szKey << " draw " << uDraw;
        }
        EXPECT_TRUE(locked.m_Hsv == hsvLocked);
    }
    for (const char* pszDrawn : {"m_iDir1", "m_AreaPcent0", "m_iStrokes0"})
        EXPECT_GT(seen[pszDrawn].size(), 1u) << pszDrawn;

    // The wizard drawing the same effect again keeps locks, values and the
    // locked mix; another effect starts free.
    CFilSpec next = locked;
    locked.m_Locks.SetLocked(LOCK_MIX, true);
    next.SetFilter(locked.GetFilterType(), true);
    next.m_Mix = {0, 50, 50};
    next.KeepLockedFrom(locked);
    EXPECT_EQ(Values(*next.Filter()).at("m_iDir0"), "7");
    EXPECT_EQ(next.m_Mix, locked.m_Mix);
    EXPECT_TRUE(next.m_Hsv == hsvLocked);
    next.SetFilter(GetFilterTypeFromName("Sepia"), true);
    EXPECT_TRUE(next.m_Locks.Empty());
}

TEST_F(LocksRecipe, LockNamesResolveLikePresetKeys) {
    const CFilSpec spec = RoughSketch();
    struct {
        const char* pszName;
        const char* pszKey; // nullptr: refused
    } const aCases[] = {
        {"m_iDir0", "m_iDir0"},    {"M_IDIR0", "m_iDir0"}, {"mix", LOCK_MIX},
        {"Colours", LOCK_COLOURS}, {"m_iDir9", nullptr},   {"", nullptr},
    };
    for (const auto& c : aCases) {
        std::string szKey;
        EXPECT_EQ(ResolveLockKey(*spec.Filter(), c.pszName, szKey), c.pszKey != nullptr)
            << c.pszName;
        if (c.pszKey) {
            EXPECT_EQ(szKey, c.pszKey);
        }
    }
}

TEST_F(LocksRecipe, RecipeReadsBackIntoTheSameSpecification) {
    CFilSpec spec = RoughSketch();
    SeedRandom(99);
    spec.AutoChooseFilterParams({320, 240});
    // A real no short decimal holds.
    spec.Filter()->Table().Find("m_LengthPcent0")->SetNumber(1.0 / 3.0);
    const std::string szLine = MakeRecipe(spec, 4, "/photos/my beach.jpg", "out's.png");
    EXPECT_EQ(szLine.rfind("zarfex-cli render '/photos/my beach.jpg' 'out'\\''s.png' --effect "
                           "'Rough Sketch' --seed 4711 --aa 4 --mix 3,40,70 --set HSV_Invert=0",
                           0),
              0u)
        << szLine;
    CFilSpec back;
    int iAA = 0;
    std::string szError;
    ASSERT_TRUE(ReadRecipe(szLine, {320, 240}, back, iAA, szError)) << szError;
    EXPECT_EQ(iAA, 4);
    EXPECT_TRUE(SameSpec(back, spec));
    EXPECT_FALSE(back.ZarfDecidesFilterParams());

    // Texts with blanks and quotes survive the quoting.
    CFilSpec captioned;
    captioned.SetFilter(GetFilterTypeFromName("Captioned Photo"), true);
    captioned.Filter()->Table().Find("m_szCaption")->FromText("It's \"here\" $HOME \\ ok", szError);
    ASSERT_TRUE(ReadRecipe(MakeRecipe(captioned, 1, "a", "b"), {64, 48}, back, iAA, szError))
        << szError;
    EXPECT_TRUE(SameSpec(back, captioned));
    // The colour selection the effect starts with is left out.
    EXPECT_EQ(MakeRecipe(captioned, 1, "a", "b").find("HSV_"), std::string::npos);

    struct {
        const char* pszLine;
        const char* pszError;
    } const aBad[] = {
        {"zarfex-cli render a b --effect Nonesuch", "no effect is named 'Nonesuch'"},
        {"zarfex-cli render a b --seed 3", "names no effect"},
        {"render a b --effect Sepia --aa 3", "anti-alias level must be 1, 2 or 4"},
        {"--effect Sepia --mix 12,0,0", "--mix takes"},
        {"--effect Sepia --set 'm_eFrameType=2", "quote is not closed"},
        {"--effect Sepia --set m_none=1", "has no parameter 'm_none'"},
        {"--effect Sepia --set HSV_Hue=400", "HSV_Hue must be within"},
        {"--effect Sepia --bogus", "unknown option --bogus"},
        {"--preset /nonexistent.zrf", "cannot read the preset"},
    };
    for (const auto& c : aBad) {
        szError.clear();
        EXPECT_FALSE(ReadRecipe(c.pszLine, {64, 48}, back, iAA, szError)) << c.pszLine;
        EXPECT_NE(szError.find(c.pszError), std::string::npos) << c.pszLine << ": " << szError;
    }
}

// Every effect's drawn settings, including repeated records and keys of
// Windows bytes, come back from its recipe.
TEST_F(LocksRecipe, EveryEffectsRecipeReadsBack) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        CFilSpec spec;
        spec.SetFilter(GetFilterRow(iRow).iType, true);
        spec.m_uSeed = 77u + unsigned(iRow);
        SeedRandom(spec.m_uSeed);
        spec.ChooseMixForFilter();
        spec.AutoChooseFilterParams({300, 200});
        // What the render draws with: the values within their ranges.
        spec.Filter()->Table().ClampToRanges();
        CFilSpec back;
        int iAA = 0;
        std::string szError;
        ASSERT_TRUE(
            ReadRecipe(MakeRecipe(spec, 2, "in.png", "out.png"), {300, 200}, back, iAA, szError))
            << spec.GetFilterName() << ": " << szError;
        // An effect with a colour selection of its own keeps it under the
        // same keys and draws with that one alone.
        if (spec.Filter()->Table().Find("HSV_Hue")) back.m_Hsv = spec.m_Hsv;
        EXPECT_TRUE(SameSpec(back, spec)) << spec.GetFilterName();
    }
}
