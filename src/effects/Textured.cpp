#include "Textured.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/Textures.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Textured...", nullptr};

const CFilterInfo INFO = {.iDialogId = 327,
                          .pszDialogCaption = "Textured Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

std::uint8_t Clamp8(double v) {
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5));
}

// The texture names with the prefix, sorted, so that a random pick is the same
// on every machine holding the same files.
std::vector<std::string> TextureFiles(const char* pszPrefix) {
    std::vector<std::string> v;
    std::error_code ec;
    const std::string szPre = pszPrefix;
    for (const auto& e : std::filesystem::directory_iterator(GetTexturesFolder(), ec)) {
        std::string s = e.path().filename().string();
        if (s.size() < szPre.size() + 4) continue;
        auto lower = [](std::string x) {
            for (char& ch : x)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            return x;
        };
        const std::string l = lower(s), lp = lower(szPre);
        if (l.compare(0, lp.size(), lp) != 0 || l.substr(l.size() - 4) != ".jpg") continue;
        v.push_back(s.substr(0, s.find('.')));
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The level L at which the pixels with values >= L first reach pcent % of all
// pixels; 256 (nothing) for 0 %.
int LevelFromTop(const std::uint8_t* pMap, std::size_t n, double dPcent) {
    if (dPcent <= 0) return 256;
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++hist[pMap[i]];
    const double dWant = dPcent / 100.0 * double(n);
    double dSum = 0;
    for (int L = 255; L > 0; --L) {
        dSum += double(hist[L]);
        if (dSum >= dWant) return L;
    }
    return 0;
}

// A texture laid over the destination: its colours, raw luminance, and a grain
// 0..255 stretched between the tile's 1st and 99th percentile (the shipped
// tiles are pale and flat, so the raw tile hardly shows).
struct CGrain {
    std::vector<std::uint8_t> vTile; // b, g, r per destination pixel
    std::vector<float> vLum;
    std::vector<std::uint8_t> vGrain;
};

void AcquireGrain(const char* pszName, SIZE szDest, int aa, SIZE szSrc, CGrain& out) {
    const std::size_t n = std::size_t(szDest.cx) * szDest.cy;
    out.vTile.assign(n * 3, 0);
    out.vLum.assign(n, 0);
    out.vGrain.assign(n, 0);
    // The weave keeps its size relative to the picture at every level and size.
    const double dDiag = std::hypot(double(szSrc.cx), double(szSrc.cy));
    const int iStretch = aa * std::max(1, int(std::lround(dDiag / 1400)));
    CDADC* pTex = AcquireTexture(pszName, szDest, iStretch);
    if (pTex) {
        for (int y = 0; y < szDest.cy; ++y) {
            const std::uint8_t* p = pTex->Row(y);
            std::copy(p, p + std::size_t(szDest.cx) * 3,
                      &out.vTile[std::size_t(y) * szDest.cx * 3]);
        }
        DadcPool().Release(pTex);
    } else {
        static std::mutex s_Mutex;
        static std::set<std::string> s_Logged;
        {
            const std::lock_guard<std::mutex> lock(s_Mutex);
            if (s_Logged.insert(pszName).second) ZLog(LOG_TRACE, "Texture %s not found", pszName);
        }
        // A paper of soft value-noise fibres with a fine tooth.
        const int cx = 150, cy = std::max(1, int(std::lround(150.0 * szDest.cy / szDest.cx)));
        const CValueNoise paper(cx, cy, 2);
        const std::uint32_t key = std::uint32_t(RandomDraw());
        for (int y = 0; y < szDest.cy; ++y)
            for (int x = 0; x < szDest.cx; ++x) {
                const double v = paper.At((x + 0.5) / szDest.cx, (y + 0.5) / szDest.cy);
                const double tooth = (HashNoise(key, x / aa, y / aa) & 255) / 255.0;
                const double f = 0.9 + 0.14 * (0.7 * v + 0.3 * tooth);
                std::uint8_t* q = &out.vTile[(std::size_t(y) * szDest.cx + x) * 3];
                q[0] = Clamp8(220 * f), q[1] = Clamp8(230 * f), q[2] = Clamp8(235 * f);
            }
    }
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* q = &out.vTile[3 * i];
        out.vLum[i] = 0.114f * q[0] + 0.587f * q[1] + 0.299f * q[2];
        ++hist[std::min(255, int(out.vLum[i]))];
    }
    int lo = 0, hi = 255;
    for (std::size_t s = 0; lo < 255 && (s += hist[lo]) < n / 100;)
        ++lo;
    for (std::size_t s = 0; hi > 0 && (s += hist[hi]) < n / 100;)
        --hi;
    const double dSpan = std::max(4, hi - lo);
    for (std::size_t i = 0; i < n; ++i)
        out.vGrain[i] = Clamp8((out.vLum[i] - lo) * 255.0 / dSpan);
}

} // namespace

