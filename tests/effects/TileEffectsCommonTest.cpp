// What Pixelize, Relief Map and Mosaic share: the same picture for the same
// specification at every level, an abort that stops them, and vector files
// that PostScript interpreters accept.
#include "TileEffectsSupport.h"
#include "effects/Effects.h"
#include "effects/Mosaic.h"
#include "effects/ReliefMap.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fxtest;

namespace {

// A label for failure messages, the effect type, and a setter applied after the defaults.
struct CCase {
    const char* pszName;
    int iType;
    void (*fnSet)(CFilter&); // parameters beyond the defaults
};

void Defaults(CFilter&) {}
void NumberedContours(CFilter& f) {
    auto& fx = static_cast<CReliefMap&>(f);
    fx.m_bContours = fx.m_bNumbered = true;
}
void GridLayout(CFilter& f) {
    // The case table labels geometry 0 as grid and 2 as disc.
    static_cast<CMosaic&>(f).m_eGeom = 0;
}
void DiscLayout(CFilter& f) {
    static_cast<CMosaic&>(f).m_eGeom = 2;
}

// Tests below skip cases by the type numbers 65 and 77, so a changed number here must be changed
// there too.
const CCase CASES[] = {
    {"Pixelize", 65, Defaults},
    {"Relief Map", 77, Defaults},
    {"Relief Map contours", 77, NumberedContours},
    {"Mosaic rings", 53, Defaults},
    {"Mosaic grid", 53, GridLayout},
    {"Mosaic disc", 53, DiscLayout},
};

// Builds a fresh spec each call, so the setter always starts from the defaults that SetFilter(…,
// false) leaves.
CFilSpec Spec(const CCase& c, unsigned uSeed) {
    CFilSpec spec;
    spec.SetFilter(c.iType, false);
    c.fnSet(*spec.Filter());
    spec.m_uSeed = uSeed;
    return spec;
}

class TileEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

} // namespace

TEST_F(TileEffectsTest, SameSpecificationSamePictureAtEveryLevel) {
    const CDADC original = Original(90, 70);
    for (const CCase& c : CASES)
        for (int iAA : {1, 2, 4}) {
            // Two independent renders with seed 11 must match byte for byte at levels 1, 2 and 4.
            const CRender a = Render(Spec(c, 11), original, iAA);
            const CRender b = Render(Spec(c, 11), original, iAA);
            ASSERT_TRUE(a.bOk && b.bOk) << c.pszName;
            EXPECT_EQ(a.Bytes(), b.Bytes()) << c.pszName << " at " << iAA;
        }
    // Another seed gives another grain or other stones.
    for (const CCase& c : CASES) {
        // Pixelize is skipped because it draws nothing at random, so another seed would give the
        // same picture.
        if (c.iType == 65) continue; // draws nothing at random
        EXPECT_NE(Render(Spec(c, 11), original, 1).Bytes(),
                  Render(Spec(c, 12), original, 1).Bytes())
            << c.pszName;
    }
}

// An abort is requested before Apply; at level 2 the 400 x 300 original asks for an 800 x 600
// output, so the effect has plenty of work left to stop.
TEST_F(TileEffectsTest, AbortBeforeApplyStopsAndLeavesNoVectorFile) {
    const CDADC original = Original(400, 300);
    for (const CCase& c : CASES) {
        // The same path serves every case, which works only because no case may create the file.
        const std::string szPs = m_Dir.File("aborted.ps");
        const CRender r = Render(Spec(c, 3), original, 2, szPs, RGB(255, 0, 255), true);
        EXPECT_FALSE(r.bOk) << c.pszName;
        EXPECT_FALSE(std::filesystem::exists(szPs)) << c.pszName;
    }
}

TEST_F(TileEffectsTest, VectorFilesAreValidPostScriptAndEps) {
    if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript (gs) is not installed";
    const CDADC original = Original(120, 80);
    for (const CCase& c : CASES) {
        // Relief Map (type 77) writes no vector output.
        if (c.iType == 77) continue; // no vector output
        for (const char* pszExt : {".ps", ".eps"}) {
            const std::string szFile = m_Dir.File(std::string("tiles") + pszExt);
            const CRender r = Render(Spec(c, 7), original, 2, szFile);
            ASSERT_TRUE(r.bOk) << c.pszName;
            ASSERT_TRUE(std::filesystem::exists(szFile)) << c.pszName << pszExt;
            // More than ten shapes parsed after the page transform shows that real drawing was
            // written.
            EXPECT_GT(ReadPs(szFile).size(), 10u) << c.pszName;
            // RunGhostscript gives the status from std::system, which is 0 only when gs exits
            // cleanly.
            EXPECT_EQ(RunGhostscript(szFile), 0) << c.pszName << pszExt;
        }
    }
}
