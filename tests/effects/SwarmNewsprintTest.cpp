// Swarm and Newsprint: the stroke and dot helpers against the raster layer's
// own verbs, repeatable renders at every anti-alias level, abort, and vector
// files that hold the same strokes and dots as the picture and that
// ghostscript renders.
#include "TestSupport.h"
#include "base/ZrfMath.h"
#include "effects/EffectHelpers.h"
#include "effects/Effects.h"
#include "effects/Newsprint.h"
#include "effects/Swarm.h"
#include "engine/Pipeline.h"
#include "engine/PsOp.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int SWARM = 95;
constexpr int NEWSPRINT = 56;

using CPaint = std::function<COLORREF(int x, int y)>;

CDADC Picture(int w, int h, const CPaint& paint) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = paint(x, y);
            std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return d;
}

// A gradient with a bright disc: strong and weak force everywhere.
CDADC Photo() {
    return Picture(64, 48, [](int x, int y) {
        const bool bDisc = (x - 40) * (x - 40) + (y - 20) * (y - 20) < 120;
        return bDisc ? RGB(250, 240, 60) : RGB(x * 4, y * 5, 120);
    });
}

std::vector<std::uint8_t> Bytes(const CDADC& d) {
    return {d.Bits(), d.Bits() + d.ImageBytes()};
}

COLORREF PixelAt(const CDADC& d, int x, int y) {
    const std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

struct CRender {
    bool bOk = false;
    int iPercent = 0;
    std::vector<std::uint8_t> vOut;
    std::unique_ptr<CDADC> pOut;
};

// Applies the effect set up by `setup` at the level, optionally with a vector
// file and an abort request made before it starts.
CRender Render(int iType, const std::function<void(CFilter&)>& setup, const CDADC& original,
               int iAA, unsigned uSeed, const std::string& szVector = "", bool bAbort = false) {
    CFilSpec spec;
    spec.SetFilter(iType, true);
    setup(*spec.Filter());
    spec.m_uSeed = uSeed;
    CDADC in(original), drw(original.Size());
    CRender r;
    r.pOut = std::make_unique<CDADC>(SIZE{original.Width() * iAA, original.Height() * iAA});
    CRenderContext progress;
    if (bAbort) progress.RequestAbort();
    spec.SetProgress(&progress);
    const CVectorSettings vector{szVector, 0.0};
    EXPECT_TRUE(spec.SetDCs(&drw, r.pOut.get(), &in, szVector.empty() ? nullptr : &vector));
    r.bOk = spec.Apply();
    r.iPercent = progress.Percent();
    r.vOut = Bytes(*r.pOut);
    return r;
}

void NoSetup(CFilter&) {}

// True when ghostscript renders the file without an error; skips without gs.
bool GhostscriptAccepts(const std::string& szFile) {
    const std::string szCmd =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + szFile + "' >/dev/null 2>&1";
    return std::system(szCmd.c_str()) == 0;
}

bool HaveGhostscript() {
    return std::system("command -v gs >/dev/null 2>&1") == 0;
}

// The strokes of a vector file: each line with the colour set before it.
struct CPsLine {
    double x1, y1, x2, y2;
    COLORREF col;
};

std::vector<CPsLine> ParseLines(const std::string& szText) {
    std::vector<CPsLine> v;
    std::istringstream in(szText);
    std::string szLine;
    COLORREF col = 0;
    while (std::getline(in, szLine)) {
        double a, b, c, d;
        char szTail[32];
        if (std::sscanf(szLine.c_str(), "%lf %lf %lf setrgbcolo%1s", &a, &b, &c, szTail) == 4)
            col = RGB(std::lround(a * 255), std::lround(b * 255), std::lround(c * 255));
        else if (std::sscanf(szLine.c_str(), "%lf %lf moveto %lf %lf lineto strok%1s", &a, &b, &c,
                             &d, szTail) == 5)
            v.push_back({a, b, c, d, col});
    }
    return v;
}

// Circles of a vector file as centre and radius: "x+r y moveto" and then the
// first arct line "x+r y+r x y+r r arct".
struct CPsCircle {
    double x, y, r;
};

std::vector<CPsCircle> ParseCircles(const std::string& szText) {
    std::vector<CPsCircle> v;
    std::istringstream in(szText);
    std::string szLine, szPrev;
    while (std::getline(in, szLine)) {
        double a, b, c, d, e, mx, my;
        char szTail[8];
        if (std::sscanf(szLine.c_str(), " %lf %lf %lf %lf %lf arc%1s", &a, &b, &c, &d, &e,
                        szTail) == 6 &&
            std::sscanf(szPrev.c_str(), "%lf %lf movet%1s", &mx, &my, szTail) == 3)
            v.push_back({c, my, e});
        szPrev = szLine;
    }
    return v;
}

// Connected groups (8 neighbours) of pixels of the colour.
int CountBlobs(const CDADC& d, COLORREF col) {
    const int w = d.Width(), h = d.Height();
    std::vector<char> vSeen(std::size_t(w) * h, 0);
    std::vector<POINT> vStack;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (vSeen[std::size_t(y) * w + x] || PixelAt(d, x, y) != col) continue;
            ++n;
            vStack.push_back({x, y});
            vSeen[std::size_t(y) * w + x] = 1;
            while (!vStack.empty()) {
                const POINT p = vStack.back();
                vStack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = p.x + dx, v = p.y + dy;
                        if (u < 0 || v < 0 || u >= w || v >= h) continue;
                        char& s = vSeen[std::size_t(v) * w + u];
                        if (s || PixelAt(d, u, v) != col) continue;
                        s = 1;
                        vStack.push_back({u, v});
                    }
            }
        }
    return n;
}

