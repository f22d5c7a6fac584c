/*
 * Turns the image's force field, one byte of height per pixel, into a coloured relief map. Apply
 * fills the destination with the water colour and then sorts each height into water, plain, hill,
 * a hill-to-rock blend, rock or snow using the four thresholds. Each land cell is shaded by its
 * rise over the painted cell above it and given a little colour grain. Water cells are never
 * painted, so the first fill shows through. Heights are read from a transposed copy, one column at
 * a time, and the colours are buffered in strips of 32 columns before being written out row by
 * row. With contours on, the field (halved when it is large enough) goes to Contour under a
 * drawing mode registered here, which colours each line by its level and can print height labels.
 */
#include "ReliefMap.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Water Analysis...splosh...", nullptr};
// Set with SetStatusText in this order: before colouring starts, once column progress passes 70%,
// and before contouring.
const char* const STAGE_TEXTS[] = {"Soil Analysis...", "Mountain growth...", "Snowing...", nullptr};

const CFilterInfo INFO = {.iDialogId = 176,
                          .pszDialogCaption = "Aerial View Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 2,
                          .iInitialUseCount = 0};

constexpr COLORREF DEFAULT_WATER = RGB(58, 207, 224);
constexpr COLORREF DEFAULT_PLAIN = RGB(117, 215, 106);
// The hill default equals the plain default, so with the defaults the two classes differ only in
// their slope shading and in the blend towards barren.
constexpr COLORREF DEFAULT_HILL = RGB(117, 215, 106);
constexpr COLORREF DEFAULT_BARREN = RGB(225, 193, 64);
constexpr COLORREF DEFAULT_SNOW = RGB(255, 255, 255);

// Equal to the effect's type number; it is both the key given to RegisterContourMode and the
// req.iMode that selects DrawReliefContour.
constexpr int CONTOUR_MODE = 77;
// Polylines with fewer points than this are skipped entirely, so tiny closed loops leave no marks.
constexpr int MIN_CONTOUR_POINTS = 8;
constexpr int LABEL_SPACING = 90; // segments between two height labels

// What the contour drawing needs of the effect. The label counter counts
// segments between labels; it runs on over the lines of one render only, so
// a picture never depends on what was drawn before it.
struct CContourData {
    COLORREF colWater = 0;
    // Compared against each contour level to choose the line colour; they are held as long long so
    // they match the widened thresholds in Apply.
    long long llSeaLevel = 0;
    long long llSnowLine = 0;
    bool bNumbered = false;
    // Mutable because the drawing callback only reaches the data through a const pointer and still
    // has to count segments.
    mutable int iLabelCounter = 0;
};

// Called with each contour line; the points are multiplied by the destination size, so they are
// fractions of the picture, and the level is on the 0..255 height scale.
void DrawReliefContour(const CContourRequest& req, double dLevel, const CRealPoint* pPts,
                       int nPts) {
    // Short lines are skipped, and so are calls that have no DC or no mode data to read.
    if (nPts < MIN_CONTOUR_POINTS || !req.pDC || !req.pModeData) return;
    // Once an abort is requested, no further lines are drawn.
    if (req.pProgress && req.pProgress->AbortRequested()) return;
    const auto& data = *static_cast<const CContourData*>(req.pModeData);
    // Land between sea level and snow line gets this grey-blue. Lines below the sea are drawn in
    // the water colour scaled by 0.66, and lines above the snow line in a pale blue.
    COLORREF col = RGB(100, 100, 120);
    if (dLevel < static_cast<double>(data.llSeaLevel))
        col = ScaleColour(data.colWater, 0.66);
    else if (dLevel > static_cast<double>(data.llSnowLine))
        col = RGB(190, 190, 255);
    gdi::CDC& dc = *req.pDC;
    // The pen is two pixels wide at AA level 4, so the line keeps its weight in the oversized
    // destination.
    dc.SelectPen(gdi::CPen{gdi::PS_SOLID, req.iAALevel == 4 ? 2 : 1, col});
    dc.SetTextColor(col);
    char szLabel[32];
    // The level is divided by 2.55, truncated and multiplied by 10: level 32 gives 12.5, then 12,
    // then "120m", and level 255 gives "1000m".
    std::snprintf(szLabel, sizeof szLabel, "%dm", static_cast<int>(dLevel / 2.55) * 10);
    auto scaled = [&req](const CRealPoint& p) {
        return POINT{static_cast<std::int32_t>(p.x * req.iDestWidth),
                     static_cast<std::int32_t>(p.y * req.iDestHeight)};
    };
    const POINT p0 = scaled(pPts[0]);
    dc.MoveTo(p0.x, p0.y);
    for (int i = 1; i < nPts; ++i) {
        const POINT p = scaled(pPts[i]);
        dc.LineTo(p.x, p.y);
        if (!data.bNumbered) continue;
        // A label is printed at the end of the current segment once more than LABEL_SPACING
        // segments have passed. The counter is then reset and raised to 1 on the next line, so
        // labels come every 91 segments.
        if (data.iLabelCounter > LABEL_SPACING) {
            dc.TextOut(p.x, p.y, szLabel, static_cast<int>(std::strlen(szLabel)));
            // Text leaves the current position alone; the line goes on from p.
            data.iLabelCounter = 0;
        }
        // The counter carries over between lines of the same render, because every line shares one
        // CContourData.
        ++data.iLabelCounter;
    }
}

