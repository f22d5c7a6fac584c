// Force fields: the pool, building a map from a surface, smoothing and edge
// maps against slow references, the mask filter, resizing and thresholds.
#include "engine/ForceField.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "engine/HsvSelection.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Map = std::vector<std::uint8_t>;

// Fills a w by h map from a linear congruential generator, keeping the top byte of each step, so
// the same seed always gives the same map and a reference and the code under test can be fed
// identical bytes.
Map RandomMap(int w, int h, std::uint32_t s) {
    Map m(std::size_t(w) * std::size_t(h));
    for (auto& v : m) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(s >> 24);
    }
    return m;
}

// Fills three bytes per pixel in each row with the same generator as RandomMap, giving a surface
// whose colours vary from pixel to pixel, so selection and normalisation have real work on every
// test that uses it.
std::unique_ptr<CDADC> NoiseSurface(int w, int h, std::uint32_t s) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i) {
            s = s * 1664525u + 1013904223u;
            p->Row(y)[i] = static_cast<std::uint8_t>(s >> 24);
        }
    return p;
}

// A pool map holding a copy of m.
std::uint8_t* PoolCopy(const Map& m, SIZE sz) {
    // The pool can hand back null, so the copy is made only into a real buffer; m must hold
    // exactly the w by h bytes of sz.
    std::uint8_t* p = AcquireForceFieldRam(sz);
    if (p) std::memcpy(p, m.data(), m.size());
    return p;
}

// Copies sz.cx times sz.cy bytes, so p must point at a map of at least that size.
Map ToMap(const std::uint8_t* p, SIZE sz) {
    return Map(p, p + std::size_t(sz.cx) * sz.cy);
}

// Normalise as documented, a uniform map becoming zeros.
void RefNormalise(Map& m) {
    // Example: with lowest 30 and highest 60, a value of 45 becomes 15 * 255 / 30 = 127. A uniform
    // map has hi forced to lo + 1, so every value becomes (v - lo) * 255 = 0, never a division by
    // zero.
    const int lo = *std::min_element(m.begin(), m.end());
    int hi = *std::max_element(m.begin(), m.end());
    if (hi == lo) hi = lo + 1;
    for (auto& v : m)
        v = static_cast<std::uint8_t>((v - lo) * 255 / (hi - lo));
}

// Plain box mean of radius R, clipped at the borders, then normalised.
Map RefSmooth(const Map& in, SIZE sz, int R) {
    // Only cells inside the map are counted, so a border pixel averages fewer cells: at radius 1 a
    // corner averages 4 cells and an edge pixel 6. The sum is divided with integer truncation
    // before normalising.
    Map out(in.size());
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x) {
            int s = 0, n = 0;
            for (int j = y - R; j <= y + R; ++j)
                for (int i = x - R; i <= x + R; ++i)
                    if (i >= 0 && j >= 0 && i < sz.cx && j < sz.cy) {
                        s += in[std::size_t(j) * sz.cx + i];
                        ++n;
                    }
            out[std::size_t(y) * sz.cx + x] = static_cast<std::uint8_t>(s / n);
        }
    RefNormalise(out);
    return out;
}

