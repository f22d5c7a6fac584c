/*
 * Keeps one document's shown drawing surface and its zoom, and builds that surface from a DIB.
 * CreateViewBitmap turns the DIB into a bordered surface, lets the open-image wizard replace it,
 * offers to shrink a very large image, applies the width cap and picks the starting zoom. The
 * finished surface is then read by the size getters, copied with a border to the clipboard, or
 * written to a file. SetSurface swaps in a generation's result. Every failing path in
 * CreateViewBitmap leaves the view with no surface, because the old one is dropped first.
 */
#include "ZarfView.h"

#include "MivoApp.h"
#include "UiPort.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <new>

// The result is a percentage of the diagonal, truncated. A 3000 by 4000 image has a 5000-pixel
// diagonal, so 2 percent gives 100 pixels, and 50 percent is held to 40, giving 2000.
int BorderWidth(double dPercent, int iWidth, int iHeight) {
    const double p = std::clamp(dPercent, 0.0, 40.0);
    const double w = iWidth, h = iHeight;
    return static_cast<int>(p * 0.01 * std::sqrt(w * w + h * h));
}

CZarfView::CZarfView(CMivoApp& app) : m_App(app) {}

CZarfView::~CZarfView() = default;

void CZarfView::SetSurface(std::unique_ptr<CDADC> pSurface) {
    m_pDrwDC = std::move(pSurface);
}

int CZarfView::GetWidth() const {
    // Without a surface the getters report it and return 1, not 0, so callers still get a positive
    // size.
    if (!m_pDrwDC) {
        Message("GetWidth of NULL");
        return 1;
    }
    return m_pDrwDC->Width();
}

int CZarfView::GetHeight() const {
    if (!m_pDrwDC) {
        Message("GetWidth of NULL");
        return 1;
    }
    return m_pDrwDC->Height();
}

int CZarfView::InitialZoom(int iWidth, int iHeight, SIZE szClient) {
    // These are ratios of image size to client size; the client sides are held to at least 1 so an
    // empty client area cannot divide by zero. For a 4000 by 3000 image in a 1000 by 1000 client,
    // ex is 4 and ey is 3, so the largest fitting zoom is 25.
    const double ex = static_cast<double>(iWidth) / std::max(1, szClient.cx);
    const double ey = static_cast<double>(iHeight) / std::max(1, szClient.cy);
    if (ex <= 1.0 && ey <= 1.0) return 100;
    const int iFit = static_cast<int>(100.0 / std::max(ex, ey));
    int z = 100;
    // The zoom steps down from 100 by ZOOM_PCENT_STEP until it is at or below the fitting zoom.
    // The loop also stops once z falls under 6, so for a very large image the result can stay
    // above the fit.
    while (z > iFit && z >= 6)
        z -= ZOOM_PCENT_STEP;
    return z;
}

void CZarfView::SetZoom(int iPcent) {
    m_iZoomPcent = std::clamp(iPcent, ZOOM_PCENT_MIN, ZOOM_PCENT_MAX);
}

void CZarfView::ZoomIn() {
    SetZoom(m_iZoomPcent + ZOOM_PCENT_STEP);
}
void CZarfView::ZoomOut() {
    SetZoom(m_iZoomPcent - ZOOM_PCENT_STEP);
}

