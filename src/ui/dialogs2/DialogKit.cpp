/*
 * Builds the pieces the smaller dialogs share: the F1 help shortcut, a frame that draws a picture
 * scaled to fit or two text lines, the italic hint label, a captioned slider block, the OK/Cancel
 * row and a colour button with a swatch. The frame keeps what it is given and repaints on each
 * change. The colour button edits a caller-owned COLORREF through a pointer and signals when a new
 * colour is picked.
 */
#include "DialogKit.h"

#include "doc/UiPort.h"
#include "imaging/DADC.h"
#include "settings/RowsForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include <cstring>
#include <string>

namespace ui {

namespace {

const QColor FRAME_GREY(130, 130, 130);

} // namespace

void InstallHelpKey(QDialog& dlg, const char* pszTopic) {
    auto* pKey = new QShortcut(QKeySequence(Qt::Key_F1), &dlg);
    // The topic is copied, so the caller's string need not outlive the dialog.
    const std::string szTopic = pszTopic;
    QObject::connect(pKey, &QShortcut::activated, &dlg,
                     [szTopic] { UiPort().ShowHelp(szTopic.c_str()); });
}

// Scales by the smaller of the two ratios, up or down, keeps each side at least 1 and centres the
// result: a 100x200 picture in a 240x180 frame scales by 0.9 to 90x180 at left 75. An empty
// picture or frame gives a null rectangle.
QRect FittedRect(QSize szImage, QRect rcFrame) {
    if (szImage.isEmpty() || rcFrame.isEmpty()) return {};
    const double dScale = std::min(double(rcFrame.width()) / szImage.width(),
                                   double(rcFrame.height()) / szImage.height());
    const int w = std::max(1, int(szImage.width() * dScale));
    const int h = std::max(1, int(szImage.height() * dScale));
    return {rcFrame.left() + (rcFrame.width() - w) / 2, rcFrame.top() + (rcFrame.height() - h) / 2,
            w, h};
}

CPictureFrame::CPictureFrame(QSize sz, QWidget* pParent) : QWidget(pParent), m_Size(sz) {
    setFixedSize(sz);
}

void CPictureFrame::SetImage(const QImage& image) {
    m_Image = image;
    update();
}

void CPictureFrame::SetSourceRect(const QRect& rc) {
    m_rcSource = rc;
    update();
}

void CPictureFrame::SetTexts(const QString& szTop, const QString& szBottom) {
    m_szTop = szTop, m_szBottom = szBottom;
    update();
}

QRect CPictureFrame::PictureRect() const {
    // A set source rectangle is fitted by its own size, so a part of the picture fills the frame
    // like a whole one.
    const QSize sz = m_rcSource.isNull() ? m_Image.size() : m_rcSource.size();
    return FittedRect(sz, rect());
}

void CPictureFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), FRAME_GREY);
    // A picture takes precedence; the texts show only when there is none, the top line ending at
    // the middle and the bottom line starting there.
    if (!m_Image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect rcSource = m_rcSource.isNull() ? m_Image.rect() : m_rcSource;
        p.drawImage(PictureRect(), m_Image, rcSource);
    } else if (!m_szTop.isEmpty() || !m_szBottom.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(QRect(4, 0, width() - 8, height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                   m_szTop);
        p.drawText(QRect(4, height() / 2, width() - 8, height() / 2), Qt::AlignLeft | Qt::AlignTop,
                   m_szBottom);
    }
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QLabel* MakeHint(const char* pszText, QWidget* pParent) {
    auto* pLabel = new QLabel(QString::fromUtf8(pszText), pParent);
    pLabel->setObjectName("hint");
    QFont font = pLabel->font();
    font.setItalic(true);
    pLabel->setFont(font);
    return pLabel;
}

QWidget* MakeSliderBlock(const char* pszCaption, QSlider*& pSlider, QLineEdit*& pEdit,
                         int iMaxChars, QWidget* pParent) {
    auto* pBlock = new QWidget(pParent);
    auto* pGrid = new QGridLayout(pBlock);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pSlider = new QSlider(Qt::Horizontal, pBlock);
    pEdit = new QLineEdit(pBlock);
    if (iMaxChars > 0) pEdit->setMaxLength(iMaxChars);
    pEdit->setFixedWidth(70);
    pGrid->addWidget(new QLabel(QString::fromUtf8(pszCaption), pBlock), 0, 0, 1, 2);
    pGrid->addWidget(pSlider, 1, 0);
    pGrid->addWidget(pEdit, 1, 1);
    return pBlock;
}

QDialogButtonBox* MakeOkCancel(QDialog& dlg, const char* pszOk, const char* pszCancel) {
    auto* pBox = new QDialogButtonBox(&dlg);
    // OK is the default button, so Enter accepts.
    pBox->addButton(QString::fromUtf8(pszOk), QDialogButtonBox::AcceptRole)->setDefault(true);
    pBox->addButton(QString::fromUtf8(pszCancel), QDialogButtonBox::RejectRole);
    QObject::connect(pBox, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(pBox, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return pBox;
}

CColourButton::CColourButton(const char* pszText, COLORREF* pCol, QWidget* pParent)
    : QWidget(pParent), m_pCol(pCol) {
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pButton = new QPushButton(QString::fromUtf8(pszText), this);
    pButton->setAutoDefault(false);
    m_pButton = pButton;
    m_pSwatch = new settings::CColourSwatch(pCol, this);
    pLayout->addWidget(m_pButton);
    pLayout->addWidget(m_pSwatch);
    pLayout->addStretch(1);
    // Nothing changes or is signalled when the chooser is cancelled; otherwise the swatch, which
    // reads the same COLORREF, is repainted before Changed is emitted.
    connect(pButton, &QPushButton::clicked, this, [this] {
        if (!settings::ChooseColour(this, *m_pCol)) return;
        Refresh();
        emit Changed();
    });
}

void CColourButton::Refresh() {
    m_pSwatch->update();
}

} // namespace ui