// The pool starts and ends every test with nothing handed out, and the log
// writes to a file so that every message of a test can be read back.
class ForceFieldTest : public ::testing::Test {
protected:
    // The log is reset and sent to a file in the test's own temporary directory, so LogText sees
    // only this test's messages; the pool must start empty, which TearDown checks again at the
    // end.
    void SetUp() override {
        TheLogger().Reset();
        m_szLog = m_Dir.File("log.txt");
        TheLogger().SetToFile(m_szLog.c_str(), true);
        ASSERT_EQ(ForceFieldPool().InUse(), 0);
    }
    void TearDown() override {
        // Any map a test acquires and does not release shows up here as a count above zero.
        EXPECT_EQ(ForceFieldPool().InUse(), 0) << "a test left a field unreleased";
        TheLogger().Reset();
    }
    // Reads the whole log file back as one string, for checks on messages that go to the file.
    std::string LogText() const {
        std::ifstream f(m_szLog);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The logger's pending text is compared exactly against the message a failing call is expected
    // to leave.
    std::string Pending() const { return TheLogger().PendingText(); }

    // Holds the log file for the life of the fixture.
    CTempDir m_Dir;
    std::string m_szLog;
};

// --- pool ---------------------------------------------------------------------

TEST_F(ForceFieldTest, PoolReusesBuffersAndReportsExhaustionAndBadReleases) {
    const SIZE sz{7, 5};
    std::uint8_t* p = AcquireForceFieldRam(sz);
    ASSERT_NE(p, nullptr);
    std::uint8_t* pKept = p;
    // Release takes the pointer by reference and clears it, which the next line checks.
    ReleaseForceFieldRam(p);
    EXPECT_EQ(p, nullptr);
    // Same size as the released buffer, so the free buffer is expected back rather than a new one.
    p = AcquireForceFieldRam(sz);
    EXPECT_EQ(p, pKept) << "a free buffer of the same size is handed out again";
    ReleaseForceFieldRam(p);

    std::vector<std::uint8_t*> v;
    // Each acquisition uses a different width and none is released, so every slot of the pool is
    // filled with a buffer in use.
    for (int i = 0; i < FORCE_FIELD_SLOTS; ++i) {
        v.push_back(AcquireForceFieldRam({10 + i, 10}));
        ASSERT_NE(v.back(), nullptr);
    }
    // With every slot in use and none of this size free, the request fails, returning null and
    // logging both pool errors that are checked next.
    EXPECT_EQ(AcquireForceFieldRam(sz), nullptr);
    const std::string szLog = LogText();
    EXPECT_NE(szLog.find("**ERROR** could not find old slot in force field pool\n"),
              std::string::npos);
    EXPECT_NE(szLog.find("**ERROR** Out of memory in the force field pool\n"), std::string::npos);
    for (auto& q : v)
        ReleaseForceFieldRam(q);

    std::uint8_t* pNull = nullptr;
    // Releasing null is not an error that stops the test; it only leaves this pending message.
    ReleaseForceFieldRam(pNull);
    EXPECT_EQ(Pending(), "ReleaseForceFieldRam (NULL)");
    std::uint8_t aStranger[4];
    std::uint8_t* pStranger = aStranger;
    // A pointer the pool never handed out is reported; the message starts with the prefix checked
    // by rfind at position 0 and ends with the release wording.
    ReleaseForceFieldRam(pStranger);
    EXPECT_EQ(Pending().rfind("Could not find force field ", 0), 0u);
    EXPECT_NE(Pending().find(" to release from pool"), std::string::npos);

    // A full pool of other sizes makes room by replacing the oldest free buffer.
    std::uint8_t* pNew = AcquireForceFieldRam({3, 3});
    ASSERT_NE(pNew, nullptr);
    ReleaseForceFieldRam(pNew);
}

// --- building a map ---------------------------------------------------------------

TEST_F(ForceFieldTest, UniformImagesGiveAllZerosWhateverTheSelection) {
    struct Case {
        int invert, smooth;
        double sat;
    };
    // Covers no smoothing, smoothing, and -1, the edge-map setting, with and without inversion and
    // with two saturations; all must give zeros because normalising a uniform map gives zeros.
    for (const Case c : {Case{0, 0, 0.0}, Case{0, 2, 0.0}, Case{0, -1, 0.0}, Case{1, -1, 0.0},
                         Case{1, 0, 0.5}, Case{0, 8, 0.5}}) {
        // A 9 by 6 picture of one grey, so every selection value is the same before normalising.
        CDADC img(9, 6, RGB(90, 90, 90));
        CHsvSelection hsv(40.0, c.sat, 1.0);
        hsv.SetInvert(c.invert);
        hsv.SetSmooth(c.smooth);
        std::uint8_t* pFF = CreateForceField(&img, hsv);
        ASSERT_NE(pFF, nullptr);
        const Map m = ToMap(pFF, img.Size());
        EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](int v) { return v == 0; }))
            << "invert " << c.invert << " smooth " << c.smooth;
        ReleaseForceFieldRam(pFF);
    }
}

