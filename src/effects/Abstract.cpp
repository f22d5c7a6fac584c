/*
 * Paints the Abstract effect: the configured background, then a frame, shaded disks and ragged
 * polygons placed at extreme-brightness points of the source. Apply samples a lightly smoothed
 * brightness map on a jittered 10 by 10 grid and keeps 40 slots each of bright and dark samples in
 * CExtremes. Disks with radiating strokes go at the dark points and polygons at the bright ones,
 * coloured from the source or at random. Positions and random sizes are drawn in source pixels and
 * multiplied by the anti-alias level on the destination, so one seed lays out the same picture at
 * every level. DrawShadedDisk gives the pixels of DrawShadedDiskPlain while filling each pixel
 * once.
 */
#include "Abstract.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// These are null-terminated labels for m_eColSource: index 0 takes colours from the image, and any
// other value draws them at random.
const char* const COLOUR_SOURCE_TWO[] = {"From image", "Random", nullptr};

// Apply passes these same strings to SetPercent as each stage starts.
const char* const STATUS_TEXTS[] = {"Background...", "frame",   "darkart",
                                    "brightart",     "extreme", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Only the named fields are set; every other field takes its default or zero value.
const CFilterInfo INFO = {.iDialogId = 257,
                          .pszDialogCaption = "Abstract Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::EllipseOrFrame};

// At most this many points of each kind are kept, and Apply clamps the disk and polygon counts to
// it.
constexpr int NUM_POINTS = 40;
constexpr int STROKES_PER_DISK = 60;

// The lists of the brightest and darkest points found so far.
struct CExtremes {
    // Bright values start at 0 and dark values at 255 (set in the constructor), the weakest
    // possible. A slot that no sample beats keeps the point (0, 0).
    POINT aBright[NUM_POINTS] = {};
    int aBrightValue[NUM_POINTS] = {};
    POINT aDark[NUM_POINTS] = {};
    int aDarkValue[NUM_POINTS] = {};

    CExtremes() { std::fill(std::begin(aDarkValue), std::end(aDarkValue), 255); }

    // The entry to replace: the least (bLeast) or greatest stored value, ties
    // going to a later entry on a random flag; replaced when v beats it, or
    // equals it and a random flag is set.
    static void Insert(POINT* pPoints, int* pValues, bool bLeast, POINT pt, int v) {
        // The first pass finds the slot holding the weakest value. Among equal values, each later
        // one takes over on a coin flip, so the choice among tied slots follows the random stream.
        int iCand = -1;
        for (int i = 0; i < NUM_POINTS; ++i) {
            if (iCand < 0 || (bLeast ? pValues[i] < pValues[iCand] : pValues[i] > pValues[iCand]))
                iCand = i;
            else if (pValues[i] == pValues[iCand] && RandomBool())
                iCand = i;
        }
        const int c = pValues[iCand];
        // The new sample replaces that slot only when it is strictly stronger, or equal and a
        // second coin flip is set. With bLeast true, bright slots at 0 lose to any sample above 0;
        // dark slots at 255 lose to any sample below 255.
        if ((bLeast ? v > c : v < c) || (v == c && RandomBool())) {
            pPoints[iCand] = pt;
            pValues[iCand] = v;
        }
    }
};

COLORREF SourceColour(const CDADC& src, int x, int y) {
    // Rows hold three bytes per pixel in blue, green, red order, which are reversed here into a
    // COLORREF.
    const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

} // namespace

CAbstract::CAbstract() {
    SetTableDefaults();
}

const CFilterInfo& CAbstract::Info() const {
    return INFO;
}

void CAbstract::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // The frame colour is offered only while the frame percentage is above 0.
    t.Colour("m_colFrame", m_colFrame, RGB(120, 120, 120))
        .Caption("Frame Color")
        .EnabledWhen("m_iFramePcent", EEnableOp::Greater, 0);
    t.Enum("m_eColSource", m_eColSource, 0).Caption("Colors").Labels(COLOUR_SOURCE_TWO);
    t.Int("m_iFramePcent", m_iFramePcent, 20).Limits(0, 60).Caption("Frame %");
    t.Int("m_iNumDisks", m_iNumDisks, 20).Limits(0, 40).Caption("Number of Disks");
    t.Int("m_iNumPolys", m_iNumPolys, 20).Limits(0, 40).Caption("Number of Polys");
}

void CAbstract::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumPolys = RandomInt(0, 40);
    m_iNumDisks = RandomInt(0, 40);
    // The random frame is kept to 0..20 percent, inside the 0..60 range a user may set.
    m_iFramePcent = RandomInt(0, 20);
    m_colFrame = RandomColour();
    m_eColSource = RandomBool() ? 0 : 1;
    m_Bkg.ChooseRandomBkg(1.0, 10, 80);
}

