// The registry, the factory and the effect specification with its apply
// pipeline, driven end to end by a small effect that exists only here.
#include "engine/Pipeline.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class Spec : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
    CScopedSink m_Sink;
};

// Scatters random dots of random colours: every pixel depends on the seed.
class CDotsForTest : public CFilterOf<CDotsForTest, 65> {
public:
    CDotsForTest() { SetTableDefaults(); }
    // Returns "Pixelize", the name of the effect that InstallEffects registers again at the end of
    // each test here that swaps this effect in.
    const char* GetName() const override { return "Pixelize"; }
    const CFilterInfo& Info() const override {
        static const CFilterInfo info;
        return info;
    }
    // The only parameter row: key m_iNumXTiles, bound to the field of that name, with default 50.
    void Describe(CParamTable& t) override { t.Int("m_iNumXTiles", m_iNumXTiles, 50); }
    bool IsAvailable() const override { return true; }
    // Draws 500 squares of 3 x 3 pixels at random corners inside the output, each in a random
    // colour. Positions and colours come only from the random stream, so two renders with the same
    // seed give the same bytes and another seed gives other bytes, which is what the tests below
    // compare.
    bool Apply(FilterContext& ctx) override {
        CDADC& out = *ctx.pdcFil;
        for (int i = 0; i < 500; ++i) {
            const int x = RandomInt(0, out.Width() - 1), y = RandomInt(0, out.Height() - 1);
            out.GetDC()->FillSolidRect(x, y, 3, 3, RandomColour());
            // The abort flag is polled after every square, so a cancelled render returns false
            // with at most one more square drawn.
            if (ctx.AbortRequested()) return false;
        }
        // Progress is reported once, after the last square; the context's percent is then above
        // zero, as SameSpecificationSameSeedSamePicture checks.
        SetPercent(ctx.progress, 0, 100, 101, "");
        return true;
    }
    int m_iNumXTiles = 0;
};

// Creator handed to SetFilterCreators: each call builds a new effect, so every specification owns
// its own instance.
std::unique_ptr<CFilter> MakeDots() {
    return std::make_unique<CDotsForTest>();
}

// The three bitmaps one render needs, passed to SetDCs as result, output, original: a 64 x 48
// original in one colour, an output scaled by the anti-alias level and a result at the original's
// size. At level 2 the output is 128 x 96.
struct CRender {
    CDADC original{64, 48, RGB(90, 120, 150)};
    CDADC output;
    CDADC result{SIZE{64, 48}};
    // The output is built in the constructor because its size depends on the level passed in.
    explicit CRender(int iAA) : output(SIZE{64 * iAA, 48 * iAA}) {}
};

} // namespace

TEST_F(Spec, RegistryOrderAndLookups) {
    // The sink must be empty after CheckFilterOrder: the installed rows pass its check without a
    // message.
    CheckFilterOrder();
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    // Rows are in name order while types are not: row 10 holds type 13 and type 106 sits at row
    // 74, so a row index and a type are not interchangeable.
    EXPECT_EQ(GetFilterRow(0).pszName, std::string("Abstract"));
    EXPECT_EQ(GetFilterRow(110).pszName, std::string("Null"));
    EXPECT_EQ(GetFilterRow(10).iType, 13); // "Color Reduction" sorts before "Color TV"
    EXPECT_EQ(GetFilterNameFromType(109), std::string("Wood"));
    // An unknown type yields the text "Unknown Filter" without logging, as the empty sink checked
    // after these lookups shows.
    EXPECT_EQ(GetFilterNameFromType(555), std::string("Unknown Filter"));
    EXPECT_EQ(GetFilterIndex(106), 74);
    EXPECT_EQ(GetFilterTypeFromName("tobey (mark)"), 100);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    // An unknown name gives type 1 and logs one message that quotes the name in angle brackets.
    EXPECT_EQ(GetFilterTypeFromName("No Such Effect"), 1);
    EXPECT_EQ(m_Sink.TakeTexts(),
              std::vector<std::string>{"GFFTN:Unknown filter name:\n<No Such Effect>"});
    // 110 is the type an empty specification reports, and it is not a filter type.
    EXPECT_FALSE(IsFilterType(110));
}

TEST_F(Spec, FactoryFallsBackToSepiaAndSetsSmoothing) {
    CHsvSelection hsv;
    hsv.SetHsv(10, 0.5, 0.5);
    auto p = CreateDefaultFilter(9, hsv); // Clouds: smoothing 2, nothing else touched
    EXPECT_EQ(p->GetName(), std::string("Clouds"));
    EXPECT_EQ(hsv.Smooth(), 2);
    EXPECT_EQ(hsv.Hue(), 10);
    // The type 110 and the out-of-range 999 are both unhandled: the factory logs two texts, the
    // first naming the type, and still returns a Sepia effect, type 84, instead of nothing.
    for (int iType : {110, 999}) {
        auto q = CreateDefaultFilter(iType, hsv);
        EXPECT_EQ(q->GetType(), 84);
        const auto texts = m_Sink.TakeTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0],
                  "CFilter::CreateDefaultFilter(" + std::to_string(iType) + ") not handled");
    }
    // Lookup by name ignores case, and the name "Null" falls back to Sepia rather than failing.
    EXPECT_EQ(CreateDefaultFilter("sEpIa", hsv)->GetType(), 84);
    EXPECT_EQ(CreateDefaultFilter("Null", hsv)->GetType(), 84);
    m_Sink.TakeTexts();
    // A name of 64 characters is refused outright: the factory returns an empty pointer and logs
    // "bad text name", unlike "Null" above, which falls back.
    EXPECT_FALSE(CreateDefaultFilter(std::string(64, 'x').c_str(), hsv));
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"CreateDefaultFilter, bad text name\n"});
}

