/*
 * Shows the photo as a turned print with notched edges on a plain background, with a caption in a
 * chosen font. Apply scales a copy of the source to the size percentage at the output's aa level
 * and paints the border inside it. It then turns the copy with the background colour passed for
 * fill and centres it on a background-filled output. DrawBites cuts round notches of the
 * background colour along the turned print's edges, and DrawCaption writes the text last so it
 * lies over everything. If the photo cannot be made or turned, or the font cannot be created,
 * Apply returns false.
 */
#include "CaptionedPhoto.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/Geometry.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const STATUS_TEXTS[] = {"Say cheeeese...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 313,
                          .pszDialogCaption = "Captioned Photo Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::None};

} // namespace

CCaptionedPhoto::CCaptionedPhoto() {
    SetTableDefaults();
}

const CFilterInfo& CCaptionedPhoto::Info() const {
    return INFO;
}

void CCaptionedPhoto::Describe(CParamTable& t) {
    t.Real("m_DegsRot", m_DegsRot, 15.0).Caption("Angle").UiRange(-360, 360);
    t.Real("m_SizePcent", m_SizePcent, 65.0).Limits(5, 125).Caption("Size");
    t.Real("m_NibbleSizePcent", m_NibbleSizePcent, 0.25).Caption("Nibble Size").UiRange(0, 5);
    t.Real("m_BorderSizePcent", m_BorderSizePcent, 0.0).Caption("Border Size").UiRange(0, 20);
    t.Colour("m_colBkg", m_colBkg, RGB(150, 150, 150)).Caption("Background");
    t.Colour("m_colBorder", m_colBorder, RGB(255, 255, 255)).Caption("Border");
    t.Colour("m_colText", m_colText, RGB(0, 0, 0)).Caption("Color");
    t.Real("m_Posx", m_Posx, 0.0).Caption("Text X Pos").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Text Y Pos").UiRange(-1, 1);
    t.Real("m_TextHeightPcent", m_TextHeightPcent, 0.5).Caption("Text Height").UiRange(0.1, 20);
    t.Text("m_szFaceName", m_szFaceName, 260, "Arial").Caption("Font:").Show(EShowAs::FontList);
    t.Text("m_szCaption", m_szCaption, 260, "Use F9 or double click to change this phrase")
        .Caption("Caption");
    // Hidden from the dialog; DrawCaption passes it as the font's character set.
    t.UInt("m_iCharSet", m_iCharSet, 0).Show(EShowAs::Hidden);
}

void CCaptionedPhoto::AutoChoose(CHsvSelection&, SIZE) {
    m_DegsRot = RandomReal(-10.0, 10.0);
    m_SizePcent = RandomReal(50.0, 90.0);
    const double x = RandomReal(1.0, 2.0);
    m_NibbleSizePcent = x;
    // The border percentage is kept at least twice the nibble percentage.
    m_BorderSizePcent = RandomReal(2.0 * x, 10.0);
    m_TextHeightPcent = RandomReal(2.5, 4.0);
    m_colBorder = RGB(255, 255, 255);
    m_colBkg = ScaleColour(RandomColour(), 1.2);
    m_colText = ContrastColour(m_colBkg);
    // The caption centre lands between 0.3 W and 0.55 W, and m_Posy from -0.8 to -0.7 puts its top
    // between 0.85 H and 0.9 H.
    m_Posx = RandomReal(-0.4, 0.1);
    m_Posy = -0.7 + RandomReal(0.0, 1.0) * -0.1;
    std::strcpy(m_szFaceName, "Arial");
    m_iCharSet = 0;
}

bool CCaptionedPhoto::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Say cheeeese...");
    // Photo size in output pixels: an 800-pixel-wide source at 65% and aa 2 gives 1040. The floor
    // of 1 guards against a zero size.
    const int Pw = std::max(1, static_cast<int>(src.Width() * m_SizePcent * aa / 100));
    const int Ph = std::max(1, static_cast<int>(src.Height() * m_SizePcent * aa / 100));
    // The scaled copy is then resized to Pw by Ph; if either step fails, Apply ends with false.
    std::unique_ptr<CDADC> pPhoto = CreateScaledDADC(aa, &src);
    SetPercent(ctx.progress, 0, 15, 100);
    if (!pPhoto || !ResizeImage(pPhoto, SIZE{Pw, Ph})) {
        ZLog(LOG_PENDING, "Captioned Photo: could not make the photo");
        return false;
    }
    // A border of one pixel is not drawn.
    const int c = static_cast<int>(PercentOfDiagonal(m_BorderSizePcent, SIZE{Pw, Ph}));
    if (c >= 2) {
        gdi::CDC* pDC = pPhoto->GetDC();
        // Four strips are painted along the left, right, top and bottom edges, inside the photo,
        // so its size does not change.
        pDC->FillSolidRect(0, 0, c, Ph, m_colBorder);
        pDC->FillSolidRect(Pw - c, 0, c, Ph, m_colBorder);
        pDC->FillSolidRect(0, 0, Pw, c, m_colBorder);
        pDC->FillSolidRect(0, Ph - c, Pw, c, m_colBorder);
    }
    SetPercent(ctx.progress, 0, 25, 100);
    // m_colBkg is passed as the fill colour, the same colour that is painted under the photo next.
    const std::unique_ptr<CDADC> pTurned = CreateRotatedDADC(pPhoto.get(), m_DegsRot, m_colBkg);
    SetPercent(ctx.progress, 0, 35, 100);
    if (!pTurned) {
        ZLog(LOG_PENDING, "Captioned Photo: could not turn the photo");
        return false;
    }
    gdi::CDC* pDC = dst.GetDC();
    pDC->FillSolidRect(0, 0, W, H, m_colBkg);
    // The photo is centred on the output; a turned photo larger than the output gets negative
    // offsets and is cropped evenly.
    pDC->BitBlt((W - pTurned->Width()) / 2, (H - pTurned->Height()) / 2, pTurned->Width(),
                pTurned->Height(), pTurned->GetDC(), 0, 0, gdi::SRCCOPY);
    DrawBites(pDC, Pw, Ph, W, H);
    const bool bOk = DrawCaption(pDC, W, H);
    SetPercent(ctx.progress, 0, 100, 101, "");
    // A caption failure returns false even though the photo has been drawn.
    return bOk && !ctx.AbortRequested();
}

