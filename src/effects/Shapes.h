// The scattered-shapes toolkit: one translucent span blender, a box shader for
// spheres, lenses and glows, samplers and grids that place shapes evenly, and
// the polygon builders every shape effect draws (the same points go to the
// raster and to the vector output).
#pragma once

#include "base/WinTypes.h"
#include "engine/Geometry.h"
#include "gdi/Raster.h"
#include "gdi/Region.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// How a translucent colour meets what lies under it: painted over, added
// (light, glow) or multiplied (ink, shadow).
enum class EBlend { Over, Add, Multiply };

// Blends the colour at alpha 0..255 into the spans' pixels, clipped to the
// surface. Each span is blended once, so overlapping spans darken twice:
// pass the disjoint spans of one shape (RasterisePolygons, AppendDotSpans).
void BlendSpans(CDADC& dst, const std::vector<gdi::CRowSpan>& vSpans, COLORREF col, int iAlpha,
                EBlend eMode = EBlend::Over);

// One pixel's blend, the rule BlendSpans and ShadeBox share.
inline void BlendPixel(std::uint8_t* p, std::uint8_t b, std::uint8_t g, std::uint8_t r, int a,
                       EBlend eMode) {
    if (a <= 0) return;
    if (a > 255) a = 255;
    const int src[3] = {b, g, r};
    for (int c = 0; c < 3; ++c) {
        int t;
        switch (eMode) {
        case EBlend::Add:
            t = std::min(255, p[c] + src[c]);
            break;
        case EBlend::Multiply:
            t = (p[c] * src[c] + 127) / 255;
            break;
        default:
            t = src[c];
            break;
        }
        p[c] = std::uint8_t(p[c] + ((t - p[c]) * a + (t > p[c] ? 127 : -127)) / 255);
    }
}

// What a shader returns for one pixel: a colour, its alpha 0..255 and how it
// blends.
struct CShade {
    COLORREF col;
    int iAlpha;
    EBlend eMode = EBlend::Over;
};

// Visits the destination pixels of the box [left, right) x [top, bottom),
// clipped to the surface, and blends what shade(X, Y) returns (nothing for
// pixels it leaves alone). Costs the box's area: spheres, lenses, glows.
template <class F> void ShadeBox(CDADC& dst, RECT rcBox, F shade) {
    const int x0 = std::max<int>(0, rcBox.left), x1 = std::min<int>(dst.Width(), rcBox.right);
    const int y0 = std::max<int>(0, rcBox.top), y1 = std::min<int>(dst.Height(), rcBox.bottom);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            const std::optional<CShade> s = shade(x, y);
            if (s)
                BlendPixel(p, GetBValue(s->col), GetGValue(s->col), GetRValue(s->col), s->iAlpha,
                           s->eMode);
        }
    }
}

// Polarity: the luma (2R + 5G + B) / 8, and how strongly a mark should show
// at field value v: v / 255 when the mark is lighter than its ground, else
// 1 - v / 255, so tones stay the right way round whatever colours are picked.
inline int Luma(COLORREF c) {
    return (2 * GetRValue(c) + 5 * GetGValue(c) + GetBValue(c)) / 8;
}
inline double Tone(int v, COLORREF colMark, COLORREF colGround) {
    return Luma(colMark) >= Luma(colGround) ? v / 255.0 : 1.0 - v / 255.0;
}

// The force field of the picture as an owned copy; the pool's buffer goes
// back at once, so no path of an effect can keep it. False when it cannot be
// made.
class CHsvSelection;
class CRenderContext;
bool CopyForceField(const CDADC& src, const CHsvSelection& hsv, CRenderContext* pProgress,
                    std::vector<std::uint8_t>& vOut);

// The field as floats, box-blurred with the radius (source pixels) in the
// given number of passes, kept within 0..255; read it with MapBilinear.
std::vector<float> BlurredField(const std::vector<std::uint8_t>& vField, SIZE sz, int iRadius,
                                int iPasses);

