// The square grid and the contour tracer.
#include "engine/Geometry.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// n is the requested number of columns; nx, ny and the tile sides are what the grid is expected to
// settle on.
struct CGridCase {
    SIZE sz;
    int n;
    unsigned nx, ny;
    int iTileW, iTileH;
};

class SquareGridTest : public testing::TestWithParam<CGridCase> {};

TEST_P(SquareGridTest, ColumnsRowsAndTiles) {
    const CGridCase& c = GetParam();
    const CSquareGrid g(c.sz, c.n);
    EXPECT_EQ(g.Nx(), c.nx);
    EXPECT_EQ(g.Ny(), c.ny);
    EXPECT_EQ(g.CellCount(), c.nx * c.ny);
    EXPECT_EQ(g.IntTileWidth(), c.iTileW);
    EXPECT_EQ(g.IntTileHeight(), c.iTileH);
}

// The expected rows follow the height divided by the real tile width, width over columns,
// truncated: 90 / (30 / 4) = 12, 4000 / (5000 / 2000) = 1600 once 2500 columns come back as 2000,
// and 1000000 / (3 / 5) = 1666666, while the integer tile side never drops below 1.
INSTANTIATE_TEST_SUITE_P(
    Geometry, SquareGridTest,
    testing::Values(CGridCase{{100, 50}, 10, 10, 5, 10, 10},
                    CGridCase{{100, 50}, 3, 4, 2, 25, 25},           // too few columns
                    CGridCase{{30, 90}, 3, 4, 12, 7, 7},             // rows follow the 4 columns
                    CGridCase{{1000, 3}, 10, 10, 1, 100, 3},         // very wide: one row
                    CGridCase{{5000, 4000}, 2500, 2000, 1600, 2, 2}, // too many
                    CGridCase{{0, -4}, 10, 10, 10, 1, 1},            // bad sizes become 10
                    CGridCase{{3, 1000000}, 5, 5, 1666666, 1, 1}));  // tall, no overflow

TEST(SquareGridTest, CellsOfAHundredByFifty) {
    const CSquareGrid g({100, 50}, 10);
    const POINT c = g.GetCellCentre(0, 0);
    EXPECT_EQ(c.x, 5);
    EXPECT_EQ(c.y, 5);
    EXPECT_EQ(g.GetCellRect(0, 0), (RECT{0, 0, 10, 10}));
    // The third argument scales the cell: column 9, row 4 at 10 pixels times 2 gives left 180, top
    // 80, right 200, bottom 100.
    EXPECT_EQ(g.GetCellRect(9, 4, 2), (RECT{180, 80, 200, 100}));
    const CRealRect r = g.GetRealCellRect(1, 1, 2);
    // Cell (1, 1) doubled has left 20 and bottom (1 + 1) * 10 * 2 = 40.
    EXPECT_DOUBLE_EQ(r.left, 20.0);
    EXPECT_DOUBLE_EQ(r.bottom, 40.0);
    EXPECT_DOUBLE_EQ(g.MeanTileSide(), 10.0);
    // Indices out of range fall back to the middle column or row.
    const POINT m = g.GetCellCentre(10, -1);
    EXPECT_EQ(m.x, g.GetCellCentre(5, 2).x);
    EXPECT_EQ(m.y, g.GetCellCentre(5, 2).y);
    // A fixed seed makes the jitter repeat from run to run.
    SeedRandom(3);
    for (int i = 0; i < 50; ++i) {
        // With 6 and 0, x may move at most 3 from the centre 25 and y must stay exactly at 35.
        const POINT p = g.GetJitteredCentre(2, 3, 6, 0);
        EXPECT_LE(std::abs(p.x - 25), 3);
        EXPECT_EQ(p.y, 35);
    }
}

// Contour tests: a drawing mode that records every line.
struct CLine {
    double dLevel;
    std::vector<CRealPoint> vPts;
};

// The mode number under which SetUp registers the recording callback and under which Trace asks
// Contour to draw.
constexpr int TEST_MODE = 1001;

class ContourTest : public testing::Test {
protected:
    void SetUp() override {
        // Every line handed to the mode is stored with its level; when a DC is given, its text
        // alignment and background mode at drawing time are recorded for the label test.
        RegisterContourMode(TEST_MODE, [this](const CContourRequest& req, double dLevel,
                                              const CRealPoint* pPts, int nPts) {
            m_vLines.push_back({dLevel, std::vector<CRealPoint>(pPts, pPts + nPts)});
            if (req.pDC) {
                m_iAlignSeen = req.pDC->GetTextAlign();
                m_iBkModeSeen = req.pDC->GetBkMode();
            }
        });
    }
    // Unregistering drops the callback, which captures this fixture, once the fixture ends.
    void TearDown() override { RegisterContourMode(TEST_MODE, nullptr); }