void RegisterContourDrawing() {
    static std::once_flag once;
    // call_once registers the mode a single time per process, even if several renders reach this
    // point at once.
    std::call_once(once, [] { RegisterContourMode(CONTOUR_MODE, DrawReliefContour); });
}

// The map turned on its side, so that a column of the image is a run of bytes.
void Transpose(const std::uint8_t* pIn, int w, int h, std::vector<std::uint8_t>& vOut) {
    // The output is column-major, with index x*h+y. For example, with w=3 and h=2, pixel (2,1)
    // lands at 2*2+1=5.
    vOut.resize(std::size_t(w) * h);
    // The copy works in 64x64 tiles, so both the row reads and the strided writes stay within a
    // small block of memory at a time.
    constexpr int B = 64;
    for (int y0 = 0; y0 < h; y0 += B)
        for (int x0 = 0; x0 < w; x0 += B) {
            const int y1 = std::min(h, y0 + B), x1 = std::min(w, x0 + B);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* p = pIn + std::size_t(y) * w;
                for (int x = x0; x < x1; ++x)
                    vOut[std::size_t(x) * h + y] = p[x];
            }
        }
}

} // namespace

CReliefMap::CReliefMap() {
    SetTableDefaults();
}

const CFilterInfo& CReliefMap::Info() const {
    return INFO;
}

void CReliefMap::Describe(CParamTable& t) {
    t.Bool("m_bContours", m_bContours, false).Caption("Contours");
    t.Bool("m_bNumbered", m_bNumbered, false).Caption("Numbered");
    t.Colour("m_colBarren", m_colBarren, DEFAULT_BARREN).Caption("Barren Color");
    t.Colour("m_colPlain", m_colPlain, DEFAULT_PLAIN).Caption("Plain Color");
    t.Colour("m_colHill", m_colHill, DEFAULT_HILL).Caption("Hill Color");
    t.Colour("m_colSnow", m_colSnow, DEFAULT_SNOW).Caption("Snow Color");
    t.Colour("m_colWater", m_colWater, DEFAULT_WATER).Caption("Water Color");
    // The defaults space the thresholds 51 apart: sea 51, hills 102, barren 153, snow 204.
    t.UInt("m_iBarrenStart", m_iBarrenStart, 153).Caption("Barren Start").UiRange(0, 255);
    t.UInt("m_iHillStart", m_iHillStart, 102).Caption("Hills Start").UiRange(0, 255);
    t.UInt("m_iSeaLevel", m_iSeaLevel, 51).Caption("Sea Level").UiRange(0, 255);
    t.UInt("m_iSnowLine", m_iSnowLine, 204).Caption("Snow Line").UiRange(0, 255);
}

