/*
 * Shows a document's rendered picture in a scroll area and turns input into calls on the main
 * frame. Refresh converts the document's surface to a QImage and resets the zoom cache. paintEvent
 * draws the picture at the view's zoom, offset by the scroll bars; while comparing, it draws the
 * original instead of the picture or beside it across a split line the user can drag. Mouse and
 * key handlers set the hold and split state, and Ctrl+wheel and the keypad keys zoom through
 * CMainFrame::Run. CChildFrame wraps the view in an MDI window, sizes it to the zoomed image and
 * leaves closing to the frame unless forced.
 */
#include "ViewWidget.h"

#include "Convert.h"
#include "MainFrame.h"
#include "common/QtImage.h"
#include "doc/MivoApp.h"
#include "imaging/DADC.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace frame {

using ui::DrawCornerCaption;

namespace {

constexpr int ZOOM_STEPS[] = {5, 12, 25, 50, 100, 200, 400, 500};

} // namespace

// Zooming in takes the first step above iZoom and zooming out the last step below it, stopping at
// the ends: 150 goes to 200 or to 100, 500 zoomed in stays 500, and 5 zoomed out stays 5.
int ZoomStep(int iZoom, bool bIn) {
    if (bIn) {
        for (int z : ZOOM_STEPS)
            if (z > iZoom) return z;
        return ZOOM_STEPS[std::size(ZOOM_STEPS) - 1];
    }
    for (auto it = std::rbegin(ZOOM_STEPS); it != std::rend(ZOOM_STEPS); ++it)
        if (*it < iZoom) return *it;
    return ZOOM_STEPS[0];
}

// Takes the smaller of the width and height percentages, truncated and clamped to the step range.
// A 2000x1000 image in 800x600 gives min(40, 60) = 40, and a 10x10 image gives 500. An empty size
// gives 100.
int FitZoom(QSize szImage, QSize szRoom) {
    if (szImage.isEmpty() || szRoom.isEmpty()) return 100;
    const double d = std::min(100.0 * szRoom.width() / szImage.width(),
                              100.0 * szRoom.height() / szImage.height());
    return std::clamp(static_cast<int>(d), ZOOM_STEPS[0], ZOOM_STEPS[std::size(ZOOM_STEPS) - 1]);
}

CViewWidget::CViewWidget(CZarfFilterDoc& doc, CMainFrame& frame, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_Doc(doc), m_Frame(frame) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    Refresh();
}

QSize CViewWidget::ZoomedSize() const {
    const int z = m_Doc.View().Zoom();
    // Integer division rounds down: 333 pixels at 12 % come to 39.
    return QSize(m_Image.width() * z / 100, m_Image.height() * z / 100);
}

void CViewWidget::Refresh() {
    m_Image = ImageFromDADC(m_Doc.View().Surface());
    m_Scaled = QPixmap();
    m_iScaledZoom = 0;
    UpdateScrollBars();
    viewport()->update();
}

void CViewWidget::UpdateScrollBars() {
    const QSize s = ZoomedSize(), v = viewport()->size();
    // The range is how far the zoomed image overhangs the viewport, and zero when it fits. A
    // 1250-pixel width shown in 800 gives 0..450, a line of 12|1 = 13 and a page of 125; below 100
    // pixels the line step is still 1.
    horizontalScrollBar()->setRange(0, std::max(0, s.width() - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, s.height() - v.height()));
    // A line is a hundredth of the image, always odd; a page a tenth.
    horizontalScrollBar()->setSingleStep((s.width() / 100) | 1);
    verticalScrollBar()->setSingleStep((s.height() / 100) | 1);
    horizontalScrollBar()->setPageStep(std::max(1, s.width() / 10));
    verticalScrollBar()->setPageStep(std::max(1, s.height() / 10));
}

void CViewWidget::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateScrollBars();
}