CTextured::CTextured() {
    SetTableDefaults();
}

const CFilterInfo& CTextured::Info() const {
    return INFO;
}

void CTextured::Describe(CParamTable& t) {
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50).Caption("White Thresh %");
    t.Text("m_szTexture", m_szTexture, 264, "Texture-1")
        .Caption("Texture")
        .Show(EShowAs::TextureList, "Texture");
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}

void CTextured::AutoChoose(CHsvSelection&, SIZE) {
    m_iWhiteThreshPcent = RandomInt(5, 40);
    const std::vector<std::string> vNames = TextureFiles("Texture");
    if (!vNames.empty()) {
        const std::string& s = vNames[std::size_t(RandomInt(0, int(vNames.size()) - 1))];
        std::snprintf(m_szTexture, sizeof m_szTexture, "%s", s.c_str());
    }
    switch (RandomInt(1, 4)) {
    case 1:
        std::copy(STANDARD_PALETTE, STANDARD_PALETTE + 25, m_Palette);
        break;
    case 2: // earthy dyes
        m_Palette[0] = RGB(0, 0, 0);
        m_Palette[1] = RGB(255, 255, 255);
        for (int i = 2; i < 25; ++i) {
            const double h = RandomReal(0, 360), s = RandomReal(0.2, 0.7),
                         v = RandomReal(0.15, 0.95);
            float r, g, b;
            HsvToRgbF(float(h), float(s), float(v), r, g, b);
            m_Palette[i] = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        }
        break;
    case 3: { // a two-colour ramp through dark mid-tones
        const COLORREF a = RandomColour(), b = RandomColour();
        for (int i = 0; i < 25; ++i) {
            const double t = i / 24.0;
            const double dark = 1 - 0.5 * std::sin(t * 3.14159265358979);
            m_Palette[i] = ScaleColour(MixColours(t, b, a), dark);
        }
        break;
    }
    default:
        m_Palette[0] = RGB(0, 0, 0);
        m_Palette[1] = RGB(255, 255, 255);
        for (int i = 2; i < 25; ++i)
            m_Palette[i] = RandomColour();
        break;
    }
}

bool CTextured::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Textured...");
    SetPercent(ctx.progress, 0, 100, 0);

    CGrain grain;
    AcquireGrain(m_szTexture, dst.Size(), aa, sz, grain);
    double dMeanT = 0;
    for (std::size_t i = 0; i < grain.vLum.size(); ++i)
        dMeanT += grain.vLum[i];
    dMeanT = std::max(1.0, dMeanT / double(grain.vLum.size()));

    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vSmooth(n * 3);
    for (int y = 0; y < sz.cy; ++y) {
        const std::uint8_t* p = src.Row(y);
        float* q = &vSmooth[std::size_t(y) * sz.cx * 3];
        for (int i = 0; i < sz.cx * 3; ++i)
            q[i] = p[i];
    }
    BoxBlur(vSmooth.data(), sz, 3, std::max(1, int(std::lround(PercentOfDiagonal(0.2, sz)))), 2);
    std::vector<std::uint8_t> vY(n);
    for (std::size_t i = 0; i < n; ++i)
        vY[i] = std::uint8_t(std::clamp(0.114f * vSmooth[3 * i] + 0.587f * vSmooth[3 * i + 1] +
                                            0.299f * vSmooth[3 * i + 2] + 0.5f,
                                        0.0f, 255.0f));
    const int iLw = LevelFromTop(vY.data(), n, std::clamp(m_iWhiteThreshPcent, 0, 50));

    CNearestColourCache cache(m_Palette, 25);
    for (int Y = 0; Y < H; ++Y) {
        const int sy = std::min(sz.cy - 1, Y / aa);
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const int sx = std::min(sz.cx - 1, X / aa);
            const std::size_t si = std::size_t(sy) * sz.cx + sx;
            const std::size_t di = std::size_t(Y) * W + X;
            const double g = grain.vGrain[di] / 127.5 - 1;
            // The weave dithers the dye choice, so colour borders break along threads.
            const float* c = &vSmooth[3 * si];
            const double d = 0.1 * 255 * g;
            const COLORREF dye =
                cache.Nearest(Clamp8(c[2] + d), Clamp8(c[1] + d), Clamp8(c[0] + d));
            const std::uint8_t* t = &grain.vTile[3 * di];
            const double shade =
                std::clamp(grain.vLum[di] / dMeanT, 0.5, 1.5) * (1 + 0.18 * g) * 0.92;
            const double b = SmoothStep(iLw - 5, iLw + 5, vY[si] + 8 * g);
            const double dye3[3] = {double(GetBValue(dye)), double(GetGValue(dye)),
                                    double(GetRValue(dye))};
            for (int k = 0; k < 3; ++k)
                pOut[3 * X + k] = Clamp8(dye3[k] * shade * (1 - b) + t[k] * b);
        }
        SetPercent(ctx.progress, 0, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