class SwarmNewsprint : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

} // namespace

// ---- The shared stroke and dot helpers -------------------------------------

TEST_F(SwarmNewsprint, ThinStrokesAndDotsCoverThePixelsOfLineToAndEllipse) {
    const RECT aBoxes[] = {{5, 5, 6, 6},     {5, 5, 7, 7},     {3, 4, 12, 9},    {12, 9, 3, 4},
                           {-4, -3, 9, 8},   {20, 10, 39, 29}, {30, 25, 45, 33}, {7, 7, 7, 12},
                           {10, 10, 13, 20}, {0, 0, 40, 30}};
    for (const RECT& rc : aBoxes) {
        CDADC ref(40, 30, RGB(255, 255, 255)), mine(40, 30, RGB(255, 255, 255));
        gdi::CDC* pDC = ref.GetDC();
        pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, 1, RGB(0, 0, 0)});
        pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(0, 0, 0)});
        pDC->Ellipse(rc.left, rc.top, rc.right, rc.bottom);
        std::vector<gdi::CRowSpan> v;
        AppendDotSpans(rc.left, rc.top, rc.right, rc.bottom, 0, 30, v);
        mine.GetDC()->FillSpans(v, RGB(0, 0, 0));
        EXPECT_EQ(Bytes(mine), Bytes(ref))
            << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
    const RECT aLines[] = {{2, 2, 30, 9}, {30, 9, 2, 2},   {5, 25, 6, 1},   {-10, 3, 50, 20},
                           {7, 7, 7, 7},  {10, 4, 10, 20}, {0, 15, 39, 15}, {35, 28, 4, 1}};
    for (const RECT& ln : aLines) {
        CDADC ref(40, 30, RGB(255, 255, 255)), mine(40, 30, RGB(255, 255, 255));
        const gdi::CPen pen{gdi::PS_SOLID, 1, RGB(0, 0, 0)};
        ref.GetDC()->SelectPen(pen);
        ref.GetDC()->MoveTo(ln.left, ln.top);
        ref.GetDC()->LineTo(ln.right, ln.bottom);
        std::vector<gdi::CRowSpan> v;
        AppendPenLineSpans(pen, {ln.left, ln.top}, {ln.right, ln.bottom}, RECT{0, 0, 40, 30}, v);
        mine.GetDC()->FillSpans(v, RGB(0, 0, 0));
        EXPECT_EQ(Bytes(mine), Bytes(ref))
            << ln.left << "," << ln.top << " to " << ln.right << "," << ln.bottom;
    }
}