// A map whose last stretch is left to its caller reads, through that stretch,
// as the finished map, for every kind of selection and smoothing and for a
// uniform picture.
TEST_F(ForceFieldTest, StretchLeftToTheCallerGivesTheSameMap) {
    auto pNoise = NoiseSurface(13, 11, 5);
    const CDADC flat(9, 6, RGB(90, 90, 90));
    struct Case {
        const CDADC* pImg;
        double sat;
        int smooth;
    };
    for (const Case c :
         {Case{pNoise.get(), 0.0, 0}, Case{pNoise.get(), 0.7, 1}, Case{pNoise.get(), 0.7, 3},
          Case{pNoise.get(), 0.0, -1}, Case{&flat, 0.5, 0}}) {
        CHsvSelection hsv(200.0, c.sat, 0.8);
        hsv.SetSmooth(c.smooth);
        std::uint8_t* pDone = CreateForceField(c.pImg, hsv);
        // One entry per byte value, so any byte of the unstretched map can index it.
        std::uint8_t aStretch[256];
        // The fourth argument asks for the last stretch to be written into aStretch instead of
        // applied, so pLeft holds raw values and aStretch[v] must equal the finished map at each
        // pixel.
        std::uint8_t* pLeft = CreateForceField(c.pImg, hsv, nullptr, aStretch);
        ASSERT_NE(pDone, nullptr);
        ASSERT_NE(pLeft, nullptr);
        const SIZE sz = c.pImg->Size();
        for (int i = 0; i < sz.cx * sz.cy; ++i)
            ASSERT_EQ(aStretch[pLeft[i]], pDone[i]) << "smooth " << c.smooth << " at " << i;
        ReleaseForceFieldRam(pDone);
        ReleaseForceFieldRam(pLeft);
    }
}

// Brightness here runs from 10 at one corner to 60 at the other, with 30 everywhere else and one
// pixel of 35.
TEST_F(ForceFieldTest, BrightnessIsStretchedToTheFullRange) {
    CDADC img(4, 3, RGB(30, 30, 30));
    img.GetDC()->SetPixel(0, 0, RGB(10, 10, 10));
    img.GetDC()->SetPixel(3, 2, RGB(60, 60, 60));
    img.GetDC()->SetPixel(1, 1, RGB(35, 35, 35)); // brightness 35: (25 * 255 / 50)
    // Smooth 1 is expected to give the plain map, so both settings must give the same four values.
    for (int iSmooth : {0, 1}) {
        CHsvSelection hsv;
        hsv.SetSmooth(iSmooth);
        std::uint8_t* pFF = CreateForceField(&img, hsv);
        ASSERT_NE(pFF, nullptr);
        EXPECT_EQ(GetFFValue(pFF, 0, 0, img.Size()), 0);
        EXPECT_EQ(GetFFValue(pFF, 3, 2, img.Size()), 255);
        EXPECT_EQ(GetFFValue(pFF, 1, 1, img.Size()), 127);
        // The background of 30 gives (30 - 10) * 255 / 50 = 102.
        EXPECT_EQ(GetFFValue(pFF, 2, 1, img.Size()), 102);
        ReleaseForceFieldRam(pFF);
    }
}

// The map read straight from pixel memory is the selection value of every
// pixel, normalised, for brightness and for colour selections of every kind.
TEST_F(ForceFieldTest, SelectionMapMatchesThePerPixelSelectionValue) {
    // Rows of several steps of five pixels and a few more.
    auto pImg = NoiseSurface(23, 11, 7);
    struct Case {
        double hue, sat, val;
        bool invert;
    };
    // Five selections mixing hues, saturations, values and inversion; the reference decides per
    // case whether the selection is neutral.
    for (const Case c : {Case{0, 0, 1, false}, Case{0, 1, 1, false}, Case{200, 0.4, 0.3, true},
                         Case{75, 0.9, 0.1, false}, Case{330, 0.2, 0.9, true}}) {
        CHsvSelection hsv(c.hue, c.sat, c.val);
        hsv.SetInvert(c.invert);
        Map ref;
        // The reference takes the mean of the three bytes for a neutral selection, and otherwise
        // the selection value with the bytes passed last byte first, as the call below does.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x) {
                const std::uint8_t* p = pImg->Row(y) + 3 * x;
                ref.push_back(static_cast<std::uint8_t>(
                    hsv.IsNeutral() ? (p[0] + p[1] + p[2]) / 3
                                    : hsv.SelectionValue(p[2], p[1], p[0])));
            }
        RefNormalise(ref);
        std::uint8_t* pFF = CreateForceField(pImg.get(), hsv);
        ASSERT_NE(pFF, nullptr);
        EXPECT_EQ(ToMap(pFF, pImg->Size()), ref) << "hue " << c.hue;
        ReleaseForceFieldRam(pFF);
    }
}