void CCaptionedPhoto::DrawBites(gdi::CDC* pDC, int Pw, int Ph, int W, int H) const {
    // Bite radius in output pixels; at 1 pixel or less, no bites are cut.
    const double m = PercentOfDiagonal(m_NibbleSizePcent, SIZE{W, H});
    if (m <= 1) return;
    // The photo's corners about its centre, turned as the photo was (with y
    // pointing down, a larger polar angle is clockwise on the screen).
    const double a = DegToRad(m_DegsRot);
    const double aCorner[4][2] = {
        {-Pw / 2.0, -Ph / 2.0}, {Pw / 2.0, -Ph / 2.0}, {Pw / 2.0, Ph / 2.0}, {-Pw / 2.0, Ph / 2.0}};
    CRealPoint aPts[4];
    for (int i = 0; i < 4; ++i) {
        const double x = aCorner[i][0], y = aCorner[i][1];
        const double dAngle = std::atan2(y, x) + a, dLen = std::sqrt(x * x + y * y);
        aPts[i] = {dLen * std::cos(dAngle) + W / 2.0, dLen * std::sin(dAngle) + H / 2.0};
    }
    // No pen, so the bites have no outline, and a brush of the background colour; both are
    // restored at the end.
    const gdi::CPen penOld = pDC->SelectPen(gdi::StockPen(gdi::NULL_PEN));
    const gdi::CBrush brushOld = pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, m_colBkg});
    const int g = static_cast<int>(m);
    for (int e = 0; e < 4; ++e) {
        const CRealPoint E = aPts[e], F = aPts[(e + 1) % 4];
        const double L = std::hypot(F.x - E.x, F.y - E.y);
        // About one bite diameter apart, corner to corner; an edge shorter
        // than a bite gets one, at its start.
        const long long k = static_cast<long long>(L / (2 * m)) + 1;
        for (long long i = 0; i < k; ++i) {
            const double t = k > 1 ? static_cast<double>(i) / static_cast<double>(k - 1) : 0.0;
            // Bite centres are truncated to whole pixels, and g is the truncated radius.
            const int x = static_cast<int>(E.x + (F.x - E.x) * t);
            const int y = static_cast<int>(E.y + (F.y - E.y) * t);
            pDC->Ellipse(x - g, y - g, x + g, y + g);
        }
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
}

bool CCaptionedPhoto::DrawCaption(gdi::CDC* pDC, int W, int H) const {
    const std::size_t nBytes = strnlen(m_szCaption, sizeof(m_szCaption));
    // An empty caption succeeds without creating a font.
    if (nBytes == 0) return true;
    const double px = W / 2.0 + (W / 2.0) * m_Posx;
    // m_Posx from -1 to 1 runs left to right; m_Posy of 1 is the top edge and -1 the bottom, since
    // y grows downwards.
    const double py = H / 2.0 - (H / 2.0) * m_Posy;
    gdi::LOGFONT lf{};
    // Measured on the output, so the caption keeps its size at every level;
    // never 0, which would ask for the default size at every level.
    lf.lfHeight = std::max(1, static_cast<int>(PercentOfDiagonal(m_TextHeightPcent, SIZE{W, H})));
    lf.lfWeight = 400;
    lf.lfCharSet = static_cast<BYTE>(m_iCharSet);
    // A face name longer than the request holds is cut, as the request would.
    std::memcpy(lf.lfFaceName, m_szFaceName, strnlen(m_szFaceName, sizeof(lf.lfFaceName) - 1));
    // A face that is not installed is answered by the nearest one there is;
    // only a system without fonts fails.
    const gdi::CFont font = gdi::CFont::CreateFontIndirect(lf);
    if (!font.IsValid()) {
        ZLog(LOG_PENDING, "Could not create font indirect");
        return false;
    }
    const gdi::CFont fontOld = pDC->SelectFont(font);
    // px is the text's horizontal centre and py its top. The old alignment, mode, colour and font
    // are put back after TextOut.
    const int iOldAlign = pDC->SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    const int iOldMode = pDC->SetBkMode(gdi::TRANSPARENT);
    const COLORREF colOld = pDC->SetTextColor(m_colText);
    // nBytes comes from strnlen bounded by the buffer size, so even an unterminated caption is cut
    // off at the end of its buffer.
    pDC->TextOut(static_cast<int>(px), static_cast<int>(py), m_szCaption, static_cast<int>(nBytes));
    pDC->SetTextColor(colOld);
    pDC->SetBkMode(iOldMode);
    pDC->SetTextAlign(iOldAlign);
    pDC->SelectFont(fontOld);
    return true;
}