TEST_F(Spec, CopiesSeedsAndEmptySpecifications) {
    // A default-constructed specification has no effect: its type and row are both 110, and Apply
    // fails with a pending logger message.
    CFilSpec empty;
    EXPECT_EQ(empty.GetFilterType(), 110);
    EXPECT_EQ(empty.GetFilterRow(), 110);
    EXPECT_FALSE(empty.Apply());
    EXPECT_EQ(TheLogger().PendingText(), "CFillSpec::Apply, Bad m_pFilter");
    // Reset clears the pending message so that a later check cannot read it as its own.
    TheLogger().Reset();

    CFilSpec a;
    a.SetFilter(84, true);
    a.m_uSeed = 17;
    a.m_bKeepSeedOnce = true;
    // The copy holds its own effect object, equal to the original's, and drops the keep-once flag.
    CFilSpec b(a);
    EXPECT_FALSE(b.m_bKeepSeedOnce); // a copy starts without it
    EXPECT_NE(b.Filter(), a.Filter());
    EXPECT_TRUE(b.Filter()->Equals(*a.Filter()));
    // With the flag set, NewSeed keeps 17 once and clears the flag; the second call replaces the
    // seed.
    a.NewSeed();
    EXPECT_EQ(a.m_uSeed, 17u); // kept once
    a.NewSeed();
    EXPECT_NE(a.m_uSeed, 17u);
}

TEST_F(Spec, UnbuiltEffectsFailWithTheirMessage) {
    // The first effect whose drawing is not built yet, if any is left.
    int iType = -1;
    CHsvSelection hsv;
    // Walks the rows in name order and stops at the first type whose default effect reports itself
    // unavailable.
    for (int iRow = 0; iRow < FILTER_COUNT && iType < 0; ++iRow)
        if (!CreateDefaultFilter(GetFilterRow(iRow).iType, hsv)->IsAvailable())
            iType = GetFilterRow(iRow).iType;
    if (iType < 0) GTEST_SKIP() << "every effect is built";
    CRender r(1);
    CFilSpec spec;
    spec.SetFilter(iType, true);
    // SetDCs accepts the bitmaps even for an unbuilt effect; the refusal comes from Apply, with
    // the message "<name> is not available in this build".
    ASSERT_TRUE(spec.SetDCs(&r.result, &r.output, &r.original, nullptr));
    EXPECT_FALSE(spec.Apply());
    EXPECT_EQ(TheLogger().PendingText(),
              std::string(spec.GetFilterName()) + " is not available in this build");
    TheLogger().Reset();
}

TEST_F(Spec, SameSpecificationSameSeedSamePicture) {
    // SetFilterCreators replaces the installed creators with this single one for type 65; the
    // InstallEffects call at the end puts the real ones back.
    const CFilterCreator dots{65, MakeDots};
    SetFilterCreators(&dots, 1);
    // The level is set only by the output's size: 64 x 48, 128 x 96 and 256 x 192.
    for (int iAA : {1, 2, 4}) {
        CRender r1(iAA), r2(iAA);
        CRenderContext progress;
        CFilSpec spec;
        spec.SetFilter(65, true);
        spec.m_uSeed = 1234;
        // Geometry 7 with 50 and 50 for the other two fields, so the mix step runs with a non-zero
        // geometry at every level.
        spec.m_Mix = {7, 50, 50};
        spec.SetProgress(&progress);
        ASSERT_TRUE(spec.SetDCs(&r1.result, &r1.output, &r1.original, nullptr));
        ASSERT_TRUE(spec.Apply());
        ASSERT_TRUE(spec.MixResult());
        // The copy carries the effect, seed 1234 and the mix; rendered into fresh bitmaps it must
        // give identical output and result bytes.
        CFilSpec again(spec);
        ASSERT_TRUE(again.SetDCs(&r2.result, &r2.output, &r2.original, nullptr));
        ASSERT_TRUE(again.Apply());
        ASSERT_TRUE(again.MixResult());
        EXPECT_EQ(std::memcmp(r1.output.Bits(), r2.output.Bits(), r1.output.ImageBytes()), 0);
        EXPECT_EQ(std::memcmp(r1.result.Bits(), r2.result.Bits(), r1.result.ImageBytes()), 0);
        // The effect's SetPercent reached the context attached with SetProgress.
        EXPECT_GT(progress.Percent(), 0);
        // A seed one higher must change the output bytes.
        again.m_uSeed = 1235;
        ASSERT_TRUE(again.Apply());
        EXPECT_NE(std::memcmp(r1.output.Bits(), r2.output.Bits(), r1.output.ImageBytes()), 0);
    }
    InstallEffects(); // the real Pixelize again
}