TEST_F(ForceFieldTest, MissingSurfaceAndAbortGiveNoMap) {
    // A null surface gives no map and leaves this exact pending message.
    EXPECT_EQ(CreateForceField(nullptr, CHsvSelection()), nullptr);
    EXPECT_EQ(Pending(), "CreateForceField:pDC == NULL");
    auto pImg = NoiseSurface(8, 8, 3);
    // The abort is requested before each call, so for no smoothing, smoothing and edge maps alike
    // no map may come back.
    for (int iSmooth : {0, 4, -1}) {
        CRenderContext progress;
        progress.RequestAbort();
        CHsvSelection hsv;
        hsv.SetSmooth(iSmooth);
        EXPECT_EQ(CreateForceField(pImg.get(), hsv, &progress), nullptr);
    }
}

// --- smoothing and edge maps -----------------------------------------------------

// Running sums give exactly the plain box mean, borders included, also where
// the box is wider than the map.
TEST_F(ForceFieldTest, SmoothingEqualsAPlainBoxMean) {
    struct Case {
        int w, h, n;
    };
    // The smoothing argument n means radius n - 1; the 5 by 3, 1 by 9 and 40 by 2 cases have boxes
    // wider or taller than the map, so every pixel's box is clipped.
    for (const Case c : {Case{23, 17, 2}, Case{23, 17, 3}, Case{23, 17, 8}, Case{5, 3, 8},
                         Case{1, 9, 3}, Case{40, 2, 2}}) {
        const SIZE sz{c.w, c.h};
        // The seed differs between cases, so no two cases smooth the same map.
        const Map in = RandomMap(c.w, c.h, 11u * c.n + c.w);
        std::uint8_t* pFF = PoolCopy(in, sz);
        ASSERT_NE(pFF, nullptr);
        SmoothForceField(pFF, sz, c.n);
        ASSERT_NE(pFF, nullptr);
        EXPECT_EQ(ToMap(pFF, sz), RefSmooth(in, sz, c.n - 1))
            << c.w << "x" << c.h << " radius " << c.n - 1;
        ReleaseForceFieldRam(pFF);
    }
}

TEST_F(ForceFieldTest, SmoothOneIsPlainAndSmoothTwoAveragesThreeByThree) {
    auto pImg = NoiseSurface(12, 9, 5);
    CHsvSelection hsv0, hsv1;
    hsv1.SetSmooth(1);
    std::uint8_t* p0 = CreateForceField(pImg.get(), hsv0);
    std::uint8_t* p1 = CreateForceField(pImg.get(), hsv1);
    ASSERT_TRUE(p0 && p1);
    // Smooth 1 is a colour selection against white, unsharpened: the same
    // order of values as brightness, here the same map.
    EXPECT_EQ(ToMap(p0, pImg->Size()), ToMap(p1, pImg->Size()));
    const Map plain = ToMap(p1, pImg->Size());
    ReleaseForceFieldRam(p0);
    // Argument 2 is radius 1, a 3 by 3 box, compared against the plain mean of the unsmoothed map.
    SmoothForceField(p1, pImg->Size(), 2);
    EXPECT_EQ(ToMap(p1, pImg->Size()), RefSmooth(plain, pImg->Size(), 1));
    ReleaseForceFieldRam(p1);
}

