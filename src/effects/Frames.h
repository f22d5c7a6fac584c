// The frame shapes of Sepia and Blue China: outside a rectangle, an octagon
// or an ellipse set in from the picture's edges, the picture takes a frame
// colour, laid through a mask.
#pragma once

#include "base/WinTypes.h"

struct FilterContext;

// The shapes, in the order of the shared frame labels.
enum { FRAME_RECTANGLE = 0, FRAME_OCTAGON = 1, FRAME_ELLIPSE = 2, FRAME_NONE = 3 };

// The texts each effect shows for its shapes and for the copy through the mask.
struct CFrameTexts {
    const char* pszRectangle;
    const char* pszOctagon;
    const char* pszEllipse;
    const char* pszTrans;
};

// The octagon's corners for a frame of width fw on a picture of W x H: its
// slanted sides cut the corners a quarter of the way along each edge.
void FrameOctagon(int W, int H, int fw, POINT aPts[8]);

// Lays the colour over the output outside the shape set in by fw pixels (a
// frame of half the picture or more covers it all); another shape number
// draws nothing. Progress runs from iLow to iHigh with the shape's text,
// then the copy's. False when the copy through the mask failed (the render
// is then stopped); a missing surface only skips the frame.
bool DrawShapeFrame(FilterContext& ctx, int eShape, int fw, COLORREF col, const CFrameTexts& texts,
                    int iLow, int iHigh);