// A wide pen is a round-capped band of its width centred on the line through
// the pixel centres: exactly the pen's width thick across a straight line, no
// pixel beyond half the pen from the line, and the pixels of LineTo up to the
// odd pixel where its polygonal caps meet a pixel centre differently.
TEST_F(SwarmNewsprint, WidePenStrokesAreBandsOfThePenWidth) {
    struct {
        POINT a, b;
        int iWidth;
    } const aCases[] = {
        {{10, 10}, {30, 10}, 2}, {{30, 10}, {10, 10}, 4}, {{20, 2}, {20, 26}, 2},
        {{20, 26}, {20, 2}, 4},  {{5, 5}, {30, 25}, 4},   {{20, 15}, {20, 15}, 4},
        {{3, 27}, {36, 4}, 2},   {{-5, 8}, {50, 20}, 4},
    };
    for (const auto& c : aCases) {
        CDADC d(40, 30, RGB(255, 255, 255)), ref(40, 30, RGB(255, 255, 255));
        const gdi::CPen pen{gdi::PS_SOLID, c.iWidth, 0};
        std::vector<gdi::CRowSpan> v;
        AppendPenLineSpans(pen, c.a, c.b, RECT{0, 0, 40, 30}, v);
        d.GetDC()->FillSpans(v, RGB(0, 0, 0));
        ref.GetDC()->SelectPen(pen);
        ref.GetDC()->MoveTo(c.a.x, c.a.y);
        ref.GetDC()->LineTo(c.b.x, c.b.y);
        const bool bHorizontal = c.a.y == c.b.y && c.a.x != c.b.x;
        const bool bVertical = c.a.x == c.b.x && c.a.y != c.b.y;
        int nAcross = 0, nDiff = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                nDiff += PixelAt(ref, x, y) != PixelAt(d, x, y);
                if (PixelAt(d, x, y) != RGB(0, 0, 0)) continue;
                nAcross += (bHorizontal && x == 20) || (bVertical && y == 14);
                const double px = x + 0.5 - (c.a.x + 0.5), py = y + 0.5 - (c.a.y + 0.5);
                const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y, dd = dx * dx + dy * dy;
                const double t = dd > 0 ? std::clamp((px * dx + py * dy) / dd, 0.0, 1.0) : 0.0;
                EXPECT_LE(std::hypot(px - t * dx, py - t * dy), c.iWidth / 2.0 + 1e-9);
            }
        if (bHorizontal || bVertical) {
            EXPECT_EQ(nAcross, c.iWidth);
        }
        EXPECT_LE(nDiff, 2) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
}

// Half extents truncate, and a stroke with no extent on one axis is widened by
// one pixel in x; the vector file gets the same line.
TEST_F(SwarmNewsprint, InsectStrokeEndsFollowTheTruncatedHalfExtents) {
    struct {
        double dAngle, dLength;
        double x1, y1, x2, y2;
    } const aCases[] = {
        {0.0, 20.0, 49, 40, 51, 60},     // straight down: dx 0, widened
        {HALF_PI, 20.0, 39, 50, 61, 50}, // across: dy 0, and still widened in x
        {0.0, 0.0, 49, 50, 51, 50},      // no length: a two-pixel mark
        {PI / 4, 20.0, 43, 43, 57, 57},  // trunc(14.14) / 2 = 7
        {PI / 4, 3.0, 49, 49, 51, 51},   // trunc(2.12) / 2 = 1 on both
        {-PI / 4, 9.0, 53, 47, 47, 53},  // trunc(-6.36) / 2 = -3
    };
    for (const auto& c : aCases) {
        const std::string szFile = m_Dir.File("stroke.ps");
        CPsOp ps;
        ps.SetData(szFile.c_str(), SIZE{100, 100}, 0.0);
        ps.WriteHeader();
        CDADC d(100, 100, RGB(0, 0, 0));
        d.GetDC()->SelectPen(gdi::CPen{gdi::PS_SOLID, 1, RGB(255, 255, 255)});
        DrawInsectStroke(50, 50, c.dAngle, c.dLength, d.GetDC(), &ps);
        ps.WriteTrailer();
        const std::vector<CPsLine> v = ParseLines(ReadWholeFile(szFile));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].x1, c.x1) << c.dAngle << " " << c.dLength;
        EXPECT_EQ(v[0].y1, c.y1) << c.dAngle << " " << c.dLength;
        EXPECT_EQ(v[0].x2, c.x2) << c.dAngle << " " << c.dLength;
        EXPECT_EQ(v[0].y2, c.y2) << c.dAngle << " " << c.dLength;
        // The raster line starts at the first end and leaves the second out.
        EXPECT_EQ(PixelAt(d, int(c.x1), int(c.y1)), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(d, int(c.x2), int(c.y2)), RGB(0, 0, 0));
    }
}