const QPixmap& CViewWidget::Scaled(const QImage& image, QPixmap& scaled, int& iScaledZoom) {
    // Zoomed without smoothing, as the pixels are.
    const int z = m_Doc.View().Zoom();
    // The cache is rebuilt when the zoom has changed or nothing is cached; Refresh empties
    // m_Scaled, so a new picture gets scaled again.
    if (iScaledZoom != z || scaled.isNull()) {
        scaled = QPixmap::fromImage(
            z == 100 ? image
                     : image.scaled(ZoomedSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        iScaledZoom = z;
    }
    return scaled;
}

const QImage& CViewWidget::Original() {
    // Converted on first use. While the document has no original it stays null, and the compare
    // views fall back to the plain picture.
    if (m_Original.isNull() && m_Doc.Original()) m_Original = ImageFromDADC(m_Doc.Original());
    return m_Original;
}

void CViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (m_Image.isNull()) return;
    const QPoint at(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // Comparing needs an original of exactly the picture's size, because both are drawn at the
    // same offset.
    const bool bCompare =
        (m_bHolding || m_bSplit) && !Original().isNull() && Original().size() == m_Image.size();
    if (!bCompare) {
        // At 100 % the image is drawn directly and the pixmap cache is skipped.
        if (m_Doc.View().Zoom() == 100)
            p.drawImage(at, m_Image);
        else
            p.drawPixmap(at, Scaled(m_Image, m_Scaled, m_iScaledZoom));
        m_Frame.ViewPainted(*this);
        return;
    }
    const QPixmap& original = Scaled(m_Original, m_ScaledOriginal, m_iScaledOriginalZoom);
    const QRect rcView = viewport()->rect();
    if (m_bHolding) {
        p.drawPixmap(at, original);
        DrawCornerCaption(p, rcView, "Original", Qt::AlignLeft);
    } else {
        // Original left of the line, picture right of it, pixel for pixel in place.
        const int x = SplitX();
        p.setClipRect(QRect(0, 0, x, rcView.height()));
        p.drawPixmap(at, original);
        p.setClipRect(QRect(x, 0, rcView.width() - x, rcView.height()));
        p.drawPixmap(at, Scaled(m_Image, m_Scaled, m_iScaledZoom));
        p.setClipping(false);
        // A 3-pixel translucent dark band with a 1-pixel white line in its middle marks the
        // divider.
        p.fillRect(QRect(x - 1, 0, 3, rcView.height()), QColor(0, 0, 0, 140));
        p.fillRect(QRect(x, 0, 1, rcView.height()), Qt::white);
        // A grip halfway down says the line can be dragged.
        const QRect grip(x - 5, rcView.height() / 2 - 14, 11, 28);
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRoundedRect(grip, 3, 3);
        for (int dy : {-5, 0, 5})
            p.drawLine(grip.center().x() - 2, grip.center().y() + dy, grip.center().x() + 2,
                       grip.center().y() + dy);
        // Captions appear only on a side wider than 70 pixels, so a line pushed near an edge does
        // not crowd them.
        if (x > 70)
            DrawCornerCaption(p, QRect(0, 0, x, rcView.height()), "Original", Qt::AlignLeft);
        if (rcView.width() - x > 70)
            DrawCornerCaption(p, QRect(x + 1, 0, rcView.width() - x - 1, rcView.height()),
                              "Picture", Qt::AlignRight);
    }
    m_Frame.ViewPainted(*this);
}

void CViewWidget::HoldOriginal(bool bHold) {
    if (m_bHolding == bHold) return;
    m_bHolding = bHold;
    viewport()->update();
}

void CViewWidget::SetSplit(bool bSplit) {
    m_bSplit = bSplit;
    m_bDragging = false;
    // Mouse tracking is on only in split mode, so moves without a button still reach
    // mouseMoveEvent for the resize cursor. Any change of mode drops a drag in progress.
    viewport()->setMouseTracking(bSplit);
    viewport()->unsetCursor();
    viewport()->update();
}

void CViewWidget::SetSplitAt(double d) {
    m_dSplit = std::clamp(d, 0.0, 1.0);
    viewport()->update();
}

int CViewWidget::SplitX() const {
    // Rounded to the nearest pixel: 0.5 of an 801-pixel viewport is 401.
    return static_cast<int>(std::lround(m_dSplit * viewport()->width()));
}

bool CViewWidget::NearSplitLine(int x) const {
    // Six pixels either side of the line count as on it; this is never true outside split mode.
    return m_bSplit && std::abs(x - SplitX()) <= 6;
}

void CViewWidget::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) m_Frame.OnViewDoubleClick(*this);
}

void CViewWidget::mousePressEvent(QMouseEvent* pEvent) {
    // Comparing (holding the middle button, dragging the split line) lets a
    // multiple-image run go on; any other click ends it.
    if (pEvent->button() == Qt::MiddleButton)
        HoldOriginal(true);
    else if (pEvent->button() == Qt::LeftButton && NearSplitLine(pEvent->position().toPoint().x()))
        m_bDragging = true;
    else
        m_Frame.OnViewPressed(*this);
    QAbstractScrollArea::mousePressEvent(pEvent);
}

void CViewWidget::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::MiddleButton) HoldOriginal(false);
    if (pEvent->button() == Qt::LeftButton) m_bDragging = false;
    QAbstractScrollArea::mouseReleaseEvent(pEvent);
}