TEST_F(ForceFieldTest, EdgeMapIsTheBrightenedMeanNeighbourDifference) {
    const SIZE sz{6, 5};
    const Map in = RandomMap(6, 5, 99);
    for (bool bInvert : {false, true}) {
        Map ref(in.size());
        // The reference is the mean absolute difference from the in-map neighbours: 8 inside, 5 on
        // a border, 3 in a corner; inversion takes 255 minus that mean before normalising.
        for (int y = 0; y < sz.cy; ++y)
            for (int x = 0; x < sz.cx; ++x) {
                int s = 0, n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        if ((!i && !j) || x + i < 0 || y + j < 0 || x + i >= 6 || y + j >= 5)
                            continue;
                        s += std::abs(in[(y + j) * 6 + x + i] - in[y * 6 + x]);
                        ++n;
                    }
                ref[y * 6 + x] = static_cast<std::uint8_t>(bInvert ? 255 - s / n : s / n);
            }
        RefNormalise(ref);
        std::uint8_t* pFF = PoolCopy(in, sz);
        DiffForceField(pFF, sz, bInvert);
        ASSERT_NE(pFF, nullptr);
        const Map got = ToMap(pFF, sz);
        // The brightening curve: one output per input, never falling, 0 to 0, 1 to 20,
        // 255 to 255, close to 255 (v / 255)^0.456 everywhere.
        std::vector<int> curve(256, -1);
        // Records the output seen for each reference value; a second pixel with the same reference
        // value must give the same output, so the brightening is a function of the value alone.
        for (std::size_t i = 0; i < ref.size(); ++i) {
            if (curve[ref[i]] >= 0) {
                EXPECT_EQ(curve[ref[i]], got[i]);
            }
            curve[ref[i]] = got[i];
            // The output must lie within 2 of 255 times (v / 255) to the power 0.456.
            EXPECT_NEAR(got[i], 255.0 * std::pow(ref[i] / 255.0, 0.456), 2.0) << int(ref[i]);
        }
        // Walks the recorded outputs in order of reference value and checks they never fall.
        int iPrev = -1;
        for (int v = 0; v < 256; ++v) {
            if (curve[v] < 0) continue;
            EXPECT_GE(curve[v], iPrev);
            iPrev = curve[v];
        }
        // The reference is normalised and not uniform here, so it holds both 0 and 255 and both
        // curve entries have been recorded.
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[255], 255);
        EXPECT_EQ(*std::max_element(got.begin(), got.end()), 255);
        ReleaseForceFieldRam(pFF);
    }
}

TEST_F(ForceFieldTest, KeepDenseKeepsValuesWhoseNeighbourhoodSumExceedsTheThreshold) {
    const SIZE sz{5, 4};
    Map in(20, 0);
    in[0] = 100; // alone in its corner
    in[12] = 90; // (2, 2) with a neighbour at (3, 2)
    in[13] = 60;
    std::uint8_t* pFF = PoolCopy(in, sz);
    // Threshold 120, radius 1: the corner value's 3 by 3 sum is only 100, while (2, 2) and (3, 2)
    // each see 90 + 60 = 150.
    KeepDenseForceField(pFF, sz, 120, 1);
    ASSERT_NE(pFF, nullptr);
    EXPECT_EQ(GetFFValue(pFF, 0, 0, sz), 0);  // sum 100
    EXPECT_EQ(GetFFValue(pFF, 2, 2, sz), 90); // sum 150
    EXPECT_EQ(GetFFValue(pFF, 3, 2, sz), 60);
    // Raising the threshold to 150 zeroes the values whose sum only equals it.
    KeepDenseForceField(pFF, sz, 150, 1);
    EXPECT_EQ(GetFFValue(pFF, 2, 2, sz), 0); // 150 is not greater than 150
    ReleaseForceFieldRam(pFF);
}

// --- mask filter --------------------------------------------------------------------

// Slow reference: the response range by enumerating every 0/255 pattern.
Map RefFilter(const Map& in, SIZE sz, const std::vector<signed char>& mask, int c, int r) {
    // The lowest and highest responses the mask can give are found by trying every pattern of 0
    // and 255 cells, 2 to the power c * r of them, 32768 for the 15-cell mask; they equal 255
    // times the sum of the negative and of the positive weights.
    int lo = 1 << 30, hi = -(1 << 30);
    for (unsigned bits = 0; bits < (1u << (c * r)); ++bits) {
        int s = 0;
        for (int k = 0; k < c * r; ++k)
            s += (bits >> k & 1) ? 255 * mask[k] : 0;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    Map out(in.size());
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x) {
            int s = 0;
            for (int j = 0; j < r; ++j)
                for (int i = 0; i < c; ++i) {
                    // Positions outside the map take the nearest border value, as in the filter
                    // under test.
                    const int xx = std::clamp(x + i - c / 2, 0, sz.cx - 1);
                    const int yy = std::clamp(y + j - r / 2, 0, sz.cy - 1);
                    s += mask[j * c + i] * in[yy * sz.cx + xx];
                }
            // Scales the response from the mask's full range onto 0..255 before the map's own
            // minimum and maximum are stretched to 0 and 255.
            out[y * sz.cx + x] = static_cast<std::uint8_t>((s - lo) * 255 / (hi - lo));
        }
    const int a = *std::min_element(out.begin(), out.end());
    const int b = *std::max_element(out.begin(), out.end());
    if (b > a)
        for (auto& v : out)
            v = static_cast<std::uint8_t>((v - a) * 255 / (b - a));
    return out;
}

