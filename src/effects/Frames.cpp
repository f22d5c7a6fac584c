/*
 * Draws a frame by filling a pooled surface with the frame colour and painting the chosen inside
 * shape white on a black one-bit mask. MaskedCopy then brings that surface onto the output through
 * the mask. Every path that acquires the pooled surface releases it again, and progress advances
 * through the iLow..iHigh band at 25, 50 and 100.
 */
#include "Frames.h"

#include "base/Log.h"
#include "engine/DrawingHelpers.h"
#include "engine/Filter.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

// For W = 400, H = 300 and fw = 10, the corners run clockwise from the top edge: (100,10),
// (300,10), (390,75), (390,225), (300,290), (100,290), (10,225), (10,75).
void FrameOctagon(int W, int H, int fw, POINT aPts[8]) {
    const int qw = W / 4, qh = H / 4;
    const POINT a[8] = {{qw, fw},         {W - qw, fw}, {W - fw, qh}, {W - fw, H - qh},
                        {W - qw, H - fw}, {qw, H - fw}, {fw, H - qh}, {fw, qh}};
    for (int i = 0; i < 8; ++i)
        aPts[i] = a[i];
}

bool DrawShapeFrame(FilterContext& ctx, int eShape, int fw, COLORREF col, const CFrameTexts& texts,
                    int iLow, int iHigh) {
    // A shape outside the known range leaves the picture untouched and counts as success.
    if (eShape < FRAME_RECTANGLE || eShape >= FRAME_NONE) return true;
    CDADC& dst = *ctx.pdcFil;
    const int W = dst.Width(), H = dst.Height();
    CDADC* pFrame = DadcPool().AcquireBySize(dst.Size());
    // A missing surface or mask is logged and skipped, so the effect goes on unframed rather than
    // failing.
    if (!pFrame) {
        ZLog(LOG_PENDING, "DrawShapeFrame: no surface free for the frame");
        return true;
    }
    pFrame->GetDC()->FillSolidRect(0, 0, W, H, col);
    SetPercent(ctx.progress, iLow, iHigh, 25);
    std::unique_ptr<CMaskDC> pMask = Create1bppDC(dst.Size());
    if (!pMask) {
        ZLog(LOG_PENDING, "Create1bppDC failed in DrawShapeFrame");
        DadcPool().Release(pFrame);
        return true;
    }
    gdi::CDC* pDC = pMask->GetDC();
    pDC->FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
    pDC->SelectPen(gdi::StockPen(gdi::NULL_PEN));
    pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(255, 255, 255)});
    // A frame at least half the picture wide leaves no inside: the shapes
    // would turn inside out and open a window in the middle.
    const bool bInside = 2 * fw < W && 2 * fw < H;
    switch (eShape) {
    case FRAME_RECTANGLE:
        SetStatusText(ctx.progress, texts.pszRectangle);
        // With no inside the mask stays black, so no shape is cut out; the same holds for the
        // octagon and the ellipse.
        if (bInside) pDC->Rectangle(fw, fw, W - fw, H - fw);
        break;
    case FRAME_OCTAGON: {
        SetStatusText(ctx.progress, texts.pszOctagon);
        POINT aPts[8];
        FrameOctagon(W, H, fw, aPts);
        if (bInside) pDC->Polygon(aPts, 8);
        break;
    }
    case FRAME_ELLIPSE:
        SetStatusText(ctx.progress, texts.pszEllipse);
        if (bInside) pDC->Ellipse(fw, fw, W - fw, H - fw);
        break;
    }
    SetStatusText(ctx.progress, texts.pszTrans);
    SetPercent(ctx.progress, iLow, iHigh, 50);
    bool bOk = true;
    // Only this copy can make the function fail. It also asks the progress object to stop the
    // render.
    if (!MaskedCopy(&dst, pFrame, pDC)) {
        // The message names the effect that first had these frames.
        ZLog(LOG_PENDING, "Transparent Blit in Blue China failed");
        if (ctx.progress) ctx.progress->RequestAbort();
        bOk = false;
    }
    SetPercent(ctx.progress, iLow, iHigh, 100);
    pMask.reset();
    DadcPool().Release(pFrame);
    return bOk;
}
