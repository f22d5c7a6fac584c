// What a document's view knows without a window: the drawing surface that is
// shown (at the original's size), the zoom, building that surface when the
// document gets its original, bordered copies for the clipboard and saving the
// shown image. The GUI's widget paints Surface() at Zoom() and forwards the
// zoom commands here.
#pragma once

#include "base/WinTypes.h"
#include "gdi/Dib.h"

#include <memory>

class CDADC;
class CMivoApp;

constexpr int VIEW_MAX_WIDTH = 8500;
constexpr int VIEW_ASK_RESIZE_SIDE = 2100;

// The border width in pixels for a percentage (kept to 0..40) of the image's
// diagonal.
int BorderWidth(double dPercent, int iWidth, int iHeight);

class CZarfView {
public:
    explicit CZarfView(CMivoApp& app);
    ~CZarfView();

    // Builds the drawing surface from a DIB: border, the open-image wizard
    // unless skipped, the offer to reduce a very large image, the 8500-pixel
    // cap, the initial zoom. Null when it failed or the user cancelled.
    CDADC* CreateViewBitmap(const CDibBytes& dib, bool bSkipWizard, double dBorderPercent,
                            COLORREF colBorder, bool bAllowResizePrompt);

    CDADC* Surface() const { return m_pDrwDC.get(); }
    // The new picture of a finished generation replaces the shown one.
    void SetSurface(std::unique_ptr<CDADC> pSurface);
    int GetWidth() const;
    int GetHeight() const;

    int Zoom() const { return m_iZoomPcent; }
    void SetZoom(int iPcent);
    void ZoomIn();
    void ZoomOut();
    // The zoom at which an image of that size fits a frame client area.
    static int InitialZoom(int iWidth, int iHeight, SIZE szClient);

    // The shown image with a border of p percent in colour c as a packed DIB;
    // empty when there is no surface or the bordered image would be 19 pixels
    // or less on a side.
    CDibBytes BorderedCopy(double dPercent, COLORREF col) const;
    // Copy (border 0) and Copy Bordered: the DIB goes to the clipboard.
    bool CopyWithBorder(double dPercent, COLORREF col);
    // Writes the shown image under the file's extension; no partial file is
    // ever left under the name.
    bool SaveImage(const char* pszFileName) const;

private:
    CMivoApp& m_App;
    std::unique_ptr<CDADC> m_pDrwDC;
    int m_iZoomPcent = 100;
};