TEST_F(ForceFieldTest, FilterRangeEqualsTheEnumeratedExtremes) {
    const SIZE sz{11, 9};
    const Map in = RandomMap(11, 9, 4);
    struct Case {
        int c, r;
        std::vector<signed char> mask;
    };
    const Case cases[] = {
        {3, 3, {-1, -2, 0, 3, 0, 1, 0, 2, -4}},
        {5, 1, {2, 1, 0, -1, -2}},
        {1, 5, {-3, 7, 0, 1, 1}},
        {3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {5, 3, {-1, 2, -3, 4, -5, 6, -7, 8, -9, 10, -11, 12, -13, 14, -15}},
        // sums beyond 16 bits
        {1, 7, {127, -128, 127, 90, -128, 127, 127}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(in.size());
        ApplyFFFilter(out.data(), in.data(), sz, c.mask.data(), {c.c, c.r});
        EXPECT_EQ(out, RefFilter(in, sz, c.mask, c.c, c.r)) << c.c << "x" << c.r;
    }
}

// The mask is read row by row: a single 1 in the middle of the top row takes
// each value from the pixel above.
TEST_F(ForceFieldTest, FilterMaskIsGivenRowByRow) {
    const SIZE sz{8, 8};
    Map in = RandomMap(8, 8, 21);
    in[0] = 0;
    in[1] = 255;
    // The mask's second cell is row 0, column 1, so with r / 2 = 1 each output takes the pixel one
    // row up; row 0 clamps to itself, which is why the check starts at row 1. Setting in[0] to 0
    // and in[1] to 255 puts both extremes into rows 1 and up, so the final stretch leaves every
    // value unchanged.
    const signed char mask[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> out(in.size());
    ApplyFFFilter(out.data(), in.data(), sz, mask, {3, 3});
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out[y * 8 + x], in[(y - 1) * 8 + x]);
}

// Emboss's lights: "Up" is one column w .. -w from top to bottom, "Down" its
// negative, "Left" one row w .. -w from left to right, "Right" its negative.
// A light lights the edges whose bright side faces it.
TEST_F(ForceFieldTest, EmbossLightDirectionsLightTheEdgesFacingThem) {
    const int w = 2;
    std::vector<signed char> up, down;
    // With w = 2, up is 2, 1, 0, -1, -2 and down is its negative.
    for (int k = 0; k <= 2 * w; ++k) {
        up.push_back(static_cast<signed char>(w - k));
        down.push_back(static_cast<signed char>(k - w));
    }
    const SIZE sz{10, 10};
    // Each map is 200 on one side of a straight edge between index 4 and 5 and 50 on the other.
    Map brightAbove(100), brightLeft(100);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            brightAbove[y * 10 + x] = y < 5 ? 200 : 50;
            brightLeft[y * 10 + x] = x < 5 ? 200 : 50;
        }
    struct Case {
        const char* pszLight;
        const Map* pIn;
        const std::vector<signed char>* pMask;
        SIZE szMask;
        int iEdge; // value at the edge, away from it the response is flat
    };
    // Left and Right reuse the up and down weights laid out as a row instead of a column.
    const Case cases[] = {
        {"Up", &brightAbove, &up, {1, 2 * w + 1}, 255},
        {"Down", &brightAbove, &down, {1, 2 * w + 1}, 0},
        {"Left", &brightLeft, &up, {2 * w + 1, 1}, 255},
        {"Right", &brightLeft, &down, {2 * w + 1, 1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(100);
        ApplyFFFilter(out.data(), c.pIn->data(), sz, c.pMask->data(), c.szMask);
        const bool bVertical = c.szMask.cx == 1;
        for (int i = 0; i < 10; ++i) {
            // At row or column 4, two bright cells weigh 2 and 1 and two dark cells -1 and -2: 2 *
            // 200 + 200 - 50 - 2 * 50 = 450, the largest response on the map for Up, so it
            // stretches to 255; Down gives -450 and stretches to 0.
            const int iEdgeIndex = bVertical ? 4 * 10 + i : i * 10 + 4;
            // At row or column 0 the clamped window sees only 200s, the weights sum to zero and
            // the response is the flat middle value, which is not an extreme.
            const int iFlatIndex = bVertical ? 0 * 10 + i : i * 10 + 0;
            EXPECT_EQ(out[iEdgeIndex], c.iEdge) << c.pszLight;
            EXPECT_NE(out[iFlatIndex], c.iEdge) << c.pszLight;
        }
        // A light from above or below ignores an edge between left and right.
        std::vector<std::uint8_t> across(100, 7);
        // The mask runs along the edge, so every window sees one value with weights summing to
        // zero; every output must be the same.
        ApplyFFFilter(across.data(), (bVertical ? brightLeft : brightAbove).data(), sz,
                      c.pMask->data(), c.szMask);
        EXPECT_TRUE(std::all_of(across.begin(), across.end(), [&](int v) {
            return v == across[0];
        })) << c.pszLight;
    }
}

TEST_F(ForceFieldTest, BadMasksAreRefusedAndRaiseTheAbortRequest) {
    struct Case {
        int c, r;
        const char* pszPending;
    };
    // Only the first cell is 1, the rest zero; the mask is never read for the refused shapes.
    const signed char mask[64] = {1};
    // Even sides are refused by the odd-size check; 7 by 5 is 35 cells, over the limit.
    for (const Case c : {Case{4, 4, "ApplyFFFilter should have odd numbered mask sizes, not 4 4\n"},
                         Case{3, 2, "ApplyFFFilter should have odd numbered mask sizes, not 3 2\n"},
                         Case{7, 5, "ApplyFFFilter mask sizes too big, not 7 5\n"}}) {
        CRenderContext progress;
        std::uint8_t in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
        ApplyFFFilter(out, in, {2, 2}, mask, {c.c, c.r}, &progress);
        EXPECT_EQ(Pending(), c.pszPending);
        EXPECT_TRUE(progress.AbortRequested());
        // A refused mask leaves the output untouched.
        EXPECT_EQ(out[0], 9);
    }
    // 33 cells (Emboss at width 16) are accepted; a mask of zeros answers zeros.
    CRenderContext progress;
    // 33 cells is accepted; with all weights zero the response range is empty and every output is
    // 0, with no abort raised.
    std::vector<signed char> zeros(33, 0);
    std::uint8_t in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    ApplyFFFilter(out, in, {2, 2}, zeros.data(), {1, 33}, &progress);
    EXPECT_FALSE(progress.AbortRequested());
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(4, 0));
}

TEST_F(ForceFieldTest, WideEdgeFilterScalesTheHorizontalDifference) {
    const std::uint8_t in[4] = {10, 20, 30, 40};
    std::uint8_t out[4] = {};
    ApplyWideEdgeFilter(out, in, {4, 1}, 1);
    // differences 0 - 20, 10 - 30, 20 - 40, 30 - 0: -20, -20, -20, 30
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 255}));
    std::uint8_t flat[3] = {5, 5, 5}, kept[3] = {1, 2, 3};
    // On a flat input with width 0 the output keeps its earlier bytes.
    ApplyWideEdgeFilter(kept, flat, {3, 1}, 0);
    EXPECT_EQ(std::vector<int>(kept, kept + 3), (std::vector<int>{1, 2, 3}));
    CRenderContext progress;
    // A null first pointer leaves this pending message and raises the abort request.
    ApplyWideEdgeFilter(nullptr, in, {4, 1}, 1, &progress);
    EXPECT_EQ(Pending(), "ApplyWideEdgeFilter, null input.\n");
    EXPECT_TRUE(progress.AbortRequested());
}

