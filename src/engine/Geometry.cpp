#include "Geometry.h"

#include "Filter.h"
#include "RenderContext.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "gdi/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

// ---------------------------------------------------------------------------
// Square grid

CSquareGrid::CSquareGrid(SIZE sz, int nColumns) {
    if (sz.cx <= 0) {
        ZLog(LOG_TRACE, "Bad x size in square grid constructor (%d)\n", sz.cx);
        sz.cx = 10;
    }
    if (sz.cy <= 0) {
        ZLog(LOG_TRACE, "Bad y size in square grid constructor (%d)\n", sz.cy);
        sz.cy = 10;
    }
    m_Size = sz;
    if (nColumns < 4) {
        ZLog(LOG_TRACE, "Too few tiles in square grid constructor (%d)\n", nColumns);
        nColumns = 4;
    } else if (nColumns > 2000) {
        ZLog(LOG_TRACE, "Too many tiles in square grid constructor (%d)\n", nColumns);
        nColumns = 2000;
    }
    m_nx = static_cast<unsigned>(nColumns);
    // Wide enough that a tall image cannot overflow the product.
    const std::uint64_t uRows = std::uint64_t(m_nx) * unsigned(sz.cy) / unsigned(sz.cx);
    m_ny = static_cast<unsigned>(std::clamp<std::uint64_t>(uRows, 1, 0x7FFFFFFF));
    m_TileWidth = static_cast<double>(sz.cx) / m_nx;
    m_TileHeight = static_cast<double>(sz.cy) / m_ny;
    m_iTileWidth = std::max(1, static_cast<int>(m_TileWidth));
    m_iTileHeight = std::max(1, static_cast<int>(m_TileHeight));
    m_MeanTileSide = (m_TileWidth + m_TileHeight) / 2;
    m_uCellCount = m_nx * m_ny;
}

CRealPoint CSquareGrid::GetRealCellCentre(int i, int j) const {
    if (static_cast<unsigned>(i) >= m_nx) {
        ZLog(LOG_TRACE, "CSquareGrid::GCC x index out of range (%d)\n", i);
        i = static_cast<int>(m_nx / 2);
    }
    if (static_cast<unsigned>(j) >= m_ny) {
        ZLog(LOG_TRACE, "CSquareGrid::GCC y index out of range (%d)\n", j);
        j = static_cast<int>(m_ny / 2);
    }
    return {(i + 0.5) * m_Size.cx / m_nx, (j + 0.5) * m_Size.cy / m_ny};
}

POINT CSquareGrid::GetCellCentre(int i, int j) const {
    const CRealPoint c = GetRealCellCentre(i, j);
    return {static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y)};
}

RECT CSquareGrid::GetCellRect(int i, int j, int k) const {
    const POINT c = GetCellCentre(i, j);
    RECT rc{c.x - m_iTileWidth / 2, c.y - m_iTileHeight / 2, c.x + m_iTileWidth / 2,
            c.y + m_iTileHeight / 2};
    if (k > 1) rc = {rc.left * k, rc.top * k, rc.right * k, rc.bottom * k};
    return rc;
}

CRealRect CSquareGrid::GetRealCellRect(int i, int j, int k) const {
    const CRealPoint c = GetRealCellCentre(i, j);
    CRealRect rc{c.x - m_TileWidth / 2, c.y - m_TileHeight / 2, c.x + m_TileWidth / 2,
                 c.y + m_TileHeight / 2};
    if (k >= 2) rc = {rc.left * k, rc.top * k, rc.right * k, rc.bottom * k};
    return rc;
}

POINT CSquareGrid::GetJitteredCentre(int i, int j, int dx, int dy) const {
    POINT c = GetCellCentre(i, j);
    c.x += RandomInt(-dx / 2, dx / 2);
    c.y += RandomInt(-dy / 2, dy / 2);
    return c;
}

CRealPoint CSquareGrid::GetTileSize() const {
    CRealPoint sz{static_cast<double>(m_Size.cx) / m_nx, static_cast<double>(m_Size.cy) / m_ny};
    if (!(sz.x > 0.0)) sz.x = 0.1;
    if (!(sz.y > 0.0)) sz.y = 0.1;
    return sz;
}

// ---------------------------------------------------------------------------
// Drawing modes of the contour tracer

namespace {

std::mutex& ModeMutex() {
    static std::mutex m;
    return m;
}

std::map<int, ContourModeFn>& Modes() {
    static std::map<int, ContourModeFn> modes;
    return modes;
}

} // namespace

void RegisterContourMode(int iMode, ContourModeFn fn) {
    std::lock_guard lock(ModeMutex());
    if (fn)
        Modes()[iMode] = std::move(fn);
    else
        Modes().erase(iMode);
}

void DrawContour(const CContourRequest& req, double dLevel, const CRealPoint* pPts, int nPts) {
    ContourModeFn fn;
    {
        std::lock_guard lock(ModeMutex());
        const auto it = Modes().find(req.iMode);
        if (it != Modes().end()) fn = it->second;
    }
    if (!fn) {
        ZLog(LOG_TRACE, "DrawContour, bad switch: %d", req.iMode);
        return;
    }
    fn(req, dLevel, pPts, nPts);
}