// Red against either its opposite hue (cyan family: green = blue >= red) or
// the opposite value (black); three draws either way.
TEST_F(SwarmNewsprint, ContrastColourTurnsTheHueOrTheValue) {
    int nTurned = 0, nDarkened = 0;
    for (unsigned u = 1; u <= 40; ++u) {
        const unsigned uSeed = u * 104729u; // first draws spread over their range
        SeedRandom(uSeed);
        const COLORREF c = ContrastColour(RGB(255, 0, 0));
        const int iNext = RandomDraw();
        SeedRandom(uSeed);
        const bool bTurn = RandomBool();
        RandomDraw(), RandomDraw();
        EXPECT_EQ(RandomDraw(), iNext);
        if (bTurn) {
            ++nTurned;
            EXPECT_EQ(GetGValue(c), GetBValue(c));
            EXPECT_GE(GetGValue(c), GetRValue(c));
        } else {
            ++nDarkened;
            EXPECT_EQ(c, RGB(0, 0, 0));
        }
    }
    EXPECT_GT(nTurned, 0);
    EXPECT_GT(nDarkened, 0);
}

// ---- Swarm ------------------------------------------------------------------

TEST_F(SwarmNewsprint, SwarmRandomChoiceKeepsColoursInSketchModeAndSetsAFlag) {
    int nSketch = 0;
    for (unsigned uSeed = 1; uSeed <= 60; ++uSeed) {
        SeedRandom(uSeed);
        CSwarm s;
        s.m_colBack = RGB(1, 2, 3), s.m_colFore = RGB(4, 5, 6);
        s.m_bAngle = s.m_bIntensity = s.m_bSize = s.m_bColFromOrig = false;
        CHsvSelection hsv;
        s.AutoChoose(hsv, SIZE{640, 480});
        EXPECT_GE(s.m_iNumInsects, 12500u);
        EXPECT_LE(s.m_iNumInsects, 25000u);
        EXPECT_GE(s.m_LenPcent, 0.1);
        EXPECT_LE(s.m_LenPcent, 4.0);
        EXPECT_TRUE(s.m_bAngle || s.m_bIntensity || s.m_bSize || s.m_bColFromOrig);
        if (s.m_colBack == RGB(1, 2, 3) && s.m_colFore == RGB(4, 5, 6)) {
            ++nSketch;
            EXPECT_TRUE(s.m_bIntensity && s.m_bColFromOrig && !s.m_bAngle && s.m_bSize);
        }
    }
    EXPECT_GT(nSketch, 5);
    EXPECT_LT(nSketch, 55);
}

TEST_F(SwarmNewsprint, SameSeedSameSwarmAtEveryLevel) {
    const CDADC original = Photo();
    const std::function<void(CFilter&)> aSetups[] = {
        NoSetup,
        [](CFilter& f) {
            auto& s = static_cast<CSwarm&>(f);
            s.m_bColFromOrig = true, s.m_bAngle = false, s.m_iNumInsects = 300;
        },
    };
    for (const auto& setup : aSetups)
        for (int iAA : {1, 2, 4}) {
            const CRender a = Render(SWARM, setup, original, iAA, 5);
            const CRender b = Render(SWARM, setup, original, iAA, 5);
            const CRender c = Render(SWARM, setup, original, iAA, 6);
            ASSERT_TRUE(a.bOk && b.bOk && c.bOk);
            EXPECT_EQ(a.vOut, b.vOut) << "aa " << iAA;
            EXPECT_NE(a.vOut, c.vOut) << "aa " << iAA;
            // The whole run is reported, and no more.
            EXPECT_EQ(a.iPercent, 100);
        }
}