void DrawShadedDiskPlain(gdi::CDC& dc, int cx, int cy, int r, int ri, COLORREF c1, COLORREF c2) {
    // Circles are drawn from the rim inwards, each smaller one painting over the last. Every pixel
    // therefore ends in the colour of the smallest circle covering it, at the cost of repainting
    // the centre r - ri + 1 times.
    if (ri <= 0) return;
    const gdi::CPen penOld = dc.GetPen();
    const gdi::CBrush brushOld = dc.GetBrush();
    for (int e = r; e >= ri; --e) {
        // The blend weight runs from 1 at the rim down to 0 at radius ri.
        const COLORREF col = MixColours(double(e - ri) / double(r - ri), c2, c1);
        dc.SelectPen(gdi::CPen{gdi::PS_SOLID, 1, col});
        dc.SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, col});
        dc.Ellipse(cx - e, cy - e, cx + e, cy + e);
    }
    // The pen and brush are put back so the caller's selection survives.
    dc.SelectPen(penOld);
    dc.SelectBrush(brushOld);
}

void DrawShadedDisk(gdi::CDC& dc, int cx, int cy, int r, int ri, COLORREF c1, COLORREF c2,
                    CDiskScratch& scratch) {
    // Unlike the plain form, circles go smallest first, so each pixel is filled once, by the first
    // circle that reaches it.
    if (ri <= 0 || r < ri) return;
    // A one-pixel pen and a brush of one colour cover the circle through the
    // outline's outer edge: the box [cx - e, cx + e] with round corners of
    // radius e. Each row of such a circle is one run around the centre, so the
    // pixels already given to smaller circles form one run per row too.
    const RECT rcClip = dc.GetClipBox();
    // The row bookkeeping spans the disk's full height, from cy - r to cy + r; for r = 4 that is 9
    // rows. A vLeft value above vRight marks a row no circle has filled yet.
    const int iTop = cy - r, iRows = 2 * r + 1;
    scratch.vLeft.assign(std::size_t(iRows), INT_MAX);
    scratch.vRight.assign(std::size_t(iRows), INT_MIN);
    for (int e = ri; e <= r; ++e) {
        const COLORREF col = MixColours(double(e - ri) / double(r - ri), c2, c1);
        scratch.vSpans.clear();
        // Spans come back clipped to the clip box's rows, so only visible rows are touched.
        gdi::RasteriseRoundBox(cx - e, cy - e, cx + e, cy + e, e, e, rcClip.top, rcClip.bottom,
                               scratch.vSpans);
        for (const gdi::CRowSpan& s : scratch.vSpans) {
            int& a = scratch.vLeft[std::size_t(s.y - iTop)];
            int& b = scratch.vRight[std::size_t(s.y - iTop)];
            // This is the first circle on this row, so the whole span is new.
            if (a > b) {
                dc.FillSpan(s.y, s.x0, s.x1, col);
                a = s.x0, b = s.x1;
                continue;
            }
            // Otherwise the earlier circles already hold one run inside this span, so only the
            // parts left and right of it are new. That is at most two fills per row for each
            // circle.
            if (s.x0 < a) dc.FillSpan(s.y, s.x0, std::min(a, s.x1), col);
            if (s.x1 > b) dc.FillSpan(s.y, std::max(b, s.x0), s.x1, col);
            a = std::min(a, s.x0), b = std::max(b, s.x1);
        }
    }
}

