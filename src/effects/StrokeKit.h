// What the stroke-drawing effects share: the direction of the picture's
// contours, a point picked by the force field, tapered and glowing strokes,
// corner-cut paths, translucent polygon fills, and the paper under the ink.
#pragma once

#include "Shapes.h"
#include "base/WinTypes.h"
#include "engine/ForceField.h"
#include "engine/ParamGroups.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <cstdint>
#include <vector>

class CPsOp;

// A force field that goes back to the pool however the drawing ends.
struct CFieldHold {
    std::uint8_t* pFF = nullptr;
    CFieldHold() = default;
    CFieldHold(const CFieldHold&) = delete;
    CFieldHold& operator=(const CFieldHold&) = delete;
    ~CFieldHold() {
        if (pFF) ReleaseForceFieldRam(pFF);
    }
};

// The local direction of a grey map from its structure tensor (Sobel products
// summed per block, then smoothed over the neighbouring blocks), read between
// block centres by bilinear interpolation of the doubled-angle vectors, so
// that opposite gradients agree. Coordinates are map pixels (centres at whole
// numbers), y down; angles are radians in the same frame.
class CFlowField {
public:
    CFlowField(const std::uint8_t* pFF, SIZE sz, int iBlock);

    // The direction along the isophotes (across the gradient), -pi/2..pi/2.
    double Angle(double x, double y) const;
    // The edge energy there, 0..1: the root of the tensor's larger eigenvalue
    // over its 95th percentile among the blocks, capped at 1.
    double Strength(double x, double y) const;
    // The smoothed gradient (Sobel units over 8), pointing to brighter values.
    void Grad(double x, double y, double& gx, double& gy) const;

private:
    SIZE m_sz{};
    int m_iBlock = 1;
    SIZE m_szBlocks{};
    // Per block: J11 - J22, 2 J12, strength, gx, gy.
    std::vector<float> m_vMap;
};

enum class EPick { Bright, Dark, Edge };

// A point of the map drawn by rejection: (x, y) uniform, accepted when its
// weight reaches RandomInt(0, 254); the weight is the value (Bright), 255
// minus it (Dark) or 255 x the flow's strength (Edge, which needs pFlow).
// After iMaxTries the last try is taken, so every call ends.
POINT PickByField(const std::uint8_t* pFF, SIZE sz, EPick eMode, int iMaxTries,
                  const CFlowField* pFlow = nullptr);

// The pixels of a stroke along the path whose width runs from w0 at the start
// to w1 at the end (by length), with round ends and joins: per segment the
// convex hull of its two end discs. Spans of neighbouring segments overlap.
// Appends to vOut; allocates only when vOut must grow.
void AppendTaperedSpans(const gdi::CPointF* pPath, int n, double w0, double w1, int yMin, int yMax,
                        std::vector<gdi::CRowSpan>& vOut);

// A tapered stroke painted opaque in the colour; with a vector writer, the
// same stroke is written as one filled outline (the path offset by half the
// width along averaged normals, with round ends).
void PaintTaperedStroke(CDADC& dst, const gdi::CPointF* pPath, int n, double w0, double w1,
                        COLORREF col, CPsOp* pPsOp);
inline void PaintTaperedStroke(CDADC& dst, const std::vector<gdi::CPointF>& vPath, double w0,
                               double w1, COLORREF col, CPsOp* pPsOp) {
    PaintTaperedStroke(dst, vPath.data(), static_cast<int>(vPath.size()), w0, w1, col, pPsOp);
}

// A polyline drawn with a round pen of the width (capsules per segment, no
// allocation) in the colour at alpha 0..255, each pixel once; with a vector
// writer, the same polyline is stroked in the writer's current colour and
// line width.
void PaintPolyline(CDADC& dst, const gdi::CPointF* pPath, int n, double dWidth, COLORREF col,
                   CPsOp* pPsOp, int iAlpha = 255);

// Sorts spans by row and column and merges those that overlap or touch, so
// that a translucent fill covers each pixel once.
void MergeRowSpans(std::vector<gdi::CRowSpan>& vSpans);

// The closed outline of a tapered stroke (both offset sides and half-circle
// ends), as PostScript is given it. Replaces vOut's contents.
void TaperedOutline(const gdi::CPointF* pPath, int n, double w0, double w1,
                    std::vector<gdi::CPointF>& vOut);

