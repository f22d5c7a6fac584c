// Regions: combining, hit tests, boxes.
#include "gdi/Region.h"

#include <gtest/gtest.h>

using namespace gdi;

TEST(Region, CombineModes) {
    // a covers [0,4) × [0,4) and b covers [2,6) × [2,6). Point (1,1) lies only in a, (3,3) in
    // both, and (5,5) only in b.
    const CRgn a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6);
    struct {
        int iMode;
        int iKind;
        RECT box;
        bool bIn11, bIn33, bIn55;
    } aCases[] = {
        {RGN_AND, SIMPLEREGION, {2, 2, 4, 4}, false, true, false},
        {RGN_OR, COMPLEXREGION, {0, 0, 6, 6}, true, true, true},
        {RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}, true, false, true},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}, true, false, false},
        {RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}, true, true, false},
    };
    // Each mode's result kind, bounding box and the three probe points are checked. The XOR result
    // is the two L-shapes, whose box is still the full 0..6 square. The DIFF result is a's
    // L-shape, so it is complex with a's box.
    for (const auto& c : aCases) {
        CRgn r;
        EXPECT_EQ(CRgn::Combine(r, a, b, c.iMode), c.iKind) << c.iMode;
        EXPECT_EQ(r.GetRgnBox(), c.box) << c.iMode;
        EXPECT_EQ(r.PtInRegion(1, 1), c.bIn11) << c.iMode;
        EXPECT_EQ(r.PtInRegion(3, 3), c.bIn33) << c.iMode;
        EXPECT_EQ(r.PtInRegion(5, 5), c.bIn55) << c.iMode;
    }
    // Subtracting a region from itself must give an empty region and report NULLREGION.
    CRgn empty;
    EXPECT_EQ(CRgn::Combine(empty, a, a, RGN_DIFF), NULLREGION);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Region, ShapesAndEdges) {
    const CRgn r = CreateRectRgn(1, 1, 3, 3);
    EXPECT_TRUE(r.PtInRegion(1, 1));
    EXPECT_FALSE(r.PtInRegion(3, 2)); // the right edge is outside
    // The ellipse's box equals its rectangle, but the box corner (0,0) falls outside the curve.
    const CRgn e = CreateEllipticRgn(0, 0, 10, 6);
    EXPECT_EQ(e.GetRgnBox(), (RECT{0, 0, 10, 6}));
    EXPECT_FALSE(e.PtInRegion(0, 0));
    EXPECT_TRUE(e.PtInRegion(5, 3));
    // The hypotenuse runs where x + y = 8, so (1,1) is inside and (6,6), with a sum of 12, is
    // outside.
    const POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
    const CRgn t = CreatePolygonRgn(tri, 3, 1 /* ALTERNATE */);
    EXPECT_TRUE(t.PtInRegion(1, 1));
    EXPECT_FALSE(t.PtInRegion(6, 6));
    // Offset moves the copy only. (101,51) is (1,1) shifted by (100,50).
    CRgn moved = t;
    moved.Offset(100, 50);
    EXPECT_TRUE(moved.PtInRegion(101, 51));
}