// A uniform picture has a force field of zeros: with thinning and sizing on,
// only one point in 254 is taken, and every insect is a two-pixel mark.
TEST_F(SwarmNewsprint, FlatPictureGivesTwoPixelMarks) {
    const CDADC flat = Picture(50, 40, [](int, int) { return RGB(90, 90, 90); });
    const CRender r = Render(
        SWARM, [](CFilter& f) { static_cast<CSwarm&>(f).m_iNumInsects = 40; }, flat, 1, 3);
    ASSERT_TRUE(r.bOk);
    int nWhite = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            if (PixelAt(*r.pOut, x, y) != RGB(255, 255, 255)) continue;
            ++nWhite;
            // (cx - 1, cy) to (cx + 1, cy) without its end: a horizontal pair.
            const bool bLeft = x > 0 && PixelAt(*r.pOut, x - 1, y) == RGB(255, 255, 255);
            const bool bRight = x < 49 && PixelAt(*r.pOut, x + 1, y) == RGB(255, 255, 255);
            // A mark at the left edge loses its first pixel.
            if (x > 0) {
                EXPECT_TRUE(bLeft || bRight) << x << "," << y;
            }
        }
    EXPECT_GT(nWhite, 0);
    EXPECT_LE(nWhite, 2 * 80);
}

TEST_F(SwarmNewsprint, AbortRequestedBeforehandStopsEitherEffect) {
    const CDADC original = Photo();
    for (int iType : {SWARM, NEWSPRINT}) {
        const CRender r = Render(iType, NoSetup, original, 2, 1, "", true);
        EXPECT_FALSE(r.bOk) << iType;
    }
    // Newsprint stops after its first column of dots: at most that column
    // differs from the paper.
    const CRender r = Render(
        NEWSPRINT, [](CFilter& f) { static_cast<CNewsprint&>(f).m_iHorizDots = 8; }, original, 1, 1,
        "", true);
    for (int y = 0; y < 48; ++y)
        for (int x = 8; x < 64; ++x)
            ASSERT_EQ(PixelAt(*r.pOut, x, y), RGB(255, 255, 255)) << x << "," << y;
}

// A swarm of four billion insects ends only at the abort request, which it
// sees between strokes.
TEST_F(SwarmNewsprint, SwarmStopsAtAnAbortRequestMadeWhileItRuns) {
    // The most insects on a large picture: long enough to be caught running.
    const CDADC original = Picture(640, 480, [](int x, int y) { return RGB(x / 3, y / 2, x ^ y); });
    CFilSpec spec;
    spec.SetFilter(SWARM, true);
    static_cast<CSwarm*>(spec.Filter())->m_iNumInsects = 0xFFFFFFFFu;
    CDADC in(original), drw(original.Size()), out(SIZE{2560, 1920});
    CRenderContext progress;
    spec.SetProgress(&progress);
    ASSERT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    bool bOk = true;
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        bOk = spec.Apply();
        bDone = true;
    });
    // Wait until strokes are being drawn.
    while (progress.Percent() < 20 && !bDone)
        std::this_thread::yield();
    const bool bFinishedFirst = bDone;
    progress.RequestAbort();
    worker.join();
    ASSERT_FALSE(bFinishedFirst);
    EXPECT_FALSE(bOk);
}

