/*
 * Builds a read-only dialog from a CImageProperties: six selectable labels filled from its
 * strings, laid out as an Effect row, a Size group, the original and saved-as names and a bare
 * position line, plus a Copy Recipe button when the properties carry a recipe. ShowImageProperties
 * runs it modally and turns an out-of-memory failure while building it into a message.
 */
#include "ImagePropertiesDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "settings/RowsForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <new>

namespace ui {

namespace {

// The fields keep at most this many characters (the effect name more).
QString Clipped(const std::string& sz, int nMax) {
    // The bytes become a QString through settings::TextFromBytes first and are then cut to nMax
    // characters, so a longer string shows only its start.
    return settings::TextFromBytes(sz.c_str()).left(nMax);
}

} // namespace

CImagePropertiesDialog::CImagePropertiesDialog(const CImageProperties& props, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()) {
    setWindowTitle("Image Properties");
    // Pointers into props, not copies; the index here is the index of m_apTexts and of Text(i),
    // and only the effect (index 0) may keep up to 127 characters, the rest 32.
    const std::string* apszValues[6] = {&props.szEffect,  &props.szMemory,  &props.szSize,
                                        &props.szDocName, &props.szSavedAs, &props.szPosition};
    for (int i = 0; i < 6; ++i) {
        m_apTexts[i] = new QLabel(Clipped(*apszValues[i], i == 0 ? 127 : 32), this);
        m_apTexts[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* pLayout = new QVBoxLayout(this);
    auto* pEffectForm = new QFormLayout;
    pEffectForm->addRow("Effect", m_apTexts[0]);
    pLayout->addLayout(pEffectForm);
    auto* pSize = new QGroupBox("Size", this);
    auto* pSizeForm = new QFormLayout(pSize);
    // The "Pixels" row shows index 2 (szSize) and the "Bytes" row index 1 (szMemory), so the form
    // order differs from the array order.
    pSizeForm->addRow("Pixels", m_apTexts[2]);
    pSizeForm->addRow("Bytes", m_apTexts[1]);
    pLayout->addWidget(pSize);
    auto* pForm = new QFormLayout;
    pForm->addRow("Original", m_apTexts[3]);
    pForm->addRow("Saved as", m_apTexts[4]);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_apTexts[5]);
    pLayout->addWidget(MakeHint("F1 for help on this dialog", this));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (!props.szRecipe.empty()) {
        // The zarfex-cli line that makes this picture again from its original.
        m_pRecipeButton = pButtons->addButton("Copy Recipe", QDialogButtonBox::ActionRole);
        m_pRecipeButton->setToolTip(QString::fromUtf8(props.szRecipe.c_str()));
        // Captured by value, so the slot still has the text after props is gone.
        const QString szRecipe = QString::fromUtf8(props.szRecipe.c_str());
        connect(m_pRecipeButton, &QPushButton::clicked, this,
                [szRecipe] { QApplication::clipboard()->setText(szRecipe); });
        // The note appears only together with a recipe; a note beside an empty recipe is not
        // shown.
        if (!props.szRecipeNote.empty()) {
            auto* pNote = new QLabel(QString::fromUtf8(props.szRecipeNote.c_str()), this);
            pNote->setWordWrap(true);
            pLayout->addWidget(pNote);
        }
    }
    pLayout->addWidget(pButtons);
    InstallHelpKey(*this, "Image Properties");
    setMinimumWidth(300);
    KeepDialogSize(*this);
}

QString CImagePropertiesDialog::Text(int i) const {
    return m_apTexts[i]->text();
}

void ShowImageProperties(QWidget* pParent, const CImageProperties& props) {
    try {
        CImagePropertiesDialog dlg(props, pParent);
        // The result is not used; OK only closes the dialog.
        dlg.exec();
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to show the image properties");
    }
}

} // namespace ui