void CReliefMap::AutoChoose(CHsvSelection& hsv, SIZE) {
    // Each threshold is drawn from a range that starts at the previous one, which keeps sea <=
    // hill <= barren <= snow.
    m_iSeaLevel = static_cast<unsigned>(RandomInt(0, 85));
    m_iHillStart = static_cast<unsigned>(RandomInt(static_cast<int>(m_iSeaLevel), 127));
    m_iBarrenStart = static_cast<unsigned>(RandomInt(static_cast<int>(m_iHillStart), 191));
    m_iSnowLine = static_cast<unsigned>(RandomInt(static_cast<int>(m_iBarrenStart), 255));
    hsv.SetSmooth(RandomInt(2, 4));
    hsv.SetInvert(RandomBool());
    m_colWater = WobbleColor(DEFAULT_WATER, 0.1);
    m_colPlain = WobbleColor(DEFAULT_PLAIN, 0.1);
    m_colHill = WobbleColor(DEFAULT_HILL, 0.1);
    m_colBarren = WobbleColor(DEFAULT_BARREN, 0.1);
    m_colSnow = WobbleColor(DEFAULT_SNOW, 0.1);
    // About a third of the random choices get contours.
    m_bContours = RandomInt(0, 100) > 66;
    if (m_bContours) {
        // Contour maps replace the smoothing of 2..4 chosen above with a heavier 4..8, which gives
        // smoother contour lines.
        hsv.SetSmooth(RandomInt(4, 8));
        m_bNumbered = RandomBool();
    }
}