// ---------------------------------------------------------------------------
// Contour tracer
//
// A line is followed from cell edge to cell edge with the samples at or above
// the level always on the same hand, so every line has one orientation and the
// border walk starts each open line from one end only. Each crossed edge is
// marked in the used-edge map: bit 1 for the vertical edge below a sample, bit
// 2 for the horizontal edge to its right.

namespace {

constexpr std::uint8_t USED_VERTICAL = 1;
constexpr std::uint8_t USED_HORIZONTAL = 2;
// More levels than this over byte values means an interval too small to use.
constexpr double MAX_LEVELS = 1e6;

class CTracer {
public:
    CTracer(const CContourRequest& req, std::vector<std::uint8_t>& vUsed,
            std::vector<CRealPoint>& vPts)
        : m_Req(req), m_w(req.iMapWidth), m_h(req.iMapHeight), m_vUsed(vUsed), m_vPts(vPts) {}

    void TraceLevel(double dLevel, bool bAboveMean);

private:
    int Value(POINT p) const { return m_Req.pMap[std::size_t(p.y) * m_w + p.x]; }
    bool High(POINT p) const { return Value(p) >= m_dLevel; }
    bool InMap(POINT p) const { return p.x >= 0 && p.y >= 0 && p.x < m_w && p.y < m_h; }
    // The used bit of the edge between two neighbouring samples.
    std::uint8_t& UsedByte(POINT a, POINT b, std::uint8_t& uBit) const {
        if (a.y == b.y) {
            uBit = USED_HORIZONTAL;
            return m_vUsed[std::size_t(a.y) * (m_w + 1) + std::min(a.x, b.x)];
        }
        uBit = USED_VERTICAL;
        return m_vUsed[std::size_t(std::min(a.y, b.y)) * (m_w + 1) + a.x];
    }
    bool IsUsed(POINT a, POINT b) const {
        std::uint8_t uBit = 0;
        return (UsedByte(a, b, uBit) & uBit) != 0;
    }
    void MarkUsed(POINT a, POINT b) const {
        // Two statements: in "UsedByte(a, b, uBit) |= uBit" the right side is
        // read first, while uBit is still 0, and nothing would be marked.
        std::uint8_t uBit = 0;
        std::uint8_t& uByte = UsedByte(a, b, uBit);
        uByte |= uBit;
    }
    void AddCrossing(POINT a, POINT b);
    // Follows the line that crosses the edge from a (at or above the level)
    // to b (below it) and draws it.
    void Follow(POINT a, POINT b);
    void StartIfCrossed(POINT a, POINT b) {
        if (High(a) && !High(b) && !IsUsed(a, b)) Follow(a, b);
    }
    bool Aborted() const { return m_Req.pProgress && m_Req.pProgress->AbortRequested(); }

    const CContourRequest& m_Req;
    const int m_w, m_h;
    std::vector<std::uint8_t>& m_vUsed;
    std::vector<CRealPoint>& m_vPts;
    int m_nPts = 0;
    double m_dLevel = 0.0;
    bool m_bAboveMean = false;
};

void CTracer::AddCrossing(POINT a, POINT b) {
    const double va = Value(a), vb = Value(b);
    const double f = (va - m_dLevel) / (va - vb);
    const CRealPoint p{(a.x + (b.x - a.x) * f) / (m_w - 1), (a.y + (b.y - a.y) * f) / (m_h - 1)};
    // A full buffer keeps overwriting its last point.
    if (m_nPts < static_cast<int>(m_vPts.size()))
        m_vPts[m_nPts++] = p;
    else
        m_vPts.back() = p;
}

void CTracer::Follow(POINT a, POINT b) {
    m_nPts = 0;
    AddCrossing(a, b);
    MarkUsed(a, b);
    // Every step marks an edge not marked before, so a line has at most as
    // many steps as the map has edges; the bound holds that whatever happens.
    const long lMaxSteps = 2L * m_w * m_h;
    for (long lStep = 0; lStep < lMaxSteps; ++lStep) {
        // Travel with the high sample on the right-hand side of the direction
        // (x right, y down): t is u = a - b turned a quarter.
        const POINT t{b.y - a.y, a.x - b.x};
        const POINT fa{a.x + t.x, a.y + t.y}, fb{b.x + t.x, b.y + t.y};
        if (!InMap(fa) || !InMap(fb)) break; // left the map
        const bool bFa = High(fa), bFb = High(fb);
        // Straight on when the far corners differ as a and b do; else turn
        // so as to cut off the entry corner on the far corners' other side. A
        // saddle (fa low, fb high) cuts off the high corner when the level is
        // at or above the mean, so high ground stays apart, else the low one.
        POINT na = fa, nb = fb;
        if (!(bFa && !bFb)) {
            const bool bCutHigh = bFa == bFb ? !bFa : m_bAboveMean;
            if (bCutHigh)
                na = a, nb = fa;
            else
                na = fb, nb = b;
        }
        if (Value(na) == Value(nb)) break;
        AddCrossing(na, nb);
        if (IsUsed(na, nb)) break; // closed on itself
        MarkUsed(na, nb);
        a = na, b = nb;
    }
    DrawContour(m_Req, m_dLevel, m_vPts.data(), m_nPts);
}

void CTracer::TraceLevel(double dLevel, bool bAboveMean) {
    m_dLevel = dLevel;
    m_bAboveMean = bAboveMean;
    std::fill(m_vUsed.begin(), m_vUsed.end(), 0);
    // The border, walked round: left column down, bottom row right, right
    // column up, top row left.
    for (int y = 0; y + 1 < m_h && !Aborted(); ++y)
        StartIfCrossed({0, y}, {0, y + 1});
    for (int x = 0; x + 1 < m_w && !Aborted(); ++x)
        StartIfCrossed({x, m_h - 1}, {x + 1, m_h - 1});
    for (int y = m_h - 1; y > 0 && !Aborted(); --y)
        StartIfCrossed({m_w - 1, y}, {m_w - 1, y - 1});
    for (int x = m_w - 1; x > 0 && !Aborted(); --x)
        StartIfCrossed({x, 0}, {x - 1, 0});
    // Closed lines inside.
    for (int x = 1; x + 1 < m_w && !Aborted(); ++x)
        for (int y = 0; y + 1 < m_h; ++y)
            StartIfCrossed({x, y}, {x, y + 1});
}

// Selects the label font into the destination; false when it cannot be made.
bool SelectLabelFont(const CContourRequest& req) {
    gdi::LOGFONT lf;
    lf.lfHeight = std::max(8, static_cast<int>(req.iDestHeight * 2.5 / 100));
    lf.lfWeight = gdi::FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Arial");
    const gdi::CFont font = gdi::CFont::CreateFontIndirect(lf);
    if (!font.IsValid()) {
        ZLog(LOG_ERROR, "Could not create font");
        return false;
    }
    req.pDC->SelectFont(font);
    req.pDC->SetTextAlign(gdi::TA_CENTER | gdi::TA_BASELINE);
    req.pDC->SetBkMode(gdi::TRANSPARENT);
    return true;
}

} // namespace

