/*
 * Builds the "Some extra help" dialog: a picture frame above a plain-text explanation, the program
 * icon with OK below, and an optional opt-out check box. ShowGuidance runs it modally on the
 * stack. ShowHint makes it on the heap, non-modal and self-deleting, and keeps it in a static
 * guarded pointer so that a newer hint closes an older one. It reports a ticked opt-out through
 * the caller's callback when the dialog finishes.
 */
#include "GuidanceDialog.h"

#include "Help.h"
#include "Pictures.h"
#include "base/Log.h"
#include "common/DialogFrame.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

CGuidanceDialog::CGuidanceDialog(QWidget* pParent, int iPicture, const QString& szText, bool bOffer)
    : QDialog(pParent, ui::DialogFlags()) {
    setWindowTitle("Some extra help");
    m_pFrame = new CPicturePane(this, QSize(440, 170));
    const QPixmap pm = DialogPicture(iPicture);
    // A picture number with no drawing is only logged; the frame then stays plain white.
    if (pm.isNull()) ZLog(LOG_ERROR, "Could not load bitmap");
    m_pFrame->SetPicture(pm);
    m_pText = new QLabel(szText, this);
    m_pText->setWordWrap(true);
    // Plain text, so any markup characters in a hint appear exactly as typed.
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
    // Without bOffer the check box is never made and NeverAgain() returns null.
    if (bOffer) {
        m_pNeverAgain = new QCheckBox("Do not show these hints again", this);
        pLayout->addWidget(m_pNeverAgain);
    }
    pLayout->addLayout(pBottom);
    setFixedWidth(480);
    auto* pHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(pHelp, &QShortcut::activated, this, [this] { OpenHelp(this, "Tips"); });
    KeepDialogSize(*this);
}

void ShowGuidance(QWidget* pParent, int iPicture, const QString& szText) {
    CGuidanceDialog dlg(pParent, iPicture, szText);
    dlg.exec();
}

CGuidanceDialog* ShowHint(QWidget* pParent, int iPicture, const QString& szText,
                          std::function<void()> pfnNeverAgain) {
    // Guarded pointer: it turns null once the hint deletes itself on close, so the check below
    // skips a hint that is already gone.
    static QPointer<CGuidanceDialog> s_pOpen;
    if (s_pOpen) s_pOpen->close();
    auto* pDlg = new CGuidanceDialog(pParent, iPicture, szText, true);
    pDlg->setAttribute(Qt::WA_DeleteOnClose);
    pDlg->setModal(false);
    // The keys stay with the main window: F7 pressed now makes the next image.
    pDlg->setAttribute(Qt::WA_ShowWithoutActivating);
    // Where the window manager gives it the keyboard anyway, the main window's
    // keys work in it too.
    if (pParent) pDlg->addActions(pParent->actions());
    // Hints are always built with the check box, so NeverAgain() is non-null here; an empty
    // callback is skipped.
    QObject::connect(pDlg, &QDialog::finished, pDlg, [pDlg, fn = std::move(pfnNeverAgain)] {
        if (fn && pDlg->NeverAgain()->isChecked()) fn();
    });
    s_pOpen = pDlg;
    pDlg->show();
    return pDlg;
}

} // namespace ui