bool CReliefMap::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Water Analysis...splosh...");
    // A null field means it could not be built, and the effect fails.
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    SetStatusText(ctx.progress, "Soil Analysis...");
    // Water cells are never written later, so this fill is what shows for them.
    dst.GetDC()->FillSolidRect(0, 0, W, H, m_colWater);

    // Heights wider than a byte: presets may carry any unsigned value.
    const long long sea = m_iSeaLevel, hill = m_iHillStart, rock = m_iBarrenStart,
                    snow = m_iSnowLine;
    // These are midpoints, rounded towards the middle threshold. With the defaults (sea 51, hill
    // 102, rock 153, snow 204) they give hillRockStart 128, rockSnowStart 178, plainHillMid 76 and
    // hillRockMid 127. The barren threshold itself therefore falls inside the blended band.
    const long long hillRockStart = rock - (rock - hill) / 2;
    const long long rockSnowStart = rock + (snow - rock) / 2;
    const long long plainHillMid = sea + (hill - sea) / 2;
    const long long hillRockMid = hill + (rock - hill) / 2;

    // The heights are read column by column (the slope runs down each column
    // and the colour grain draws in that order), so the map is turned on its
    // side first; the colours of a strip of columns are kept and written out
    // row by row.
    constexpr int STRIP = 32;
    // Bit 24 lies above the 24 colour bits and marks cells that were painted. Water cells are
    // stored as 0, so flush leaves them alone.
    constexpr std::uint32_t PAINTED = 0x01000000;
    std::vector<std::uint8_t> vColumns;
    std::vector<std::uint32_t> vStrip;
    // If either buffer cannot be allocated, the force field is freed and the failure is logged
    // before returning.
    try {
        Transpose(pFF, w, h, vColumns);
        vStrip.resize(std::size_t(STRIP) * h);
    } catch (const std::bad_alloc&) {
        ReleaseForceFieldRam(pFF);
        ZLog(LOG_PENDING, "Relief Map: not enough memory for a %d x %d picture", w, h);
        return false;
    }
    // Writes columns x0..x1-1 of the strip into the destination, row by row, one enlarged block
    // per source pixel.
    auto flush = [&](int x0, int x1) {
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t c = vStrip[std::size_t(x - x0) * h + y];
                if (c & PAINTED) PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
            }
    };

    enum EClass { WATER, PLAIN, HILL, MIXED, ROCK, SNOW };
    // The height of the last painted cell, used for slope shading. Water cells do not update it.
    int prev = 0;
    bool bAborted = false;
    int x0 = 0;
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* pCol = vColumns.data() + std::size_t(x) * h;
        std::uint32_t* pOut = vStrip.data() + std::size_t(x - x0) * h;
        for (int y = 0; y < h; ++y) {
            const int v = pCol[y];
            EClass e;
            double t = 0.0;
            // Snow is tested first, so any height above the snow line is snow whatever the other
            // thresholds are. After that come water, plain, rock at or above rockSnowStart, and
            // hill at or below hillRockStart.
            if (v > snow)
                e = SNOW;
            else if (v < sea)
                e = WATER;
            else if (v < hill)
                e = PLAIN;
            else if (v >= rockSnowStart)
                e = ROCK;
            else if (v <= hillRockStart)
                e = HILL;
            else {
                e = MIXED;
                // This branch runs only when hillRockStart < v < rockSnowStart, so the divisor is
                // positive. With the defaults, v=150 gives t=(150-128)/50=0.44.
                t = static_cast<double>(v - hillRockStart) /
                    static_cast<double>(rockSnowStart - hillRockStart);
            }
            if (e == WATER) {
                pOut[y] = 0;
                continue;
            }
            // Snow keeps this starting value, because the switch leaves it untouched.
            COLORREF col = m_colSnow;
            switch (e) {
            case PLAIN:
                col = m_colPlain;
                break;
            case HILL:
                col = m_colHill;
                break;
            case MIXED:
                col = MixColours(t, m_colBarren, m_colHill);
                break;
            case ROCK:
                col = m_colBarren;
                break;
            default:
                break;
            }
            if (y == 0) prev = v;
            double s = 1.0;
            // Low plains and hills get flatter shading: s is 0 below plainHillMid and rises to 1
            // at hillRockMid. With the defaults, v=100 gives (100-76)/51, about 0.47.
            if ((e == PLAIN || e == HILL) && v <= hillRockMid) {
                if (v < plainHillMid)
                    s = 0.0;
                else if (hillRockMid > plainHillMid) // equal middles leave the slope whole
                    s = static_cast<double>(v - plainHillMid) /
                        static_cast<double>(hillRockMid - plainHillMid);
            }
            // The brightness factor is 1 plus six times the rise over 255, scaled by s and floored
            // at 0.1. A rise of 17 at s=1 gives 1.4, while a drop of 51 would give -0.2 and is
            // held at 0.1.
            const double f = std::max(0.1, (v - prev) * 6 / 255.0 * s + 1.0);
            col = ScaleColour(col, f);
            // Snow is left without grain.
            if (e != SNOW) col = WobbleColor(col, 0.09);
            pOut[y] = PAINTED | col;
            prev = v;
        }
        // Abort and progress once a column, as the columns are walked.
        if (ctx.AbortRequested()) {
            // On abort, the columns finished so far in the current strip are still written out.
            flush(x0, x + 1);
            bAborted = true;
            break;
        }
        // The strip is flushed when it holds 32 columns or when the last column is done, and the
        // next strip then starts at x+1.
        if (x + 1 - x0 == STRIP || x + 1 == w) {
            flush(x0, x + 1);
            x0 = x + 1;
        }
        const int p = x * 100 / w;
        // Colouring covers the 5..80 progress band, and contouring uses 80..100.
        SetPercent(ctx.progress, 5, 80, p);
        if (p > 70) SetStatusText(ctx.progress, "Mountain growth...");
    }
    SetStatusText(ctx.progress, "Snowing...");

    if (!bAborted && m_bContours) {
        const SIZE szFF{w, h};
        SIZE szMap = szFF;
        // The field is halved only when both halves are over 20. For example, 100x60 becomes
        // 50x30, while 30x400 stays at full size.
        if (w / 2 > 20 && h / 2 > 20) szMap = {w / 2, h / 2};
        // A map of the source's own size is the field itself.
        std::uint8_t* pMap =
            szMap.cx == w && szMap.cy == h ? pFF : CreateResizedForceField(pFF, szFF, szMap);
        // If the resized field could not be made, the contours are skipped.
        if (pMap) {
            RegisterContourDrawing();
            // The label counter starts at 0 with every render, because the data lives only for
            // this call.
            const CContourData data{m_colWater, sea, snow, m_bNumbered};
            CContourRequest req;
            req.pMap = pMap;
            req.iMapWidth = szMap.cx;
            req.iMapHeight = szMap.cy;
            // Contour levels run every 32 height steps starting at 32: 32, 64, 96 and so on.
            req.dFirstLevel = 32;
            req.dInterval = 32;
            req.iAALevel = aa;
            req.pDC = dst.GetDC();
            req.iDestWidth = W;
            req.iDestHeight = H;
            req.iProgressLow = 80;
            req.iProgressHigh = 100;
            req.pProgress = ctx.progress;
            req.iMode = CONTOUR_MODE;
            req.pModeData = &data;
            Contour(req);
            // Only a resized copy is freed here; the source field is freed after this block.
            if (pMap != pFF) ReleaseForceFieldRam(pMap);
        }
    }
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 10, 100, "");
    // An abort at any stage makes the effect report failure.
    return !ctx.AbortRequested();
}
