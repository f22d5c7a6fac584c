/*
 * Scatters text characters over a background. CheckSettings refuses an empty or all-space letter
 * text, and AutoChoose picks colouring, background, size, count and a letter set. Apply decodes
 * the text into UTF-8 characters and snaps heights to ten classes and angles to 24 steps, so the
 * font table can reuse fonts. It picks places by rejection against the force field and draws each
 * character twice on the destination DC: a darker offset copy, then the colour. The DC's font,
 * text colour, background mode and alignment are saved before the loop and restored after it, also
 * on abort.
 */
#include "FallenLetters.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "gdi/Dc.h"
#include "gdi/TextCodec.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Background...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// An empty string also passes, so CheckSettings tests emptiness first to give its own message.
bool OnlyBlanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    const std::string s = v.Text("m_szLetters");
    if (s.empty()) return "You must type at least one character\nin the \"Letters\" box";
    if (OnlyBlanks(s))
        return "You must type at least one (non space) character\nin the \"Letters\" box";
    return nullptr;
}

const CFilterInfo INFO = {.iDialogId = 182,
                          .pszDialogCaption = "Fallen Letters Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

CFallenLetters::CFallenLetters() {
    SetTableDefaults();
}

const CFilterInfo& CFallenLetters::Info() const {
    return INFO;
}

void CFallenLetters::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bIntensity", m_bIntensity, true).Caption("Intensity");
    t.Bool("m_bSize", m_bSize, false).Caption("Size");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.UInt("m_iLetCol", m_iLetCol, 0).Caption("Let Color").UiRange(0, 10);
    t.UInt("m_iNumLetters", m_iNumLetters, 1050).Caption("Number of Letters").UiRange(1, 2500);
    t.Real("m_AvgSizePcent", m_AvgSizePcent, 8.75).Limits(2.5, 15).Caption("Avg Size %");
    t.Text("m_szLetters", m_szLetters, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").Caption("Letters");
    t.Text("m_szFontname", m_szFontname, 257, "Arial").Caption("Font").Show(EShowAs::FontList);
    t.UInt("m_iCharSet", m_iCharSet, 0).Show(EShowAs::Hidden);
}

void CFallenLetters::AutoChoose(CHsvSelection&, SIZE) {
    m_iLetCol = unsigned(RandomInt(0, 2));
    if (m_iLetCol == 1) {
        // Photo-coloured letters on the photo would vanish: a dark plain ground.
        m_Bkg.ChooseRandomBkg(0.25, 0, 30);
    } else {
        m_Bkg.ChooseRandomBkg(0.6, 35, 30);
        // On the photo the letters are white; on a plain ground they take a colour contrasting
        // with it.
        m_colFore = m_Bkg.m_bImage ? RGB(255, 255, 255) : ContrastColour(m_Bkg.m_col1);
    }
    m_bIntensity = RandomInt(0, 99) < 80;
    m_bSize = RandomBool();
    m_AvgSizePcent = RandomReal(2.5, 9);
    const double s = m_AvgSizePcent / 100;
    // The count follows area over letter size: size 5% and factor 3.5 give 3.5 / 0.001825, about
    // 1918, clamped to 200..12000.
    m_iNumLetters = unsigned(std::clamp(RandomReal(2, 5) / (0.73 * s * s), 200.0, 12000.0));
    const int iLetters = RandomInt(0, 99);
    if (iLetters < 70) {
        std::strcpy(m_szLetters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    } else if (iLetters < 85) {
        std::strcpy(m_szLetters, "0123456789");
    } else {
        // In 15% of cases, 6 to 12 distinct capitals are drawn without repeats, since each pick is
        // erased from the pool, then sorted.
        std::string szAll = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int n = RandomInt(6, 12);
        std::string szPick;
        for (int i = 0; i < n; ++i) {
            const int k = RandomInt(0, int(szAll.size()) - 1);
            szPick += szAll[std::size_t(k)];
            szAll.erase(std::size_t(k), 1);
        }
        std::sort(szPick.begin(), szPick.end());
        std::strcpy(m_szLetters, szPick.c_str());
    }
}

namespace {

// The letters to scatter, each as its UTF-8 bytes: the text decoded as the
// raster layer decodes it, blanks and controls left out; nothing usable
// gives the capitals.
std::vector<std::string> Letters(const char* psz) {
    std::vector<std::string> v;
    // At most 27 bytes are read, the size given in Describe.
    const std::u32string s = gdi::DecodeText(psz, strnlen(psz, 27));
    for (char32_t c : s) {
        // Skipped: space and C0 controls, DEL, the C1 controls and the no-break space.
        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0xa0) continue;
        char b[4];
        int n;
        if (c < 0x80) {
            b[0] = char(c), n = 1;
        } else if (c < 0x800) {
            // Standard UTF-8 encoding by range: for example U+00E9 gives 0xC3 0xA9.
            b[0] = char(0xc0 | (c >> 6)), b[1] = char(0x80 | (c & 0x3f)), n = 2;
        } else if (c < 0x10000) {
            b[0] = char(0xe0 | (c >> 12)), b[1] = char(0x80 | ((c >> 6) & 0x3f));
            b[2] = char(0x80 | (c & 0x3f)), n = 3;
        } else {
            b[0] = char(0xf0 | (c >> 18)), b[1] = char(0x80 | ((c >> 12) & 0x3f));
            b[2] = char(0x80 | ((c >> 6) & 0x3f)), b[3] = char(0x80 | (c & 0x3f)), n = 4;
        }
        v.emplace_back(b, std::size_t(n));
    }
    // If nothing printable is left, the capitals A to Z are used.
    if (v.empty())
        for (char c = 'A'; c <= 'Z'; ++c)
            v.emplace_back(1, c);
    return v;
}

// Class k has height S * 0.3 * (1.7 / 0.3)^(k / 9), so each class is about 1.21 times the one
// before.
constexpr int SIZE_CLASSES = 10; // heights 0.3 to 1.7 times the mean, geometric
constexpr int ANGLES = 24;       // 15 degrees apart

} // namespace

bool CFallenLetters::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;

    SetPercent(ctx.progress, 0, 10, 0, "Background...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    const std::vector<std::string> vLetters = Letters(m_szLetters);
    CFontTable fonts(m_szFontname, int(m_iCharSet & 0xff), gdi::FW_NORMAL);
    const double S = PercentOfDiagonal(std::clamp(m_AvgSizePcent, 2.5, 15.0), dst.Size());
    // Heights snap to a few classes, so each glyph is made once per class and angle.
    int aHeights[SIZE_CLASSES];
    for (int k = 0; k < SIZE_CLASSES; ++k)
        aHeights[k] = std::max(
            1, int(std::lround(S * 0.3 * std::pow(1.7 / 0.3, k / double(SIZE_CLASSES - 1)))));
    // Inverts the height formula: f = 1 gives log(3.33) / log(5.67), about 0.694, times 9 rounds
    // to class 6.
    auto heightClass = [&](double f) {
        const double t = std::log(std::clamp(f, 0.3, 1.7) / 0.3) / std::log(1.7 / 0.3);
        return std::clamp(int(std::lround(t * (SIZE_CLASSES - 1))), 0, SIZE_CLASSES - 1);
    };

    gdi::CDC& dc = *dst.GetDC();
    const gdi::CFont fontOld = dc.GetFont();
    const COLORREF colOldText = dc.GetTextColor();
    const int iOldBkMode = dc.SetBkMode(gdi::TRANSPARENT);
    const int iOldAlign = dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_BASELINE);
    const int n = int(std::min(m_iNumLetters, 20000u));
    // A shared budget of 50 tries per letter stops the loop on a field with almost no bright area.
    const long nMaxTries = 50L * std::max(n, 1);
    const unsigned eCol = std::min(m_iLetCol, 2u);
    long nTries = 0;
    bool bAborted = false;
    for (int i = 0; i < n && nTries < nMaxTries; ++i) {
        // Abort and progress are checked every 32 letters.
        if ((i & 31) == 0) {
            if (ctx.AbortRequested()) {
                bAborted = true;
                break;
            }
            SetPercent(ctx.progress, 10, 100, int(std::int64_t(i) * 100 / std::max(n, 1)));
        }
        // A place, kept as often as the field is bright there.
        double x = 0, y = 0;
        int v = 0;
        bool bFound = false;
        while (nTries < nMaxTries) {
            ++nTries;
            x = RandomReal(0, w), y = RandomReal(0, h);
            v = vField[std::size_t(std::min(int(y), h - 1)) * w + std::min(int(x), w - 1)];
            // A place is kept when v is at least a draw from 0..253: v = 0 is kept about once in
            // 254 tries, and v of 253 or more always is.
            if (!m_bIntensity || v >= RandomInt(0, 253)) {
                bFound = true;
                break;
            }
        }
        // An exhausted try budget ends placing, leaving fewer letters than asked for.
        if (!bFound) break;
        // With size by field, letters grow from 0.3 on dark field to 1.7 on bright field;
        // otherwise they vary from 0.6 to 1.4.
        const double f = m_bSize ? 0.3 + 1.4 * v / 255.0 : RandomReal(0.6, 1.4);
        const int iHeight = aHeights[heightClass(f)];
        const int iAngle = RandomInt(0, ANGLES - 1);
        const std::string& szLetter = vLetters[std::size_t(RandomInt(0, int(vLetters.size()) - 1))];
        COLORREF col = m_colFore;
        if (eCol == 1) {
            float bgr[3];
            // Sampling at x - 0.5 and y - 0.5 reads at the pixel centre; the result comes back in
            // BGR order.
            SampleBilinear(src, x - 0.5, y - 0.5, bgr);
            col = RGB(int(bgr[2] + 0.5f), int(bgr[1] + 0.5f), int(bgr[0] + 0.5f));
        } else if (eCol == 2) {
            const double hue = RandomReal(0, 360), s = RandomReal(0.6, 1),
                         val = RandomReal(0.85, 1);
            double r, g, b;
            HsvToRgb(std::fmod(hue, 360.0), s, val, r, g, b);
            col = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        }
        // The letter turns about its middle: its baseline lies 0.35 of its
        // height below the point, along the letter's own down direction.
        const double a = DegToRad(iAngle * 360.0 / ANGLES);
        const double X = aa * x + 0.35 * iHeight * std::sin(a);
        const double Y = aa * y + 0.35 * iHeight * std::cos(a);
        // Escapement in tenths of a degree, 150 per 15-degree step.
        dc.SelectFont(fonts.Get(iHeight, iAngle * 3600 / ANGLES));
        // A dark side first, so each letter in a heap keeps its own shape.
        const double d = std::max(1.0 * aa, 0.05 * iHeight);
        dc.SetTextColor(ScaleColour(col, 0.3));
        dc.TextOut(int(std::lround(X + d)), int(std::lround(Y + d)), szLetter.data(),
                   int(szLetter.size()));
        dc.SetTextColor(col);
        dc.TextOut(int(std::lround(X)), int(std::lround(Y)), szLetter.data(), int(szLetter.size()));
    }
    dc.SetTextAlign(iOldAlign);
    dc.SetBkMode(iOldBkMode);
    dc.SetTextColor(colOldText);
    dc.SelectFont(fontOld);
    // Abort is reported only after the DC state has been restored.
    if (bAborted) return false;
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