void CViewWidget::mouseMoveEvent(QMouseEvent* pEvent) {
    const int x = pEvent->position().toPoint().x();
    // Positions beyond the viewport give fractions outside 0..1, which SetSplitAt clamps; the
    // width test keeps the division off zero.
    if (m_bDragging && viewport()->width() > 0)
        SetSplitAt(static_cast<double>(x) / viewport()->width());
    if (m_bSplit) {
        if (m_bDragging || NearSplitLine(x))
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
    QAbstractScrollArea::mouseMoveEvent(pEvent);
}

void CViewWidget::keyReleaseEvent(QKeyEvent* pEvent) {
    // Auto-repeat releases arrive between repeated presses while Space is still down, so only the
    // real release ends the hold.
    if (pEvent->key() == Qt::Key_Space && !pEvent->isAutoRepeat()) {
        HoldOriginal(false);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(pEvent);
}

void CViewWidget::focusOutEvent(QFocusEvent* pEvent) {
    // A key released elsewhere never comes back here.
    HoldOriginal(false);
    QAbstractScrollArea::focusOutEvent(pEvent);
}

void CViewWidget::wheelEvent(QWheelEvent* pEvent) {
    if (!(pEvent->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(pEvent);
        return;
    }
    // Ctrl+wheel zooms, a step a notch (touchpads send parts of notches).
    m_iWheel += pEvent->angleDelta().y();
    // Each whole notch of 120 zooms one step and the rest carries over: 240 gives two steps in,
    // and two touchpad turns of 60 give one.
    while (m_iWheel >= 120) {
        m_iWheel -= 120;
        m_Frame.Run(ID_ZOOM_IN);
    }
    while (m_iWheel <= -120) {
        m_iWheel += 120;
        m_Frame.Run(ID_ZOOM_OUT);
    }
    pEvent->accept();
}

void CViewWidget::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Space && pEvent->modifiers() == Qt::NoModifier) {
        // Repeated presses are swallowed as well, so a held Space never reaches the scroll area.
        if (!pEvent->isAutoRepeat()) HoldOriginal(true);
        return;
    }
    // Keypad + and - where the keyboard layout does not match the shortcut.
    if (pEvent->modifiers() & Qt::KeypadModifier) {
        if (pEvent->key() == Qt::Key_Plus) return void(m_Frame.Run(ID_ZOOM_IN));
        if (pEvent->key() == Qt::Key_Minus) return void(m_Frame.Run(ID_ZOOM_OUT));
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

void CViewWidget::contextMenuEvent(QContextMenuEvent* pEvent) {
    m_Frame.ShowContextMenu(*this, pEvent->globalPos());
}

CChildFrame::CChildFrame(CZarfFilterDoc& doc, CMainFrame& frame) : m_Doc(doc), m_Frame(frame) {
    m_pView = new CViewWidget(doc, frame, this);
    setWidget(m_pView);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(frame.windowIcon());
    setWindowTitle(QString::fromStdString(doc.TitleText(doc.View().Zoom())));
}

void CChildFrame::FitToImage() {
    QMdiArea* pArea = mdiArea();
    if (!pArea) return;
    // A tab fills the workspace whatever the image's size.
    if (pArea->viewMode() == QMdiArea::TabbedView) return m_pView->Refresh();
    if (isMaximized() || isMinimized()) showNormal();
    // extra is what the window adds around the viewport: frame, title and scroll bars.
    const QSize extra = size() - m_pView->viewport()->size();
    QSize want = m_pView->ZoomedSize() + extra;
    const QSize room = pArea->viewport()->size();
    // The size is cut to the room right of and below the window's position and kept at least
    // 160x120. For example, if the window adds 12x40 around the viewport, a 400x300 image at 200 %
    // wants 812x640; at (100, 50) in a 1000x700 area that stays 812x640, and in a 900x600 area it
    // becomes 800x550.
    want = want.boundedTo(room - QSize(pos().x(), pos().y())).expandedTo(QSize(160, 120));
    // m_bFitting marks this resize as the program's own, so resizeEvent leaves m_bFollowsImage
    // alone.
    m_bFitting = true;
    resize(want);
    m_bFitting = false;
    m_bFollowsImage = true;
    m_pView->Refresh();
}

// The first resize has no valid old size, so the initial sizing never counts as the user's.
void CChildFrame::resizeEvent(QResizeEvent* pEvent) {
    // A size the program did not give is the user's own.
    if (!m_bFitting && isVisible() && !isMaximized() && !isMinimized() &&
        pEvent->oldSize().isValid())
        m_bFollowsImage = false;
    QMdiSubWindow::resizeEvent(pEvent);
}

void CChildFrame::CloseWithoutAsking() {
    m_bForce = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* pEvent) {
    // When not forced, the main frame decides; a false answer ignores the event and the window
    // stays open.
    if (m_bForce || m_Frame.CloseDocumentOf(*this)) {
        pEvent->accept();
        return;
    }
    pEvent->ignore();
}

} // namespace frame