CDADC* CZarfView::CreateViewBitmap(const CDibBytes& dib, bool bSkipWizard, double dBorderPercent,
                                   COLORREF colBorder, bool bAllowResizePrompt) {
    // The old surface is dropped first, so every null return below leaves the view without a
    // surface.
    m_pDrwDC.reset();
    std::unique_ptr<CDADC> pSurface;
    // A failed allocation is caught and then treated like any other failure to build the surface.
    try {
        pSurface = CDADC::CreateBitmapDADC(dib, dBorderPercent, colBorder);
    } catch (const std::bad_alloc&) {}
    if (!pSurface || !pSurface->IsValid()) {
        ZLog(LOG_ERROR, "CDADC::CreateBitmapDADC failed in CreateViewBitmap.\n");
        return nullptr;
    }
    if (!bSkipWizard) {
        // The wizard may hand back a different surface; a null or invalid one ends the opening.
        pSurface = UiPort().OpenImageWizard(std::move(pSurface));
        if (!pSurface || !pSurface->IsValid()) return nullptr;
    }
    const int w = pSurface->Width(), h = pSurface->Height();
    SIZE szTarget{w, h};
    bool bResize = false;
    if (m_App.Settings().bAskResize && bAllowResizePrompt &&
        (w > VIEW_ASK_RESIZE_SIDE || h > VIEW_ASK_RESIZE_SIDE)) {
        // The estimate uses three bytes per pixel, so 4200 by 3000 reports about 36.05 MBytes.
        const double dMBytes = static_cast<double>(w) * h * 3.0 / 1048576.0;
        if (Question("The image is very large (%d by %d pixels = %6.3f MBytes).\nThis will use a "
                     "lot of your disk and ram memory.\nReduce the size?\n\n",
                     w, h, dMBytes) == IDYES) {
            // The offered size puts the longer side at VIEW_ASK_RESIZE_SIDE and keeps the aspect:
            // 4200 by 3000 becomes 2100 by 1500 at 50 percent. Cancelling the dialog abandons the
            // whole opening.
            const int iLarger = std::max(w, h);
            CResizeRequest req;
            req.iWidth = w;
            req.iHeight = h;
            req.iNewWidth =
                static_cast<int>(static_cast<long long>(w) * VIEW_ASK_RESIZE_SIDE / iLarger);
            req.iNewHeight =
                static_cast<int>(static_cast<long long>(h) * VIEW_ASK_RESIZE_SIDE / iLarger);
            req.dPercent = 100.0 * VIEW_ASK_RESIZE_SIDE / iLarger;
            req.bLockAspect = true;
            if (!UiPort().ResizeImageDialog(req)) return nullptr;
            szTarget = SIZE{std::max(1, req.iNewWidth), std::max(1, req.iNewHeight)};
            bResize = true;
        }
    }
    // Wider images are always reduced; the cap applies to the size chosen above.
    if (szTarget.cx > VIEW_MAX_WIDTH) {
        // The height is scaled in 64-bit arithmetic to keep the aspect, so 10000 by 5000 becomes
        // 8500 by 4250; it is never less than 1 pixel.
        szTarget.cy =
            static_cast<int>(static_cast<long long>(szTarget.cy) * VIEW_MAX_WIDTH / szTarget.cx);
        szTarget.cx = VIEW_MAX_WIDTH;
        szTarget.cy = std::max(1, szTarget.cy);
        bResize = true;
    }
    // Resampling happens only when the chosen size differs from the present one, so a dialog
    // answer equal to the current size does no work.
    if (bResize && (szTarget.cx != w || szTarget.cy != h) && !ResizeImage(pSurface, szTarget))
        return nullptr;
    // The zoom is worked out from the final size, after any reduction.
    m_iZoomPcent = InitialZoom(pSurface->Width(), pSurface->Height(), UiPort().FrameClientSize());
    m_pDrwDC = std::move(pSurface);
    return m_pDrwDC.get();
}

CDibBytes CZarfView::BorderedCopy(double dPercent, COLORREF col) const {
    // The copy is built in a separate surface, with b pixels of border on each side; the shown
    // surface is left unchanged.
    if (!m_pDrwDC || !m_pDrwDC->IsValid()) return {};
    const int w = m_pDrwDC->Width(), h = m_pDrwDC->Height();
    const int b = BorderWidth(dPercent, w, h);
    const int W = w + 2 * b, H = h + 2 * b;
    // W and H include the border, so with no border an image 19 pixels or less on a side is
    // refused.
    if (W <= 19 || H <= 19) return {};
    try {
        // The border colour is used only when there is a border; otherwise the fill is completely
        // covered by the blit.
        CDADC bordered(W, H, b > 0 ? col : 0);
        if (!bordered.IsValid()) {
            Message("Vic32, CopyBordered, insufficient memory\nTry closing some documents or "
                    "images");
            return {};
        }
        // The shown image is placed at offset (b, b), which leaves the border around it.
        bordered.GetDC()->BitBlt(b, b, w, h, m_pDrwDC->GetDC(), 0, 0, gdi::SRCCOPY);
        return gdi::MakeDib24(W, H, bordered.Bits(), bordered.Stride());
    } catch (const std::bad_alloc&) {
        Message("Vic32, CopyBordered, insufficient memory\nTry closing some documents or images");
        return {};
    }
}

bool CZarfView::CopyWithBorder(double dPercent, COLORREF col) {
    CDibBytes dib = BorderedCopy(dPercent, col);
    if (dib.empty()) return false;
    if (!UiPort().ClipboardPut(dib)) {
        ZLog(LOG_ERROR, "SetClipboardData failed");
        return false;
    }
    return true;
}

bool CZarfView::SaveImage(const char* pszFileName) const {
    if (!m_pDrwDC || !m_pDrwDC->IsValid()) {
        ZLog(LOG_ERROR, "SaveImage: Bad Draw Pointer");
        return false;
    }
    // The JPEG quality from the settings is set before every write, so whatever setting is in
    // force at save time applies.
    SetJpgQuality(m_App.Settings().iJpgQuality);
    return m_pDrwDC->WriteImageFile(pszFileName);
}
