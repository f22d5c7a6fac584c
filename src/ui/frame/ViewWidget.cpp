#include "ViewWidget.h"

#include "Convert.h"
#include "MainFrame.h"
#include "doc/MivoApp.h"
#include "imaging/DADC.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace frame {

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
    if (isMaximized() || isMinimized()) showNormal();
    const QSize extra = size() - m_pView->viewport()->size();
    QSize want = m_pView->ZoomedSize() + extra;
    const QSize room = pArea->viewport()->size();
    want = want.boundedTo(room - QSize(pos().x(), pos().y())).expandedTo(QSize(160, 120));
    resize(want);
    m_pView->Refresh();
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