// --- resizing and thresholds -------------------------------------------------------

TEST_F(ForceFieldTest, ResizedMapsAreCheckedAndSampledNearest) {
    const SIZE szOld{50, 45};
    const Map in = RandomMap(50, 45, 8);
    struct Case {
        SIZE szNew;
        const char* pszPending; // nullptr: accepted
    };
    // A new size larger than the original on either side is refused, and so is a width of 19; 20
    // by 20 and the original size itself are accepted.
    for (const Case c :
         {Case{{51, 40}, "CRSFF: new x(51) > original x(50)\n"},
          Case{{40, 46}, "CRSFF: new y(46) > original y(45)\n"},
          Case{{19, 40}, "CRSFF: New map too small, 19 by 40\n"}, Case{{20, 20}, nullptr},
          Case{{50, 45}, nullptr}, Case{{33, 21}, nullptr}}) {
        // Cleared per case so Pending holds only the message from this case's call.
        TheLogger().Reset();
        std::uint8_t* p = CreateResizedForceField(in.data(), szOld, c.szNew);
        if (c.pszPending) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(Pending(), c.pszPending);
            continue;
        }
        ASSERT_NE(p, nullptr);
        // Nearest sampling with integer division: for 33 by 21, output (32, 20) reads source x 32
        // * 50 / 33 = 48 and y 20 * 45 / 21 = 42.
        for (int y = 0; y < c.szNew.cy; ++y)
            for (int x = 0; x < c.szNew.cx; ++x)
                ASSERT_EQ(GetFFValue(p, x, y, c.szNew),
                          in[(y * 45 / c.szNew.cy) * 50 + x * 50 / c.szNew.cx]);
        ReleaseForceFieldRam(p);
    }
    // A null source map gives no map and this exact message.
    EXPECT_EQ(CreateResizedForceField(nullptr, szOld, {20, 20}), nullptr);
    EXPECT_EQ(Pending(), "CRSFF: IsBadReadPtr\n");
}