// Soft light laid over a picture: strokes raise a byte map to their level
// (the maximum where they cross); the map is then blurred and screened over
// the picture in a colour that may vary per pixel.
class CGlowLayer {
public:
    explicit CGlowLayer(SIZE sz);
    // A round-capped stroke of the width along the path at the level 0..255.
    void AddStroke(const gdi::CPointF* pPath, int n, double dWidth, int iLevel);
    void AddStroke(const std::vector<gdi::CPointF>& vPath, double dWidth, int iLevel) {
        AddStroke(vPath.data(), static_cast<int>(vPath.size()), dWidth, iLevel);
    }
    // Screens the layer, blurred three times with the radius, over dst:
    // c' = c + (255 - c) g col / 255^2 with col = colourAt(x, y).
    template <class F> void Composite(CDADC& dst, F colourAt, int iRadius);
    const std::vector<std::uint8_t>& Map() const { return m_vMap; }

private:
    const std::vector<float>& Blurred(int iRadius);
    SIZE m_sz;
    std::vector<std::uint8_t> m_vMap;
    std::vector<float> m_vBlur;
    std::vector<gdi::CRowSpan> m_vSpans;
};

template <class F> void CGlowLayer::Composite(CDADC& dst, F colourAt, int iRadius) {
    const std::vector<float>& g = Blurred(iRadius);
    const int w = std::min<int>(m_sz.cx, dst.Width()), h = std::min<int>(m_sz.cy, dst.Height());
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = dst.Row(y);
        const float* pg = g.data() + std::size_t(y) * m_sz.cx;
        for (int x = 0; x < w; ++x, p += 3) {
            const float v = pg[x];
            if (v < 0.5f) continue;
            const COLORREF col = colourAt(x, y);
            const float k = v / (255.0f * 255.0f);
            p[0] = static_cast<std::uint8_t>(p[0] + (255 - p[0]) * k * GetBValue(col) + 0.5f);
            p[1] = static_cast<std::uint8_t>(p[1] + (255 - p[1]) * k * GetGValue(col) + 0.5f);
            p[2] = static_cast<std::uint8_t>(p[2] + (255 - p[2]) * k * GetRValue(col) + 0.5f);
        }
    }
}

// Corner cutting of an open path (its ends stay), passes times.
void Chaikin(std::vector<gdi::CPointF>& vPath, int iPasses);

// Fills a polygon (non-zero rule), blending the callback's colour at each
// pixel into the picture with the opacity alpha (0..1), by Shapes' pixel
// blend; every pixel inside is written once.
template <class F>
void FillPolygonShaded(CDADC& dst, const gdi::CContour& contour, F colourAt, double dAlpha);

// How far apart two colours are: |dR| + |dG| + |dB|.
inline int ColourDistance(COLORREF a, COLORREF b) {
    auto d = [](int u, int v) { return u > v ? u - v : v - u; };
    return d(GetRValue(a), GetRValue(b)) + d(GetGValue(a), GetGValue(b)) +
           d(GetBValue(a), GetBValue(b));
}

// An ink that shows on its ground: one within 60 of the ground gives way to
// black on a light ground or white on a dark one, so no picture is blank.
inline COLORREF VisibleInk(COLORREF ink, COLORREF ground) {
    if (ColourDistance(ink, ground) >= 60) return ink;
    return Luma(ground) > 127 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// The paper under inks: a flat, non-image background whose first colour lies
// within 60 (|dR| + |dG| + |dB|) of an ink takes the second colour; when that
// clashes too, the mean of both. Other backgrounds come back unchanged.
CBkg ResolvePaper(const CBkg& bkg, const COLORREF* pInks, int nInks);

// The background as the vector page shows it: a flat one as a rectangle of
// its colour, a gradient as one of its two colours' mean, an image not at all
// (the page stays white).
void WriteVectorBackground(CPsOp& ps, const CBkg& bkg, SIZE sz);

// --- templates

template <class F>
void FillPolygonShaded(CDADC& dst, const gdi::CContour& contour, F colourAt, double dAlpha) {
    thread_local std::vector<gdi::CRowSpan> vSpans;
    ContourSpans(contour, dst.Height(), vSpans);
    const int a = static_cast<int>(std::clamp(dAlpha, 0.0, 1.0) * 255 + 0.5);
    for (const gdi::CRowSpan& s : vSpans) {
        const int x0 = std::max(0, s.x0), x1 = std::min<int>(dst.Width(), s.x1);
        std::uint8_t* p = dst.Row(s.y) + std::size_t(std::max(x0, 0)) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            const COLORREF c = colourAt(x, s.y);
            BlendPixel(p, GetBValue(c), GetGValue(c), GetRValue(c), a, EBlend::Over);
        }
    }
}
