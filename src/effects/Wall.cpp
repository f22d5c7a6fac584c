/*
 * Paints a brick wall over the whole output image at anti-alias level aa. The mortar is laid over
 * every pixel first, and then each course of bricks is drawn in running bond as jittered
 * quadrilaterals. Sizes are worked out at the unscaled size and then multiplied by aa, and the
 * grain is hashed on X/aa and Y/aa, so every level gets the same pattern. When a vector writer is
 * given, the mortar and each brick also go to it as a rectangle and polygons.
 */
#include "Wall.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/Filter.h"
#include "engine/ParamGroups.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool DrawBrickWall(CDADC& dst, const CWall& wall, int aa, FilterContext& ctx, int iLow, int iHigh,
                   CPsOp* pPsOp) {
    const int W = dst.Width(), H = dst.Height();
    // Sizes at the original's scale first, so every level lays the same
    // bricks and draws the same numbers.
    const double dBrick1 =
        std::max(3.0, std::clamp(wall.m_BrickWidthPcent, 5.0, 20.0) / 100.0 * (W / aa));
    const double dCourse1 = std::max(2.0, dBrick1 / 3);
    // One extra course covers the partial last row, and two extra bricks cover the half-brick
    // shift on odd courses plus the partial last brick.
    const int nCourses = int(std::ceil(double(H / aa) / dCourse1)) + 1;
    const int nBricks = int(std::ceil(double(W / aa) / dBrick1)) + 2;
    const double dBrick = dBrick1 * aa, dCourse = dCourse1 * aa;
    // The mortar is never thinner than one output pixel.
    const double dMortar = std::max(double(aa), 0.1 * dCourse);
    // A regularity of 1 gives no jitter; a regularity of 0 moves corners by up to 12% of a course.
    const double dJitter = (1 - std::clamp(wall.m_GeomRegularity, 0.0, 1.0)) * 0.12 * dCourse;
    const double dWobble = (1 - std::clamp(wall.m_ColorRegularity, 0.0, 1.0)) * 0.3;
    const double dEdge = std::max(double(aa), 0.12 * dCourse);
    // The speckle uses uKey+1, so its grain differs from the mortar's grain.
    const std::uint32_t uKey = std::uint32_t(RandomDraw()) << 15 | std::uint32_t(RandomDraw());

    // Mortar: its colour clouded a little, grainy at the original's scale.
    const CValueNoise cloud(std::max(1, int(W / (4 * dCourse))),
                            std::max(1, int(H / (4 * dCourse))), 2);
    const COLORREF colMortar = wall.m_BaseMortarColor;
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            const double n = 2 * cloud.At((X + 0.5) / W, (Y + 0.5) / H) - 1;
            const double g = (HashNoise(uKey, X / aa, Y / aa) & 255) / 255.0 - 0.5;
            const double f = 1 + 0.04 * n + 0.04 * g;
            // Pixels are stored in blue, green, red order.
            p[0] = Clamp8(GetBValue(colMortar) * f), p[1] = Clamp8(GetGValue(colMortar) * f);
            p[2] = Clamp8(GetRValue(colMortar) * f);
        }
    }
    if (pPsOp) pPsOp->FillRect({0, 0}, {W, H}, colMortar);

    gdi::CContour quad(4);
    std::vector<gdi::CRowSpan> vSpans;
    std::vector<POINT> vPts;
    for (int iCourse = 0; iCourse < nCourses; ++iCourse) {
        const double y0 = iCourse * dCourse + dMortar / 2,
                     y1 = (iCourse + 1) * dCourse - dMortar / 2;
        // Odd courses move left by half a brick, giving the running bond.
        const double dShift = (iCourse & 1) ? dBrick / 2 : 0;
        for (int iBrick = 0; iBrick < nBricks; ++iBrick) {
            const double x = iBrick * dBrick - dShift;
            // The colour is drawn before the four corners, so the draw order fixes each brick.
            const COLORREF col = WobbleColor(wall.m_BaseBrickColor, dWobble);
            const double x0 = x + dMortar / 2, x1 = x + dBrick - dMortar / 2;
            const gdi::CPointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int k = 0; k < 4; ++k) {
                const double jx = RandomReal(-dJitter, dJitter), jy = RandomReal(-dJitter, dJitter);
                quad[std::size_t(k)] = {corners[k].x + jx, corners[k].y + jy};
            }
            // Distances to the four sides give the darkened rim of a convex brick.
            double nx[4], ny[4], c[4];
            for (int k = 0; k < 4; ++k) {
                const gdi::CPointF a = quad[std::size_t(k)], b = quad[std::size_t((k + 1) % 4)];
                const double len = std::max(1e-9, std::hypot(b.x - a.x, b.y - a.y));
                // (nx,ny) is the unit normal of side k, and c its offset, so |nx*px+ny*py-c| is a
                // point's distance to that side.
                nx[k] = -(b.y - a.y) / len, ny[k] = (b.x - a.x) / len;
                c[k] = nx[k] * a.x + ny[k] * a.y;
            }
            ContourSpans(quad, H, vSpans);
            const double r = GetRValue(col), g = GetGValue(col), b = GetBValue(col);
            for (const gdi::CRowSpan& s : vSpans) {
                // Spans are clipped to the image, since the edge bricks overhang it.
                const int X0 = std::max(0, s.x0), X1 = std::min(W, s.x1);
                std::uint8_t* p = dst.Row(s.y) + std::size_t(X0) * 3;
                for (int X = X0; X < X1; ++X, p += 3) {
                    const double px = X + 0.5, py = s.y + 0.5;
                    double d = 1e30;
                    for (int k = 0; k < 4; ++k)
                        d = std::min(d, std::abs(nx[k] * px + ny[k] * py - c[k]));
                    const double dSpeckle = (HashNoise(uKey + 1, X / aa, s.y / aa) & 255) / 255.0;
                    // Speckle varies brightness by ±7%. The rim darkens by 10% at the edge, fading
                    // to nothing at dEdge; for example, d=0 gives 0.9 and d≥dEdge gives 1.
                    const double f =
                        (1 + 0.14 * (dSpeckle - 0.5)) * (1 - 0.1 * std::max(0.0, 1 - d / dEdge));
                    p[0] = Clamp8(b * f), p[1] = Clamp8(g * f), p[2] = Clamp8(r * f);
                }
            }
            if (pPsOp) {
                ContourPoints(quad, vPts);
                pPsOp->SetRGBColor(col);
                pPsOp->FillPolygon(vPts.data(), int(vPts.size()));
            }
        }
        // Abort is checked once per course.
        if (ctx.AbortRequested()) return false;
        // For example, course 3 of 30 reports 10% of the span from iLow to iHigh.
        SetPercent(ctx.progress, iLow, iHigh, (iCourse + 1) * 100 / nCourses);
    }
    return true;
}