TEST_F(ForceFieldTest, AutoMidThreshold) {
    const SIZE sz{10, 10};
    // 30 pixels of 200 and 70 of 50; at 50 percent the level is 125, halfway between the two
    // values.
    Map twoTone(100, 50);
    std::fill(twoTone.begin(), twoTone.begin() + 30, 200);
    EXPECT_EQ(GetAutoMidThresholdLevel(50, twoTone.data(), sz), 125);

    // No two values above 5 %: the level above which p percent of the pixels lie.
    Map ramp(100);
    // One pixel of each even value from 0 to 198, so each value holds exactly one percent of the
    // 100 pixels.
    for (int i = 0; i < 100; ++i)
        ramp[i] = static_cast<std::uint8_t>(i * 2); // 0, 2, ..., 198
    struct Case {
        int p, level;
    };
    // At 10 percent the ten highest values 180..198 lie at or above 180; at 50 percent the fifty
    // values 100..198 lie at or above 100; 0 gives 255 and 100 or more gives 0.
    for (const Case c :
         {Case{0, 255}, Case{100, 0}, Case{150, 0}, Case{10, 180}, Case{1, 198}, Case{50, 100}})
        EXPECT_EQ(GetAutoMidThresholdLevel(c.p, ramp.data(), sz), c.level) << c.p;

    // A null map gives the middle level 128 and a warning.
    EXPECT_EQ(GetAutoMidThresholdLevel(50, nullptr, sz), 128);
    EXPECT_EQ(Pending(), "WARNING: Passed a NULL pointer in GAMTL\n");
    const auto h = FFHistogram(twoTone.data(), sz);
    EXPECT_EQ(h[50], 70);
    EXPECT_EQ(h[200], 30);
    // A null map gives a histogram whose first bin is zero.
    EXPECT_EQ(FFHistogram(nullptr, sz)[0], 0);
}

// --- preview ---------------------------------------------------------------------

TEST_F(ForceFieldTest, HsvPreviewPaintsTheMapGreyAndChecksSizes) {
    auto pImg = NoiseSurface(6, 4, 2);
    CDADC out(SIZE{6, 4});
    CHsvSelection hsv;
    // The preview must paint each pixel grey with the map's value there, checked against a map
    // built from the same selection.
    ASSERT_TRUE(ApplyHsvFilter(&out, pImg.get(), hsv));
    std::uint8_t* pFF = CreateForceField(pImg.get(), hsv);
    ASSERT_NE(pFF, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out.GetDC()->GetPixel(x, y),
                      RGB(pFF[y * 6 + x], pFF[y * 6 + x], pFF[y * 6 + x]));
    ReleaseForceFieldRam(pFF);

    // One column wider and one row taller than the source, to hit each size check.
    CDADC wide(SIZE{7, 4}), tall(SIZE{6, 5});
    EXPECT_FALSE(ApplyHsvFilter(nullptr, pImg.get(), hsv));
    EXPECT_EQ(Pending(), "AHF: Bad DCs");
    EXPECT_FALSE(ApplyHsvFilter(&wide, pImg.get(), hsv));
    EXPECT_EQ(Pending(), "AHF: in-out size x error");
    EXPECT_FALSE(ApplyHsvFilter(&tall, pImg.get(), hsv));
    EXPECT_EQ(Pending(), "AHF: in-out size y error");
}

} // namespace