// Every stroke of the picture is a line of the vector file in its colour:
// replaying the file's lines with the same pen gives the same picture.
TEST_F(SwarmNewsprint, SwarmVectorFileHoldsEveryStrokeOfThePicture) {
    const CDADC original = Photo();
    for (bool bColour : {false, true})
        for (int iAA : {1, 2, 4}) {
            const std::string szFile = m_Dir.File("swarm" + std::to_string(iAA) + ".eps");
            const auto setup = [bColour](CFilter& f) {
                auto& s = static_cast<CSwarm&>(f);
                s.m_iNumInsects = 150, s.m_bColFromOrig = bColour;
            };
            const CRender r = Render(SWARM, setup, original, iAA, 11, szFile);
            ASSERT_TRUE(r.bOk);
            const std::vector<CPsLine> v = ParseLines(ReadWholeFile(szFile));
            ASSERT_EQ(v.size(), 300u);
            CDADC replay(original.Width() * iAA, original.Height() * iAA, RGB(0, 0, 0));
            std::vector<gdi::CRowSpan> vSpans;
            for (const CPsLine& l : v) {
                vSpans.clear();
                const gdi::CPen pen{gdi::PS_SOLID, iAA, l.col};
                AppendPenLineSpans(pen, {int(l.x1), int(l.y1)}, {int(l.x2), int(l.y2)},
                                   RECT{0, 0, replay.Width(), replay.Height()}, vSpans);
                replay.GetDC()->FillSpans(vSpans, l.col);
            }
            EXPECT_EQ(Bytes(replay), r.vOut) << "aa " << iAA << " colour " << bColour;
            if (!bColour) {
                EXPECT_EQ(v[0].col, RGB(255, 255, 255));
            }
            // The dark ground comes first, over the whole output, so that the
            // light insects show on the white page.
            char szGround[160];
            std::snprintf(szGround, sizeof szGround,
                          "0.000000 0.000000 0.000000 setrgbcolor\n0.000000 0.000000 moveto "
                          "%f 0.000000 lineto\n",
                          double(replay.Width()));
            const std::string szText = ReadWholeFile(szFile);
            EXPECT_LT(szText.find(szGround), szText.find("lineto stroke")) << szGround;
        }
}

TEST_F(SwarmNewsprint, VectorFilesRenderUnderGhostscript) {
    if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript is not installed";
    const CDADC original = Photo();
    for (int iType : {SWARM, NEWSPRINT})
        for (const char* pszExt : {".ps", ".eps"}) {
            const std::string szFile = m_Dir.File("v" + std::to_string(iType) + pszExt);
            const CRender r = Render(iType, NoSetup, original, 2, 4, szFile);
            ASSERT_TRUE(r.bOk);
            EXPECT_TRUE(GhostscriptAccepts(szFile)) << szFile;
        }
}

// ---- Newsprint --------------------------------------------------------------

TEST_F(SwarmNewsprint, NewsprintRandomChoiceFollowsTheImageWidth) {
    for (unsigned uSeed = 1; uSeed <= 30; ++uSeed)
        for (int iWidth : {200, 350, 351, 2000}) {
            SeedRandom(uSeed);
            CNewsprint n;
            n.m_Bkg.m_bImage = true, n.m_Bkg.m_col1 = RGB(0, 0, 0);
            CHsvSelection hsv;
            n.AutoChoose(hsv, SIZE{iWidth, 300});
            EXPECT_FALSE(n.m_Bkg.m_bImage);
            EXPECT_EQ(n.m_Bkg.m_col1, RGB(255, 255, 255));
            EXPECT_GE(n.m_iHorizDots, iWidth <= 350 ? 15 : 40);
            EXPECT_LE(n.m_iHorizDots, iWidth <= 350 ? 40 : 100);
            EXPECT_GE(n.m_DotSizePcent, 40.0);
            EXPECT_LE(n.m_DotSizePcent, 150.0);
        }
}

TEST_F(SwarmNewsprint, SameSeedSameNewsprintAtEveryLevel) {
    const CDADC original = Photo();
    for (int iAA : {1, 2, 4}) {
        const CRender a = Render(NEWSPRINT, NoSetup, original, iAA, 5);
        const CRender b = Render(NEWSPRINT, NoSetup, original, iAA, 9);
        ASSERT_TRUE(a.bOk && b.bOk);
        EXPECT_EQ(a.vOut, b.vOut) << "aa " << iAA; // no random draws at all
        EXPECT_EQ(a.iPercent, 101);
    }
}

