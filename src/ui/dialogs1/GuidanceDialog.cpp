#include "GuidanceDialog.h"

#include "Help.h"
#include "Pictures.h"
#include "base/Log.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

CGuidanceDialog::CGuidanceDialog(QWidget* pParent, int iPicture, const QString& szText)
    : QDialog(pParent) {
    setWindowTitle("Some extra help");
    m_pFrame = new CPicturePane(this, QSize(440, 170));
    const QPixmap pm = DialogPicture(iPicture);
    if (pm.isNull()) ZLog(LOG_ERROR, "Could not load bitmap");
    m_pFrame->SetPicture(pm);
    m_pText = new QLabel(szText, this);
    m_pText->setWordWrap(true);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setMinimumHeight(60);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(ProgramIcon(32));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(pIcon);
    pBottom->addStretch(1);
    pBottom->addWidget(pButtons);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pFrame, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pText, 1);
    pLayout->addLayout(pBottom);
    setFixedWidth(480);
    auto* pHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(pHelp, &QShortcut::activated, this, [this] { OpenHelp(this); });
}

void ShowGuidance(QWidget* pParent, int iPicture, const QString& szText) {
    CGuidanceDialog dlg(pParent, iPicture, szText);
    dlg.exec();
}

} // namespace ui