bool CAbstract::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    gdi::CDC& dc = *dst.GetDC();
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 100, 0, "Background...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    // The brightest and darkest of 10 x 10 jittered samples of a lightly
    // smoothed brightness map.
    CHsvSelection hsvExtremes;
    hsvExtremes.SetSmooth(2);
    std::uint8_t* pFF = CreateForceField(&src, hsvExtremes, ctx.progress);
    // Without a force field the effect fails, with only the background drawn.
    if (!pFF) return false;
    CExtremes ext;
    for (int j = 0; j < 10; ++j) {
        // Samples jitter by up to half a cell around each cell centre. For w = 1000 the centres
        // are 50, 150, ..., 950, and a sample lands anywhere within 50 pixels of one, clamped into
        // the image.
        const int X = j * w / 10 + w / 20;
        for (int k = 0; k < 10; ++k) {
            const int Y = k * h / 10 + h / 20;
            int x = X + RandomInt(-w / 20, w / 20);
            int y = Y + RandomInt(-h / 20, h / 20);
            x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
            const int v = GetFFValue(pFF, x, y, src.Size());
            // Each sample is offered to both lists, so one point can end up in both.
            CExtremes::Insert(ext.aBright, ext.aBrightValue, true, POINT{x, y}, v);
            CExtremes::Insert(ext.aDark, ext.aDarkValue, false, POINT{x, y}, v);
        }
        if (ctx.AbortRequested()) {
            // The force field is released on the abort path as well as after the loop.
            ReleaseForceFieldRam(pFF);
            return false;
        }
        // j * 100 / 9 reaches 100 at the last column.
        SetPercent(ctx.progress, 10, 80, j * 100 / 9, "extreme");
    }
    ReleaseForceFieldRam(pFF);

    const gdi::CPen penOld = dc.GetPen();
    const gdi::CBrush brushOld = dc.GetBrush();
    // Every exit after the first pen selection goes through restore, so the DC gets its own pen
    // and brush back.
    auto restore = [&] {
        dc.SelectPen(penOld);
        dc.SelectBrush(brushOld);
    };
    auto selectColour = [&](COLORREF col) {
        dc.SelectPen(gdi::CPen{gdi::PS_SOLID, 1, col});
        dc.SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, col});
    };

    // Four jittered bands frame the picture.
    SetPercent(ctx.progress, 0, 100, 10, "frame");
    // The frame share is held to 0..100 here, although the table limits it to 60.
    const int p = std::clamp(m_iFramePcent, 0, 100);
    if (p != 0) {
        // The inner corners are inset by p percent of each side, then jittered by up to a quarter
        // of the summed source insets, scaled by aa. For W = 2000, H = 1000, p = 20 and aa = 2: c
        // = 400, d = 200, iJitter = (200 + 100) / 4 = 75, so a corner moves up to 150 pixels and
        // stays on the canvas.
        const int c = p * W / 100, d = p * H / 100;
        POINT P[4] = {{c, d}, {W - c, d}, {W - c, H - d}, {c, H - d}};
        // Random sizes are drawn in pixels of the original and scaled by the
        // level, here and below: one seed gives one composition at every level.
        const int iJitter = (p * w / 100 + p * h / 100) / 4;
        for (POINT& pt : P) {
            pt.x = std::clamp(pt.x + aa * RandomInt(-iJitter, iJitter), 0, W - 1);
            pt.y = std::clamp(pt.y + aa * RandomInt(-iJitter, iJitter), 0, H - 1);
        }
        selectColour(m_colFrame);
        // The top, right, bottom and left quadrilaterals each run from the canvas edge to the
        // jittered inner quad; together they cover everything outside it.
        const POINT aBands[4][4] = {{{0, 0}, {W, 0}, P[1], P[0]},
                                    {{W, 0}, P[1], P[2], {W, H}},
                                    {P[3], P[2], {W, H}, {0, H}},
                                    {P[3], P[0], {0, 0}, {0, H}}};
        for (const auto& band : aBands)
            dc.Polygon(band, 4);
    }

    // Shaded disks with radiating strokes at the dark points.
    SetPercent(ctx.progress, 0, 100, 20, "darkart");
    // These are the disk radii on the destination, with the inner radius half the outer. W + H =
    // 3000 gives r = 100 and ri = 50; at aa = 2, the source's w + h = 1500 gives r1 = 50 and ri1 =
    // 25.
    const int r = (W + H) / 30;
    const int ri = r * 50 / 100;
    const int r1 = (w + h) / 30, ri1 = r1 * 50 / 100; // the same at level 1
    // The two colour modes make different random draws, so the random stream from here on depends
    // on the colour source.
    const bool bRandomColours = m_eColSource != 0;
    CDiskScratch scratch;
    for (int i = 0; i < std::clamp(m_iNumDisks, 0, NUM_POINTS); ++i) {
        POINT pt = ext.aDark[i];
        COLORREF c1, c2;
        if (bRandomColours) {
            c1 = RandomColour();
            c2 = RandomColour();
        } else {
            // In image mode the centre moves up to r1 / 2 from the dark point. The inner colour c1
            // comes from the moved centre, and the rim colour c2 from the dark point itself.
            const POINT ptOrig = pt;
            pt.x = std::clamp(pt.x + RandomInt(-r1 / 2, r1 / 2), 0, w - 1);
            pt.y = std::clamp(pt.y + RandomInt(-r1 / 2, r1 / 2), 0, h - 1);
            c1 = SourceColour(src, pt.x, pt.y);
            c2 = SourceColour(src, ptOrig.x, ptOrig.y);
        }
        const int cx = aa * pt.x, cy = aa * pt.y;
        // The test uses the level-1 inner radius, so a tiny source skips disks and strokes alike
        // at every level. ri1 is 0 when w + h is under 60.
        if (ri1 > 0) {
            DrawShadedDisk(dc, cx, cy, r, ri, c1, c2, scratch);
            // Strokes one pixel of the original wide, as at level 1.
            dc.SelectPen(gdi::CPen{gdi::PS_SOLID, aa, c2});
            dc.SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, c2});
            for (int s = 0; s < STROKES_PER_DISK; ++s) {
                // Each stroke starts on the rim at a random angle and heads in an independent
                // random direction. Its length is 2 to r1 - ri1 source pixels scaled by aa: for r1
                // = 50, that is 2 to 25, times aa.
                const double dTheta = RandomReal(-PI, PI);
                const int x = static_cast<int>(std::cos(dTheta) * r + cx);
                const int y = static_cast<int>(std::sin(dTheta) * r + cy);
                const double dAngle = RandomReal(-PI, PI);
                const int iLength = aa * RandomInt(2, r1 - ri1);
                DrawInsectStroke(x, y, dAngle, iLength, &dc, nullptr);
            }
        }
        if (ctx.AbortRequested()) {
            restore();
            return false;
        }
    }

    // Ragged ten-corner polygons at the bright points.
    SetPercent(ctx.progress, 0, 100, 80, "brightart");
    // Polygon corners scatter up to s source pixels each way from the bright point. Ten random
    // corners joined in drawing order give a crossing, ragged outline.
    const int s = (w + h) / 30;
    for (int i = 0; i < std::clamp(m_iNumPolys, 0, NUM_POINTS); ++i) {
        const POINT pt = ext.aBright[i];
        selectColour(bRandomColours ? RandomColour() : SourceColour(src, pt.x, pt.y));
        POINT aCorners[10];
        for (POINT& c : aCorners) {
            c.x = aa * pt.x + aa * RandomInt(-s, s);
            c.y = aa * pt.y + aa * RandomInt(-s, s);
        }
        dc.Polygon(aCorners, 10);
        if (ctx.AbortRequested()) {
            restore();
            return false;
        }
    }
    restore();
    SetPercent(ctx.progress, 0, 10, 101, "");
    // An abort during the last polygon still reports failure.
    return !ctx.AbortRequested();
}
