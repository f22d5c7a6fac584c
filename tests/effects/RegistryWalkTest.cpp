// One walk over the registry: every built effect with its defaults and with
// random parameters within limits, through a preset round trip, at anti-alias
// levels 1, 2 and 4. Same specification and seed, same picture; nothing may
// crash, hang or fail.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "effects/ReliefMap.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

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
                const auto a = fxtest::RenderAndMix(back, original, iAA).vOut;
                const auto b = fxtest::RenderAndMix(back, original, iAA).vOut;
                EXPECT_EQ(a, b) << row.pszName << (bRandom ? " random" : " defaults") << " at "
                                << iAA;
            }
        }
        TheLogger().Reset();
    }
    EXPECT_GE(nBuilt, 1);
    for (const auto& box : sink.TakeBoxes())
        ADD_FAILURE() << "unexpected box: " << box.szText;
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
    for (const auto& box : sink.TakeBoxes())
        ADD_FAILURE() << "unexpected box: " << box.szText;
}

// What the dialogs, the command line and the clamping before a render need of
// every row of every effect, built or not: a caption for what the user sees,
// labels for every enumeration, a range for every number that holds its
// default, and rules that name rows that exist.
TEST(RegistryWalk, EveryRowCarriesWhatTheUserNeeds) {
    InstallEffects();
    CHsvSelection hsv;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        auto p = CreateDefaultFilter(row.iType, hsv);
        ASSERT_TRUE(p);
        const CFilterInfo& info = p->Info();
        EXPECT_NE(std::string(info.pszDialogCaption), "") << row.pszName;
        EXPECT_TRUE(info.iPreviewLevel == 1 || info.iPreviewLevel == 2) << row.pszName;
        const CParamTable t = p->Table();
        for (const CParamRow& r : t.Rows()) {
            const std::string szWhere = std::string(row.pszName) + " " + r.pszKey;
            if (!r.IsUserSetting()) continue;
            EXPECT_TRUE(r.pszCaption && *r.pszCaption) << szWhere;
            if (r.eKind == EParamKind::Enum) EXPECT_GE(r.LabelCount(), 1) << szWhere;
            if (r.eShow == EShowAs::DirectionGrid) EXPECT_EQ(r.LabelCount(), 9) << szWhere;
            if (r.eShow == EShowAs::TextureList) EXPECT_TRUE(r.pszPrefix) << szWhere;
            if (r.pszEnableKey) EXPECT_TRUE(t.Find(r.pszEnableKey)) << szWhere;
            if (r.pszInUseKey) EXPECT_TRUE(t.Find(r.pszInUseKey)) << szWhere;
            double dLo = 0, dHi = 0;
            if (r.IsNumber()) {
                ASSERT_TRUE(r.Range(dLo, dHi)) << szWhere;
                EXPECT_LE(dLo, dHi) << szWhere;
                EXPECT_GE(r.Number(), dLo) << szWhere << " default";
                EXPECT_LE(r.Number(), dHi) << szWhere << " default";
            }
        }
    }
}

namespace {

// The output of one render at anti-alias level 1, before any mix.
struct CPicture {
    bool bOk = false;
    std::vector<std::uint8_t> vBytes;
};

CPicture RenderOnce(const CFilSpec& specIn, const CDADC& original) {
    CFilSpec spec(specIn);
    spec.m_Mix = CMixRecord{};
    CDADC in(original), drw(original.Size()), out(original.Size());
    CRenderContext progress;
    spec.SetProgress(&progress);
    CPicture pic;
    pic.bOk = spec.SetDCs(&drw, &out, &in, nullptr) && spec.Apply();
    pic.vBytes.assign(out.Bits(), out.Bits() + out.ImageBytes());
    return pic;
}

// Every pixel has the colour of the first one.
bool IsBlank(const CDADC& d, const std::vector<std::uint8_t>& v) {
    for (int y = 0; y < d.Height(); ++y) {
        const std::uint8_t* p = v.data() + std::size_t(y) * d.Stride();
        for (int x = 0; x < d.Width(); ++x)
            if (std::memcmp(p + 3 * x, v.data(), 3) != 0) return false;
    }
    return true;
}

} // namespace

