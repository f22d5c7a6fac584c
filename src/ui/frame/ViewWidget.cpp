#include "ViewWidget.h"

#include "Convert.h"
#include "MainFrame.h"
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
#include <iterator>

namespace frame {

namespace {

constexpr int ZOOM_STEPS[] = {5, 12, 25, 50, 100, 200, 400, 500};

} // namespace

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

void CViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (m_Image.isNull()) return;
    const int z = m_Doc.View().Zoom();
    const QPoint at(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    if (z == 100) {
        p.drawImage(at, m_Image);
    } else {
        // Zoomed without smoothing, as the pixels are.
        if (m_iScaledZoom != z || m_Scaled.isNull()) {
            m_Scaled = QPixmap::fromImage(
                m_Image.scaled(ZoomedSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
            m_iScaledZoom = z;
        }
        p.drawPixmap(at, m_Scaled);
    }
    m_Frame.ViewPainted(*this);
}

void CViewWidget::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) m_Frame.OnViewDoubleClick(*this);
}

void CViewWidget::mousePressEvent(QMouseEvent* pEvent) {
    m_Frame.OnViewPressed(*this);
    QAbstractScrollArea::mousePressEvent(pEvent);
}

void CViewWidget::wheelEvent(QWheelEvent* pEvent) {
    if (!(pEvent->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(pEvent);
        return;
    }
    // Ctrl+wheel zooms, a step a notch (touchpads send parts of notches).
    m_iWheel += pEvent->angleDelta().y();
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
    const QSize extra = size() - m_pView->viewport()->size();
    QSize want = m_pView->ZoomedSize() + extra;
    const QSize room = pArea->viewport()->size();
    want = want.boundedTo(room - QSize(pos().x(), pos().y())).expandedTo(QSize(160, 120));
    m_bFitting = true;
    resize(want);
    m_bFitting = false;
    m_bFollowsImage = true;
    m_pView->Refresh();
}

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
    if (m_bForce || m_Frame.CloseDocumentOf(*this)) {
        pEvent->accept();
        return;
    }
    pEvent->ignore();
}

} // namespace frame
