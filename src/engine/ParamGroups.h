// Parameter records shared by several effects. Each adds its preset rows, in
// file order, to the table of the effect that holds it; the effect passes the
// defaults where they differ from the record's own.
#pragma once

#include "Geometry.h"
#include "base/WinTypes.h"
#include "gdi/Dib.h"

class CDADC;
class CParamTable;
class CRenderContext;
namespace gdi {
class CDC;
}

// The background an effect paints before its shapes: a flat colour, a gradient
// between two colours (optionally rippled), or the original image.
class CBkg {
public:
    // "BKG_Geom", "BKG_Col1", "BKG_Col2", "BKG_Image", "BKG_RippleFreq".
    void Describe(CParamTable& t); // with the record's own defaults
    void Describe(CParamTable& t, const CBkg& defaults);

    friend bool operator==(const CBkg&, const CBkg&) = default;

    // Paints the background into the rectangle, whose right and bottom edges
    // belong to it. Gradients stop between rings when the render is aborted.
    void DrawIntoDC(gdi::CDC& dc, RECT rc, CRenderContext* pProgress = nullptr) const;
    // The whole surface: the rectangle (0, 0, width, height).
    void DrawIntoSurface(CDADC& dadc, CRenderContext* pProgress = nullptr) const;
    void SetRippleFreq(double dFreq); // kept within 0..50
    // Image with probability pi percent; else two colours scaled by f, and a
    // gradient with probability pg percent.
    void ChooseRandomBkg(double f, int pi, int pg);
    // A new picture of the background, as a packed DIB; empty on failure.
    CDibBytes MakeImageFromBkg(int iWidth, int iHeight) const;

    int m_iGeom = 0; // 0 flat, 1 horizontal, 2 vertical, 3 circular, 4 elliptical
    COLORREF m_col1 = RGB(0, 0, 0);
    COLORREF m_col2 = RGB(255, 255, 255);
    bool m_bImage = false; // the original image is the background
    double m_RippleFreq = 0.0;
};

// An effect's background: the original stretched over the output when the
// record says so, else the record drawn over the whole output.
void DrawBackground(CDADC& output, const CDADC& original, const CBkg& bkg,
                    CRenderContext* pProgress = nullptr);

// The brick wall under Ivy and Peeling Plaster.
class CWall {
public:
    // Four rows, then "WALL_m_BaseMortarColor", which carries the brick width
    // (written from it, read back into it); the mortar colour itself is kept
    // out of presets and out of comparisons.
    void Describe(CParamTable& t);
    // Brick width, brick colour, mortar colour, geometric and colour
    // regularity, drawn in that order.
    void ChooseRandom();

    static constexpr int NUM_BRICK_COLOURS = 6;
    static constexpr int NUM_MORTAR_COLOURS = 5;
    static const COLORREF BRICK_COLOURS[NUM_BRICK_COLOURS];
    static const COLORREF MORTAR_COLOURS[NUM_MORTAR_COLOURS];

    double m_BrickWidthPcent = 12.5;
    double m_GeomRegularity = 0.75;
    double m_ColorRegularity = 0.75;
    COLORREF m_BaseBrickColor = RGB(131, 94, 102);
    COLORREF m_BaseMortarColor = RGB(143, 143, 135);
};

// How the short strokes of Mad Painter and Wood are directed.
class CFleck {
public:
    // "Fleck_Angle", "Fleck_iType", "Fleck_pntCenter_x", "Fleck_pntCenter_y".
    void Describe(CParamTable& t); // with the record's own defaults
    void Describe(CParamTable& t, const CFleck& defaults);

    // The direction of a stroke at (x, y) for a focus point (fx, fy), radians:
    // type 2 across the line to the focus (rings around it), type 3 along it
    // (rays), any other type the fixed angle.
    double StrokeAngle(double x, double y, double fx, double fy) const;

    unsigned m_iType = 1;
    double m_Angle = 0.0; // radians
    POINT m_pntCenter = {0, 0};
};

// A point on a circle around a centre from which an effect emanates.
class CEffectSource {
public:
    // The six "EFFSRC_" rows.
    void Describe(CParamTable& t); // with the record's own defaults
    void Describe(CParamTable& t, const CEffectSource& defaults);

    // Sides above 12 are refused (5 is kept); the angle is brought into
    // [0, 360] degrees.
    void SetEffSrcData(int eSrcGeom, double dPosx, double dPosy, double dRadiusPcent, int iNumSides,
                       double dDegsAngle);
    // The point at t (0..1, clockwise on screen from the angle) on the source
    // circle, in pixels of an image of the size given.
    CRealPoint GetSourcePoint(double t, SIZE szImage) const;

    double m_RadiusPcent = 50.0; // percent of the image diagonal, 0 to 100
    double m_DegsAngle = 0.0;
    double m_Posx = 0.0; // -1 left edge, 1 right edge
    double m_Posy = 0.0; // -1 bottom edge, 1 top edge
    int m_eSrcGeom = 0;  // 0 circle
    int m_iNumSides = 5;
};

// One of the four features of Pop Art; the four share their key names.
class CPopFeature {
public:
    // "m_colBack", "m_colFore", "m_FeatureSize", "m_eGeom".
    void Describe(CParamTable& t, const CPopFeature& defaults);

    COLORREF m_colBack = RGB(0, 0, 0);
    COLORREF m_colFore = RGB(0, 0, 255);
    double m_FeatureSize = 1.0;
    int m_eGeom = 0;
};