void Contour(const CContourRequest& req) {
    if (!req.pMap) {
        ZLog(LOG_TRACE, "WARNING,Contour, no ram allocated for data field in Contour");
        return;
    }
    const int w = req.iMapWidth, h = req.iMapHeight;
    // A map needs cells to have lines, and the levels must move on.
    if (w < 2 || h < 2 || !(req.dInterval > 0.0) || std::isnan(req.dFirstLevel)) {
        ZLog(LOG_TRACE, "Contour, nothing to trace: map %d x %d, interval %f\n", w, h,
             req.dInterval);
        return;
    }
    std::vector<std::uint8_t> vUsed;
    std::vector<CRealPoint> vPts;
    try {
        vUsed.resize(std::size_t(w + 1) * h);
        vPts.resize(std::size_t(2) * w * h);
    } catch (const std::bad_alloc&) {
        return;
    }

    // The label font for the modes that write heights.
    gdi::CFont fontOld;
    int iAlignOld = 0, iBkModeOld = 0;
    if (req.pDC) {
        fontOld = req.pDC->GetFont();
        iAlignOld = req.pDC->GetTextAlign();
        iBkModeOld = req.pDC->GetBkMode();
        if (!SelectLabelFont(req)) {
            if (req.pProgress) req.pProgress->RequestAbort();
            return;
        }
    }

    int iMin = 255, iMax = 0;
    std::uint64_t uSum = 0;
    const std::size_t n = std::size_t(w) * h;
    for (std::size_t i = 0; i < n; ++i) {
        const int v = req.pMap[i];
        iMin = std::min(iMin, v);
        iMax = std::max(iMax, v);
        uSum += v;
    }
    double L = req.dFirstLevel;
    const bool bTooMany = (L - iMin) / req.dInterval > MAX_LEVELS ||
                          (iMax - std::max(L, 0.0)) / req.dInterval > MAX_LEVELS;
    if (bTooMany)
        ZLog(LOG_TRACE, "Contour, too many levels: first %f, interval %f\n", L, req.dInterval);
    if (iMin != iMax && !bTooMany) {
        const double dMean = static_cast<double>(uSum) / static_cast<double>(n);
        while (L > iMin)
            L -= req.dInterval;
        if (L <= 0) L = req.dInterval;
        const int b = static_cast<int>((iMax - L) / req.dInterval) + 1;
        CTracer tracer(req, vUsed, vPts);
        for (int c = 0; L < iMax; L += req.dInterval, ++c) {
            tracer.TraceLevel(L, L >= dMean);
            SetPercent(req.pProgress, req.iProgressLow, req.iProgressHigh, c * 100 / b);
            if (req.pProgress && req.pProgress->AbortRequested()) break;
        }
    }

    if (req.pDC) {
        req.pDC->SelectFont(fontOld);
        req.pDC->SetTextAlign(iAlignOld);
        req.pDC->SetBkMode(iBkModeOld);
    }
}