// A caller that lets the output go gets, for every level and mix, the same
// result as the copying mix; at level 1 without a mix the pixels change hands
// and the result stays drawable.
TEST_F(Spec, TakingTheUnmixedOutputGivesTheSameResult) {
    const CFilterCreator dots{65, MakeDots};
    SetFilterCreators(&dots, 1);
    // Two levels times two mixes make four cases; geometry 0 is the case without a mix.
    for (int iAA : {1, 2})
        for (const CMixRecord& mix : {CMixRecord{0, 0, 0}, CMixRecord{7, 50, 50}}) {
            CRender copied(iAA), taken(iAA);
            CFilSpec spec;
            spec.SetFilter(65, true);
            spec.m_uSeed = 99;
            spec.m_Mix = mix;
            ASSERT_TRUE(spec.SetDCs(&copied.result, &copied.output, &copied.original, nullptr));
            ASSERT_TRUE(spec.Apply() && spec.MixResult());
            // The flag is set after the copying render on the same specification, so the second
            // render differs only in being allowed to take the output.
            spec.TakeUnmixedOutput(true);
            ASSERT_TRUE(spec.SetDCs(&taken.result, &taken.output, &taken.original, nullptr));
            // The output's buffer address is kept before Apply so the check below can tell whether
            // the result adopted that very buffer.
            const std::uint8_t* pOutputBits = taken.output.Bits();
            ASSERT_TRUE(spec.Apply() && spec.MixResult());
            EXPECT_EQ(
                std::memcmp(copied.result.Bits(), taken.result.Bits(), copied.result.ImageBytes()),
                0)
                << iAA << " " << mix.iGeom;
            // The buffer changes hands only at level 1 with geometry 0; at level 2 or with a mix
            // the result keeps memory of its own.
            EXPECT_EQ(taken.result.Bits() == pOutputBits, iAA == 1 && mix.iGeom == 0);
            taken.result.GetDC()->FillSolidRect(0, 0, 1, 1, RGB(1, 2, 3));
            // The fill of RGB(1, 2, 3) reads back 3 as the first byte of row 0, since pixels are
            // stored blue first: the adopted buffer still works as a bitmap.
            EXPECT_EQ(taken.result.Row(0)[0], 3);
        }
    InstallEffects();
}

TEST_F(Spec, VectorFileGetsThePageTransform) {
    const CFilterCreator dots{65, MakeDots};
    SetFilterCreators(&dots, 1);
    CTempDir dir;
    // A level-4 render, a 400 x 300 output for a 100 x 75 original; the scale below is computed
    // from the output's width of 400.
    CDADC original(100, 75, 0), output(SIZE{400, 300}), result(SIZE{100, 75});
    CFilSpec spec;
    spec.SetFilter(65, true);
    // A name without extension, so the writer produces v.PS, and 0.0 as the second setting.
    const CVectorSettings vector{dir.File("v"), 0.0};
    ASSERT_TRUE(spec.SetDCs(&result, &output, &original, &vector));
    ASSERT_TRUE(spec.Apply());
    std::ifstream in(dir.File("v.PS"));
    std::stringstream ss;
    ss << in.rdbuf();
    // 0.84 x 597 / 400 = 1.253700; 47.76 / 1.2537 and -794.24 / 1.2537.
    EXPECT_NE(ss.str().find("    1.253700    -1.253700 scale\n"), std::string::npos) << ss.str();
    EXPECT_NE(ss.str().find("   38.095238  -633.516790 translate\n"), std::string::npos);
    // showpage is written with the trailer, so its presence means the file was finished.
    EXPECT_NE(ss.str().find("showpage\n"), std::string::npos);

    // A square picture is fitted to the page's width, not pushed off its edge.
    CDADC square(SIZE{400, 400}), squareIn(100, 100, 0), squareDrw(SIZE{100, 100});
    const CVectorSettings vectorSquare{dir.File("sq"), 0.0};
    ASSERT_TRUE(spec.SetDCs(&squareDrw, &square, &squareIn, &vectorSquare));
    // The 400 x 400 output gets the same scale of 1.2537 as the 400 x 300 one: the width of 400
    // sets the scale in both cases.
    ASSERT_TRUE(spec.Apply());
    std::ifstream inSquare(dir.File("sq.PS"));
    std::stringstream ssSquare;
    ssSquare << inSquare.rdbuf();
    EXPECT_NE(ssSquare.str().find("    1.253700    -1.253700 scale\n"), std::string::npos)
        << ssSquare.str();
    InstallEffects();
}