// Any value the dialog or the command line can set gives a picture: each row
// at both ends of its range renders something that is neither one flat colour
// nor the photo itself. A value beyond the range, as a preset from elsewhere
// may hold, draws as the end it lies beyond, however far out it is.
TEST(RegistryWalk, EveryRowGivesAPictureAtBothEndsOfItsRange) {
    InstallEffects();
    CScopedSink sink;
    const CDADC original = Original();
    const std::vector<std::uint8_t> vPhoto(original.Bits(),
                                           original.Bits() + original.ImageBytes());
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CFilSpec spec;
        spec.SetFilter(row.iType, true);
        if (!spec.Filter()->IsAvailable()) continue;
        spec.m_uSeed = 5;
        const std::size_t nRows = spec.Filter()->Table().Rows().size();
        for (std::size_t i = 0; i < nRows; ++i) {
            CFilSpec base(spec);
            const CParamTable t0 = base.Filter()->Table();
            const CParamRow& r0 = t0.Rows()[i];
            double dLo, dHi;
            if (!r0.IsUserSetting() || !r0.IsNumber() || !r0.Range(dLo, dHi)) continue;
            for (const auto& [dEnd, dBeyond] :
                 {std::pair{dLo, dLo >= 0 && r0.eKind != EParamKind::Real ? -1.0 : dLo - 1e9},
                  std::pair{dHi, dHi + 1e9}}) {
                const std::string szWhere =
                    std::string(row.pszName) + " " + r0.pszKey + "=" + std::to_string(dEnd);
                CFilSpec atEnd(base), beyond(base);
                atEnd.Filter()->Table().Rows()[i].SetNumber(dEnd);
                beyond.Filter()->Table().Rows()[i].SetNumber(dBeyond);
                const CPicture a = RenderOnce(atEnd, original);
                ASSERT_TRUE(a.bOk) << szWhere << ": " << TheLogger().PendingText();
                EXPECT_FALSE(IsBlank(original, a.vBytes)) << szWhere << " is blank";
                EXPECT_NE(a.vBytes, vPhoto) << szWhere << " is the photo";
                if (r0.eKind == EParamKind::Bool) continue;
                const CPicture b = RenderOnce(beyond, original);
                ASSERT_TRUE(b.bOk) << szWhere << " beyond: " << TheLogger().PendingText();
                EXPECT_EQ(a.vBytes, b.vBytes) << szWhere << " and beyond";
            }
        }
        TheLogger().Reset();
    }
    for (const auto& box : sink.TakeBoxes())
        ADD_FAILURE() << "unexpected box: " << box.szText;
}

namespace {

// The picture reduced to blocks of n x n pixels (their mean), for comparing
// compositions without their smoothness.
std::vector<int> Blocks(const CDADC& d, int n) {
    std::vector<int> v;
    for (int by = 0; by + n <= d.Height(); by += n)
        for (int bx = 0; bx + n <= d.Width(); bx += n)
            for (int c = 0; c < 3; ++c) {
                int nSum = 0;
                for (int y = by; y < by + n; ++y)
                    for (int x = bx; x < bx + n; ++x)
                        nSum += d.Row(y)[3 * x + c];
                v.push_back(nSum / (n * n));
            }
    return v;
}

// The effect's picture reduced to the original's size, without a mix.
std::unique_ptr<CDADC> Reduced(const CFilSpec& specIn, const CDADC& original, int iAA) {
    CFilSpec spec(specIn);
    spec.m_Mix = CMixRecord{};
    CDADC in(original);
    auto drw = std::make_unique<CDADC>(original.Size());
    CDADC out(SIZE{original.Width() * iAA, original.Height() * iAA});
    CRenderContext progress;
    spec.SetProgress(&progress);
    if (!spec.SetDCs(drw.get(), &out, &in, nullptr) || !spec.Apply() || !spec.MixResult())
        return nullptr;
    return drw;
}

} // namespace

// The anti-alias level is quality, not composition: the same seed and
// parameters at levels 1 and 4, reduced to blocks of 8 x 8, differ by at most
// a few levels a channel on average. An effect that cannot meet the common
// bound carries its own, with the reason.
TEST(RegistryWalk, AntiAliasLevelsKeepTheComposition) {
    InstallEffects();
    CScopedSink sink;
    const CDADC photo((std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png").c_str());
    ASSERT_TRUE(photo.IsValid());
    CDADC original(SIZE{160, 160});
    original.GetDC()->StretchBlt(0, 0, 160, 160, photo.GetDC(), 0, 0, photo.Width(), photo.Height(),
                                 gdi::SRCCOPY);
    constexpr double COMMON_BOUND = 6.0;
    // Effects whose pictures still differ with the level, measured here: at
    // level 1 their small shapes fall on whole pixels (a dot of radius one is
    // a square, a short stroke turns in steps, letters are one bit a pixel, a
    // small tile loses its corners, Warp Print's threads lie two pixels apart)
    // and Mosaic's tiles keep a one-pixel pen; the higher levels draw the true
    // shapes. The bounds keep them from getting worse.
    const std::map<std::string, double> ownBounds = {
        {"Fallen Letters", 10}, {"Mosaic", 18}, {"Newsprint", 12},  {"Pointilism", 18},
        {"Spiralize", 8},       {"Swarm", 10},  {"Text Print", 10}, {"Warp Print", 8},
    };
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        CFilSpec spec;
        spec.SetFilter(row.iType, true);
        if (!spec.Filter()->IsAvailable()) continue;
        const auto it = ownBounds.find(row.pszName);
        const double dBound = it == ownBounds.end() ? COMMON_BOUND : it->second;
        for (unsigned uSeed : {0u, 3u, 11u}) {
            CFilSpec s(spec);
            if (uSeed) {
                SeedRandom(uSeed);
                s.AutoChooseFilterParams(original.Size());
            }
            s.m_uSeed = 40 + uSeed;
            const auto a = Reduced(s, original, 1), b = Reduced(s, original, 4);
            ASSERT_TRUE(a && b) << row.pszName;
            const std::vector<int> va = Blocks(*a, 8), vb = Blocks(*b, 8);
            double dSum = 0;
            for (std::size_t i = 0; i < va.size(); ++i)
                dSum += std::abs(va[i] - vb[i]);
            const double dMean = dSum / double(va.size());
            RecordProperty(std::string(row.pszName) + "/" + std::to_string(uSeed),
                           std::to_string(dMean));
            EXPECT_LE(dMean, dBound) << row.pszName << " seed " << uSeed;
        }
    }
}
