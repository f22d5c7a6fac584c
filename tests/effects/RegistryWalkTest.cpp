// One walk over the registry: every built effect with its defaults and with
// random parameters within limits, through a preset round trip, at anti-alias
// levels 1, 2 and 4. Same specification and seed, same picture; nothing may
// crash, hang or fail.
#include "TestSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "effects/ReliefMap.h"
#include "engine/FilSpec.h"
#include "engine/FilterRegistry.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A small original with some structure: a diagonal gradient with a bright disc.
CDADC Original() {
    CDADC d(SIZE{60, 44});
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool bDisc = (x - 40) * (x - 40) + (y - 15) * (y - 15) < 100;
            d.GetDC()->SetPixel(x, y, bDisc ? RGB(250, 240, 60) : RGB(x * 4, y * 5, 120));
        }
    return d;
}

// Renders the specification and returns the output's bytes.
std::vector<std::uint8_t> Render(const CFilSpec& specIn, const CDADC& original, int iAA) {
    // Relief Map's label counter runs for the whole program: start each render
    // from the same count so that two renders can be compared.
    ResetReliefMapLabelCounterForTest();
    CFilSpec spec(specIn);
    CDADC in(original), drw(original.Size());
    CDADC out(SIZE{original.Width() * iAA, original.Height() * iAA});
    CRenderContext progress;
    spec.SetProgress(&progress);
    EXPECT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    EXPECT_TRUE(spec.Apply()) << spec.GetFilterName() << ": " << TheLogger().PendingText();
    EXPECT_TRUE(spec.MixResult()) << spec.GetFilterName();
    return {out.Bits(), out.Bits() + out.ImageBytes()};
}

} // namespace

TEST(RegistryWalk, EveryBuiltEffectIsRepeatableAtEveryLevel) {
    InstallEffects();
    CScopedSink sink;
    CTempDir dir;
    const CDADC original = Original();
    int nBuilt = 0;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CFilSpec spec;
        spec.SetFilter(row.iType, true);
        if (!spec.Filter()->IsAvailable()) continue;
        ++nBuilt;
        for (bool bRandom : {false, true}) {
            if (bRandom) {
                SeedRandom(1000 + row.iType);
                spec.ChooseMixForFilter();
                spec.AutoChooseFilterParams(original.Size());
            }
            spec.m_uSeed = 77;
            // Through a preset and back: the effect read is the one written.
            const std::string szPreset = dir.File(std::to_string(row.iType) + ".zrf");
            ASSERT_TRUE(spec.SavePreset(szPreset.c_str()));
            CFilSpec back;
            ASSERT_TRUE(back.RestorePreset(szPreset.c_str()));
            // Reals keep 12 decimals: drawn values come back equal only to
            // that precision, so those are compared as files written twice.
            if (!bRandom) {
                EXPECT_TRUE(back.Filter()->Equals(*spec.Filter())) << row.pszName;
            }
            const std::string szAgain = szPreset + ".again";
            ASSERT_TRUE(back.SavePreset(szAgain.c_str()));
            CFilSpec twice;
            ASSERT_TRUE(twice.RestorePreset(szAgain.c_str()));
            EXPECT_TRUE(twice.Filter()->Equals(*back.Filter())) << row.pszName;
            for (int iAA : {1, 2, 4}) {
                const auto a = Render(back, original, iAA);
                const auto b = Render(back, original, iAA);
                EXPECT_EQ(a, b) << row.pszName << (bRandom ? " random" : " defaults") << " at "
                                << iAA;
            }
        }
        TheLogger().Reset();
    }
    EXPECT_GE(nBuilt, 1);
    for (const auto& box : sink.TakeBoxes()) ADD_FAILURE() << "unexpected box: " << box.szText;
}

TEST(RegistryWalk, EveryEffectsDefaultPresetReadsBackEqual) {
    InstallEffects();
    CScopedSink sink;
    CTempDir dir;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CFilSpec spec;
        spec.SetFilter(row.iType, true);
        const std::string szA = dir.File("a.zrf"), szB = dir.File("b.zrf");
        ASSERT_TRUE(spec.SavePreset(szA.c_str())) << row.pszName;
        CFilSpec back;
        ASSERT_TRUE(back.RestorePreset(szA.c_str())) << row.pszName;
        EXPECT_EQ(back.GetFilterType(), row.iType);
        EXPECT_TRUE(back.Filter()->Equals(*spec.Filter())) << row.pszName;
        EXPECT_EQ(back.m_Hsv, spec.m_Hsv) << row.pszName;
        ASSERT_TRUE(back.SavePreset(szB.c_str()));
        std::ifstream a(szA, std::ios::binary), b(szB, std::ios::binary);
        const std::string sa((std::istreambuf_iterator<char>(a)), {}),
            sb((std::istreambuf_iterator<char>(b)), {});
        EXPECT_EQ(sa, sb) << row.pszName;
    }
    for (const auto& box : sink.TakeBoxes()) ADD_FAILURE() << "unexpected box: " << box.szText;
}
