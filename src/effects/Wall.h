// The brick wall that Peeling Plaster and Ivy paint behind their own work:
// courses of jittered bricks in running bond, mortar between them, every
// brick wobbled in colour, speckled and darkened towards its edges.
#pragma once

#include "base/WinTypes.h"

class CDADC;
class CPsOp;
class CWall;
struct FilterContext;

// Paints the wall over the whole output at the anti-alias level; with a
// vector writer, also the mortar as one rectangle and each brick as a
// polygon in its own colour. Draws from the shared generator (per brick its
// colour, then its corners). Progress runs from iLow to iHigh per course.
// False when the render was aborted.
bool DrawBrickWall(CDADC& dst, const CWall& wall, int aa, FilterContext& ctx, int iLow, int iHigh,
                   CPsOp* pPsOp = nullptr);