// The iso-lines of a byte map at one level (between level - 1 and level),
// chained, in fractions 0..1 of the map; lines of fewer than iMinPoints are
// dropped. Reports progress between the two percentages; stops at an abort.
void TraceLevelLines(const std::uint8_t* pMap, SIZE sz, int iLevel, int iMinPoints,
                     CRenderContext* pProgress, int iLow, int iHigh,
                     std::vector<std::vector<CRealPoint>>& vLines);

// The field's levels spread between its 2nd and 98th percentile with the
// median on mid-grey (the paper effects' tone table), in place.
void StretchField(std::vector<std::uint8_t>& vField);

// The unit vector towards the side a direction of the shared nine-value list
// names (1 "Upper Left" ... 8 "Left", y down); 0 "None" and values outside
// the list give (0, 0).
CRealPoint DirectionVector(int eDir);

// Rejection sampling of a source point: x then y uniform, kept when the
// predicate accepts the field value there (it may draw its own threshold).
// False after the given number of misses, so an empty area never hangs.
bool RandomFieldPoint(const std::uint8_t* pFF, SIZE sz, const std::function<bool(int)>& accept,
                      POINT& pt, int iTries = 64);

// An even scatter: about n cells of a near-square grid over the area, visited
// in a shuffled order, one jittered point per cell. No clumps, no holes.
class CJitterGrid {
public:
    CJitterGrid(SIZE szArea, int n);
    bool Next(CRealPoint& pt);
    int Count() const { return int(m_vOrder.size()); }

private:
    int m_nx = 1, m_ny = 1;
    double m_cw = 1, m_ch = 1;
    std::vector<int> m_vOrder;
    std::size_t m_iNext = 0;
};

// Discs kept in buckets of twice the largest radius, so a test for overlap
// looks only at the 3 x 3 neighbouring buckets: packing costs O(1) per try.
class CDiscGrid {
public:
    CDiscGrid(SIZE szArea, double dMaxRadius);
    // True when a disc (x, y, r) keeps at least the gap from every disc added.
    bool Fits(double x, double y, double r, double dGap) const;
    void Add(double x, double y, double r);

private:
    struct CDisc {
        float x, y, r;
    };
    int Bucket(double v, int n) const;
    double m_dCell;
    int m_nx, m_ny;
    std::vector<std::vector<CDisc>> m_vBuckets;
};

// Polygon builders, in destination pixels (centre of pixel (x, y) at
// (x + 0.5, y + 0.5)); angles in radians, clockwise on screen from +x.
gdi::CContour EllipsePoly(CRealPoint c, double rx, double ry, double dAngle, int n);
// A lumpy disc: the radius times 1 + three random harmonics (k = 2, 3, 5)
// whose amplitudes sum to the irregularity; draws six numbers.
gdi::CContour BlobPoly(CRealPoint c, double r, double dIrregularity, int n);
enum class ELeaf { Oval, Pointed, Maple, Oak, Ivy };
// A leaf from its stalk end along the angle, length and greatest width.
gdi::CContour LeafPoly(ELeaf eKind, CRealPoint base, double dAngle, double dLength, double dWidth);
// A petal from r0 out from the centre to r0 + length, widest two thirds out.
gdi::CContour PetalPoly(CRealPoint c, double dAngle, double r0, double dLength, double dWidth);
enum class EShape { Square, Diamond, Triangle, Star, Cross };
// A shape of circumradius r about the centre, turned by the angle.
gdi::CContour RegularShape(EShape eKind, CRealPoint c, double r, double dAngle);
// A square of half side `half` with round corners of the given radius.
gdi::CContour RoundRectPoly(CRealPoint c, double dHalf, double dCorner, double dAngle);

// The contour cut to the rectangle [0, w] x [0, h] (a convex clip keeps one
// contour), so a vector page holds nothing beyond the picture. Replaces vOut.
void ClipContour(const gdi::CContour& contour, double w, double h, gdi::CContour& vOut);

// The contour's spans on the surface's rows (non-zero rule), replacing vOut.
void ContourSpans(const gdi::CContour& contour, int iHeight, std::vector<gdi::CRowSpan>& vOut);
// The contour rounded to whole points for the vector writer.
void ContourPoints(const gdi::CContour& contour, std::vector<POINT>& vOut);
