// Passes that run in bands of rows on several threads give the bytes one
// thread gives: every built effect, with its defaults and with drawn
// parameters and a mix, at anti-alias levels 1 and 2.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CResult {
    std::vector<std::uint8_t> vOut, vDrw;
};

CResult RenderOn(const CFilSpec& specIn, const CDADC& original, int iAA, int nThreads) {
    SetRenderThreads(nThreads);
    CFilSpec spec(specIn);
    CDADC in(original), drw(original.Size());
    CDADC out(SIZE{original.Width() * iAA, original.Height() * iAA});
    CRenderContext progress;
    spec.SetProgress(&progress);
    EXPECT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    EXPECT_TRUE(spec.Apply()) << spec.GetFilterName() << ": " << TheLogger().PendingText();
    EXPECT_TRUE(spec.MixResult()) << spec.GetFilterName();
    SetRenderThreads(0);
    return {{out.Bits(), out.Bits() + out.ImageBytes()},
            {drw.Bits(), drw.Bits() + drw.ImageBytes()}};
}

} // namespace

TEST(Threads, EveryBuiltEffectGivesTheSameBytesOnOneAndOnSeveralThreads) {
    InstallEffects();
    CScopedSink sink;
    // Tall enough for several bands of rows; an odd width and height put band
    // edges at odd rows.
    const CDADC original = fxtest::Original(71, 133);
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CFilSpec spec;
        spec.SetFilter(row.iType, true);
        if (!spec.Filter()->IsAvailable()) continue;
        for (bool bRandom : {false, true}) {
            if (bRandom) {
                SeedRandom(500 + row.iType);
                spec.AutoChooseFilterParams(original.Size());
                // An elliptical vignette: the mix's per-pixel weights in bands too.
                spec.m_Mix = {9, 60, 50};
            }
            spec.m_uSeed = 31;
            for (int iAA : {1, 2}) {
                const CResult one = RenderOn(spec, original, iAA, 1);
                const CResult three = RenderOn(spec, original, iAA, 3);
                EXPECT_TRUE(one.vOut == three.vOut)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " at level " << iAA;
                EXPECT_TRUE(one.vDrw == three.vDrw)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " mixed at level "
                    << iAA;
            }
        }
    }
}
