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

// The render on that many threads.
fxtest::CMixedRender RenderOn(const CFilSpec& spec, const CDADC& original, int iAA, int nThreads) {
    SetRenderThreads(nThreads);
    fxtest::CMixedRender r = fxtest::RenderAndMix(spec, original, iAA);
    SetRenderThreads(0);
    return r;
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
                const auto one = RenderOn(spec, original, iAA, 1);
                const auto three = RenderOn(spec, original, iAA, 3);
                EXPECT_TRUE(one.vOut == three.vOut)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " at level " << iAA;
                EXPECT_TRUE(one.vDrw == three.vDrw)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " mixed at level "
                    << iAA;
            }
        }
    }
}