    // The destination size equals the map size, and only the optional progress and DC vary between
    // tests.
    void Trace(const std::vector<std::uint8_t>& vMap, int w, int h, double dFirst, double dInterval,
               CRenderContext* pProgress = nullptr, gdi::CDC* pDC = nullptr) {
        CContourRequest req;
        req.pMap = vMap.data();
        req.iMapWidth = w;
        req.iMapHeight = h;
        req.dFirstLevel = dFirst;
        req.dInterval = dInterval;
        req.pDC = pDC;
        req.iDestWidth = w;
        req.iDestHeight = h;
        req.pProgress = pProgress;
        req.iMode = TEST_MODE;
        Contour(req);
    }
    // Distinct levels among the recorded lines; several lines of one level count once.
    std::set<double> Levels() const {
        std::set<double> s;
        for (const CLine& l : m_vLines)
            s.insert(l.dLevel);
        return s;
    }

    std::vector<CLine> m_vLines;
    int m_iAlignSeen = -1, m_iBkModeSeen = -1;
};

// A cone: 250 at the centre of the map, falling 12 a pixel, 0 from 21 pixels out.
std::vector<std::uint8_t> Cone(int w, int h) {
    // The centre is at ((w - 1) / 2, (h - 1) / 2), (20, 20) for 41 by 41; values fall 12 per pixel
    // of distance and are held at 0 beyond about 20.8 pixels.
    std::vector<std::uint8_t> v(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[y * w + x] = static_cast<std::uint8_t>(
                std::max(0.0, 250 - 12 * std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0)));
    return v;
}

// The map interpolated linearly along the cell edge the point lies on.
double MapAt(const std::vector<std::uint8_t>& v, int w, int h, CRealPoint p) {
    // Points come in 0..1 map coordinates and are scaled by w - 1 and h - 1; a traced point lies
    // on a vertical edge (whole x) or a horizontal one (whole y), with 1e-9 absorbing rounding.
    // Example: x 3.0, y 2.25 gives v(3, 2) + 0.25 * (v(3, 3) - v(3, 2)); at the last row or column
    // the far sample falls back to the near one.
    const double x = p.x * (w - 1), y = p.y * (h - 1);
    const int ix = static_cast<int>(std::floor(x + 1e-9)),
              iy = static_cast<int>(std::floor(y + 1e-9));
    if (std::fabs(x - std::round(x)) < 1e-9) { // on a vertical edge
        const int xi = static_cast<int>(std::round(x));
        const double f = y - iy;
        const double a = v[iy * w + xi], b = iy + 1 < h ? v[(iy + 1) * w + xi] : a;
        return a + (b - a) * f;
    }
    const int yi = static_cast<int>(std::round(y));
    const double f = x - ix;
    const double a = v[yi * w + ix], b = ix + 1 < w ? v[yi * w + ix + 1] : a;
    return a + (b - a) * f;
}

TEST_F(ContourTest, ConstantMapHasNoLines) {
    // Every sample is 77, so no level crosses any edge.
    Trace(std::vector<std::uint8_t>(20 * 10, 77), 20, 10, 16, 16);
    EXPECT_TRUE(m_vLines.empty());
}

TEST_F(ContourTest, ConeGivesClosedRingsOnTheLevel) {
    const int w = 41, h = 41;
    const auto v = Cone(w, h);
    // The cone runs 0 to 250; with interval 50, 50 to 200 lie strictly inside that range and 250,
    // the peak, is not drawn.
    Trace(v, w, h, 40, 50);
    EXPECT_EQ(Levels(), (std::set<double>{50, 100, 150, 200}));
    ASSERT_EQ(m_vLines.size(), 4u); // one ring a level
    for (const CLine& l : m_vLines) {
        ASSERT_GE(l.vPts.size(), 8u);
        const CRealPoint a = l.vPts.front(), b = l.vPts.back();
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        // Example: level 50 lies (250 - 50) / 12, about 16.7 pixels out; the one-pixel tolerance
        // allows for the straight steps between crossings.
        const double dRadius = (250 - l.dLevel) / 12; // in map pixels
        for (const CRealPoint& p : l.vPts) {
            EXPECT_NEAR(MapAt(v, w, h, p), l.dLevel, 1e-9);
            EXPECT_NEAR(std::hypot(p.x * (w - 1) - 20, p.y * (h - 1) - 20), dRadius, 1.0);
        }
    }
}

// The levels actually drawn, from the first level, interval and map range.
struct CLevelCase {
    int iMin, iMax;
    double dFirst, dInterval;
    std::set<double> levels;
};

class ContourLevelTest : public ContourTest, public testing::WithParamInterface<CLevelCase> {};

