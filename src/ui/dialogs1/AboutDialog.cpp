/*
 * Builds the modal About box from the program's icon, a bold version line, a short description and
 * an OK button. It also supplies the version text that the choose-effect dialog shows as well.
 */
#include "AboutDialog.h"

#include "Pictures.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

std::string VersionString() {
    // If the string resource is missing, the plain program name is used; the date and time come
    // from __DATE__ and __TIME__, fixed when this file is built.
    const char* pszName = LoadStringResource(61217);
    std::string sz = pszName ? pszName : "Zarfex";
    sz += " PRO";
    sz += "  (" __DATE__ "-" __TIME__ ")";
    return sz;
}

void ShowAboutDialog(QWidget* pParent) {
    QDialog dlg(pParent, ui::DialogFlags());
    dlg.setWindowTitle("About Zarfex");
    auto* pIcon = new QLabel(&dlg);
    pIcon->setPixmap(ProgramIcon(48));
    pIcon->setAlignment(Qt::AlignTop);
    auto* pVersion = new QLabel(QString::fromStdString(VersionString()), &dlg);
    pVersion->setObjectName("version");
    QFont font = pVersion->font();
    font.setBold(true);
    pVersion->setFont(font);
    // The version line can be selected with the mouse and copied.
    pVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pText = new QLabel("Zarfex turns your photographs into new pictures with 110 artistic "
                             "effects: a graphic idea generator.",
                             &dlg);
    pText->setWordWrap(true);
    auto* pTexts = new QVBoxLayout;
    pTexts->addWidget(pVersion);
    pTexts->addWidget(pText);
    pTexts->addStretch(1);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pIcon);
    pTop->addSpacing(12);
    pTop->addLayout(pTexts, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addLayout(pTop, 1);
    pLayout->addWidget(pButtons);
    // The minimum width has to be set before KeepDialogSize, which turns it into a strut of this
    // top-to-bottom layout, so the fixed-size box stays at least 380 pixels wide.
    dlg.setMinimumWidth(380);
    KeepDialogSize(dlg);
    dlg.exec();
}

} // namespace ui
