// A document's view in its child window: the shown image at the view's zoom,
// with scroll bars, the double click and the context menu. It only paints and
// forwards; what the commands do lives in the document layer.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>

class CZarfFilterDoc;

namespace frame {

class CMainFrame;

// The zoom one step in or out from iZoom: the steps double and halve around
// 100 % (5, 12, 25, 50, 100, 200, 400, 500), and a zoom between two steps goes
// to the nearer one in that direction.
int ZoomStep(int iZoom, bool bIn);
// The largest zoom (5..500) at which an image of szImage fits szRoom.
int FitZoom(QSize szImage, QSize szRoom);

class CViewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    CViewWidget(CZarfFilterDoc& doc, CMainFrame& frame, QWidget* pParent = nullptr);
    CZarfFilterDoc& Document() const { return m_Doc; }
    // Takes the document's picture again (after a generation, a move, a zoom).
    void Refresh();
    // The zoomed image's size.
    QSize ZoomedSize() const;
    const QImage& Image() const { return m_Image; }

    // Compare with the original: while Space or the middle button is held the
    // original shows in place of the picture; the split view shows the
    // original left of a line the user drags and the picture right of it, at
    // one zoom and scroll. Neither touches the document.
    bool ShowsOriginal() const { return m_bHolding; }
    void HoldOriginal(bool bHold);
    bool IsSplit() const { return m_bSplit; }
    void SetSplit(bool bSplit);
    // The dividing line's place as a part of the viewport's width (0..1).
    double SplitAt() const { return m_dSplit; }
    void SetSplitAt(double d);
    int SplitX() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void UpdateScrollBars();
    // The image at the zoom, made once per zoom.
    const QPixmap& Scaled(const QImage& image, QPixmap& scaled, int& iScaledZoom);
    const QImage& Original();
    bool NearSplitLine(int x) const;

    CZarfFilterDoc& m_Doc;
    CMainFrame& m_Frame;
    QImage m_Image;
    QPixmap m_Scaled;
    int m_iScaledZoom = 0;
    QImage m_Original; // made when first compared
    QPixmap m_ScaledOriginal;
    int m_iScaledOriginalZoom = 0;
    bool m_bHolding = false;
    bool m_bSplit = false;
    bool m_bDragging = false;
    double m_dSplit = 0.5;
    int m_iWheel = 0; // Ctrl+wheel turns not yet a whole notch
};

// The child window around a view; closing it closes the document after its
// save question, and is refused while an image is being made.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CZarfFilterDoc& doc, CMainFrame& frame);
    CViewWidget* View() const { return m_pView; }
    CZarfFilterDoc& Document() const { return m_Doc; }
    // Sizes the window to show the zoomed image whole where the workspace allows.
    void FitToImage();
    // Closed by the program after the document is gone: no questions.
    void CloseWithoutAsking();
    // True until the user sizes the window: it then keeps the user's size.
    bool FollowsImage() const { return m_bFollowsImage; }

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CZarfFilterDoc& m_Doc;
    CMainFrame& m_Frame;
    CViewWidget* m_pView = nullptr;
    bool m_bForce = false;
    bool m_bFitting = false;
    bool m_bFollowsImage = true;
};

} // namespace frame