TEST_P(ContourLevelTest, LevelsAfterAdjustment) {
    const CLevelCase& c = GetParam();
    // A ramp across the map from iMin to iMax.
    const int w = 64, h = 8;
    // The ramp varies only along x and reaches iMax at the last column, so the values at both ends
    // are part of the range.
    std::vector<std::uint8_t> v(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[y * w + x] = static_cast<std::uint8_t>(c.iMin + (c.iMax - c.iMin) * x / (w - 1));
    Trace(v, w, h, c.dFirst, c.dInterval);
    // The expected sets are the multiples of the interval strictly between the ramp's ends,
    // whatever the first level: 40..200 by 32 starts at 64, and 10..200 by 50 stops at 150 because
    // 200 is the ramp's top.
    EXPECT_EQ(Levels(), c.levels);
    for (const CLine& l : m_vLines)
        EXPECT_EQ(l.vPts.size(), std::size_t(h)); // straight across
}

INSTANTIATE_TEST_SUITE_P(Geometry, ContourLevelTest,
                         testing::Values(CLevelCase{0, 200, 32, 32, {32, 64, 96, 128, 160, 192}},
                                         CLevelCase{40, 200, 32, 32, {64, 96, 128, 160, 192}},
                                         CLevelCase{0, 200, 100, 32, {32, 64, 96, 128, 160, 192}},
                                         CLevelCase{10, 200, 150, 50, {50, 100, 150}},
                                         CLevelCase{
                                             0, 255, 16, 0, {}}, // no interval: nothing traced
                                         CLevelCase{0, 255, 16, -5, {}}));

// On a rough map every edge the level crosses is crossed by exactly one line,
// once, whichever way the saddles are resolved.
TEST_F(ContourTest, EveryCrossedEdgeIsTracedOnce) {
    const int w = 37, h = 23;
    std::vector<std::uint8_t> v(w * h);
    // A fixed seed gives the same rough map on every run.
    SeedRandom(99);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(RandomInt(0, 255));
    // Levels below and above the mean, none equal to a sample (a crossing at
    // a sample is shared by the edges that meet there).
    Trace(v, w, h, 59.7, 59.7);
    ASSERT_EQ(Levels().size(), 4u);
    for (double L : Levels()) {
        int nCrossed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool a = v[y * w + x] >= L;
                if (x + 1 < w) nCrossed += a != (v[y * w + x + 1] >= L);
                if (y + 1 < h) nCrossed += a != (v[(y + 1) * w + x] >= L);
            }
        std::set<std::pair<double, double>> seen;
        int nPoints = 0;
        for (const CLine& l : m_vLines) {
            if (l.dLevel != L) continue;
            // A closed line repeats its first point at the end, so that last point is skipped to
            // avoid counting one crossing twice.
            const bool bClosed = l.vPts.size() > 2 && l.vPts.front().x == l.vPts.back().x &&
                                 l.vPts.front().y == l.vPts.back().y;
            for (std::size_t i = 0; i + (bClosed ? 1 : 0) < l.vPts.size(); ++i) {
                seen.insert({l.vPts[i].x, l.vPts[i].y});
                ++nPoints;
                EXPECT_NEAR(MapAt(v, w, h, l.vPts[i]), L, 1e-9);
            }
        }
        // The point count and the distinct-point count both equal the crossed edges: no crossing
        // is missed and none is traced twice.
        EXPECT_EQ(nPoints, nCrossed) << "level " << L;
        EXPECT_EQ(seen.size(), std::size_t(nCrossed)) << "level " << L;
    }
}

TEST_F(ContourTest, AbortRequestStopsTracing) {
    CRenderContext progress;
    // The abort is requested before tracing starts, so no line may reach the mode.
    progress.RequestAbort();
    Trace(Cone(41, 41), 41, 41, 50, 50, &progress);
    EXPECT_TRUE(m_vLines.empty());
}

TEST_F(ContourTest, LabelFontIsSelectedForTheModeAndPutBack) {
    CDADC d(41, 41, RGB(0, 0, 0));
    gdi::CDC& dc = *d.GetDC();
    const int iAlign = dc.GetTextAlign(), iBkMode = dc.GetBkMode();
    Trace(Cone(41, 41), 41, 41, 100, 100, nullptr, &dc);
    ASSERT_FALSE(m_vLines.empty());
    // While drawing, the mode sees centred, baseline-aligned text on a transparent background, and
    // afterwards the DC has its own settings back.
    EXPECT_EQ(m_iAlignSeen, gdi::TA_CENTER | gdi::TA_BASELINE);
    EXPECT_EQ(m_iBkModeSeen, gdi::TRANSPARENT);
    EXPECT_EQ(dc.GetTextAlign(), iAlign);
    EXPECT_EQ(dc.GetBkMode(), iBkMode);
}

TEST(ContourModeTest, UnregisteredModeIsLogged) {
    CTempDir dir;
    const std::string szLog = dir.File("log.txt");
    ASSERT_TRUE(TheLogger().SetToFile(szLog.c_str(), true));
    CContourRequest req;
    const auto v = Cone(9, 9);
    req.pMap = v.data();
    req.iMapWidth = req.iMapHeight = 9;
    req.dFirstLevel = req.dInterval = 100;
    // No mode is registered under this number, so Contour logs it instead of drawing.
    req.iMode = 4242;
    Contour(req);
    // The logger is reset before the file is read back, the same order ForceFieldTest's TearDown
    // keeps after each test.
    TheLogger().Reset();
    std::ifstream f(szLog);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_NE(ss.str().find("DrawContour, bad switch: 4242"), std::string::npos);
}

} // namespace