// Dark on the right, white on the left: the white cells get no dot and no
// circle, every dark checkerboard cell one dot and one circle at its centre.
TEST_F(SwarmNewsprint, NewsprintDotsAndCirclesMatchOnTheCheckerboard) {
    const CDADC original =
        Picture(120, 60, [](int x, int y) { return x < 60 ? RGB(255, 255, 255) : RGB(y, 0, x); });
    for (int iAA : {1, 2, 4}) {
        const std::string szFile = m_Dir.File("news" + std::to_string(iAA) + ".ps");
        const auto setup = [](CFilter& f) {
            auto& n = static_cast<CNewsprint&>(f);
            n.m_iHorizDots = 6, n.m_DotSizePcent = 50; // 12 x 6 cells of 10 pixels
        };
        const CRender r = Render(NEWSPRINT, setup, original, iAA, 1, szFile);
        ASSERT_TRUE(r.bOk);
        const std::vector<CPsCircle> v = ParseCircles(ReadWholeFile(szFile));
        EXPECT_EQ(v.size(), 18u); // 6 dark columns x 6 rows, half of them
        EXPECT_EQ(CountBlobs(*r.pOut, RGB(0, 0, 0)), 18) << "aa " << iAA;
        for (const CPsCircle& c : v) {
            const int i = int(c.x / iAA / 10), j = int(c.y / iAA / 10);
            EXPECT_GE(i, 6);
            EXPECT_EQ((i + j) % 2, 0) << i << "," << j;
            EXPECT_EQ(PixelAt(*r.pOut, int(c.x), int(c.y)), RGB(0, 0, 0));
            EXPECT_NEAR(c.x, (i + 0.5) * 10 * iAA, 1e-6);
        }
    }
}

struct CNewsCase {
    const char* pszWhat;
    COLORREF colPicture;
    double dDotSize;
    int nMinInkPermille, nMaxInkPermille;
    bool bCircles;
};

// The share of ink follows the picture's darkness and the dot size.
TEST_F(SwarmNewsprint, NewsprintInkFollowsDarknessAndDotSize) {
    const CNewsCase aCases[] = {
        {"white paper stays white", RGB(255, 255, 255), 80, 0, 0, false},
        {"darkest dots at 150 % merge into ink", RGB(0, 0, 0), 150, 990, 1000, true},
        {"darkest dots at 80 % leave paper between", RGB(0, 0, 0), 80, 600, 990, true},
        {"mid grey, smaller dots", RGB(128, 128, 128), 80, 100, 500, true},
        {"a size below the range prints as 30 %", RGB(0, 0, 0), -50, 50, 300, true},
    };
    for (const CNewsCase& c : aCases) {
        const CDADC original = Picture(100, 80, [&](int, int) { return c.colPicture; });
        const std::string szFile = m_Dir.File("ink.ps");
        const auto setup = [&](CFilter& f) {
            auto& n = static_cast<CNewsprint&>(f);
            n.m_iHorizDots = 10, n.m_DotSizePcent = c.dDotSize; // cells of 5 pixels
        };
        const CRender r = Render(NEWSPRINT, setup, original, 2, 1, szFile);
        ASSERT_TRUE(r.bOk);
        long long nInk = 0, nAll = 0;
        for (int y = 0; y < r.pOut->Height(); ++y)
            for (int x = 0; x < r.pOut->Width(); ++x, ++nAll) {
                const COLORREF p = PixelAt(*r.pOut, x, y);
                ASSERT_TRUE(p == RGB(0, 0, 0) || p == RGB(255, 255, 255)) << c.pszWhat;
                nInk += p == RGB(0, 0, 0);
            }
        const long long iPermille = nInk * 1000 / nAll;
        EXPECT_GE(iPermille, c.nMinInkPermille) << c.pszWhat;
        EXPECT_LE(iPermille, c.nMaxInkPermille) << c.pszWhat;
        EXPECT_EQ(!ParseCircles(ReadWholeFile(szFile)).empty(), c.bCircles) << c.pszWhat;
    }
}
