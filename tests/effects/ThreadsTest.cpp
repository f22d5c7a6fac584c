// Passes that run in bands of rows on several threads give the bytes one
// thread gives: every built effect, with its defaults and with drawn
// parameters and a mix, at anti-alias levels 1 and 2.
#include "TestSupport.h"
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

// Tall enough for several bands of rows, with an odd width and height so that
// band edges fall at odd rows; a gradient with a bright disc and a dark bar.
CDADC Original() {
    CDADC d(SIZE{71, 133});
    for (int y = 0; y < 133; ++y)
        for (int x = 0; x < 71; ++x) {
            const bool bDisc = (x - 45) * (x - 45) + (y - 40) * (y - 40) < 200;
            const bool bBar = y > 90 && y < 100;
            d.GetDC()->SetPixel(x, y,
                                bDisc  ? RGB(250, 240, 60)
                                : bBar ? RGB(10, 20, 30)
                                       : RGB(x * 3, y, 200 - y));
        }
    return d;
}

struct CResult {
    std::vector<std::uint8_t> vOut, vDrw;
};

CResult Render(const CFilSpec& specIn, const CDADC& original, int iAA, int nThreads) {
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
    const CDADC original = Original();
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
                const CResult one = Render(spec, original, iAA, 1);
                const CResult three = Render(spec, original, iAA, 3);
                EXPECT_TRUE(one.vOut == three.vOut)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " at level " << iAA;
                EXPECT_TRUE(one.vDrw == three.vDrw)
                    << row.pszName << (bRandom ? " drawn" : " defaults") << " mixed at level "
                    << iAA;
            }
        }
    }
}
