/*
 * Builds the PRO options dialog around a JPEG quality slider and two checkboxes, and runs it
 * modally for callers. The quality lives in m_iJpgQuality while the dialog is open, read and
 * written by the slider pair through lambdas, while the checkbox states are read only when asked.
 * RunProOptionsDialog writes all three outputs back only when the dialog is accepted.
 */
#include "ProOptionsDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "settings/SliderPair.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

// The incoming quality is clamped to 1..100, the same range the slider pair gets, so an
// out-of-range setting such as 0 or 150 opens as 1 or 100.
CProOptionsDialog::CProOptionsDialog(int iJpgQuality, bool bWizOn, bool bAskResize,
                                     QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_iJpgQuality(std::clamp(iJpgQuality, 1, 100)) {
    setWindowTitle("Zarfex PRO Options");
    auto* pGroup = new QGroupBox("JPEG Compression", this);
    auto* pGrid = new QGridLayout(pGroup);
    auto* pSlider = new QSlider(Qt::Horizontal, pGroup);
    auto* pEdit = new QLineEdit(pGroup);
    pEdit->setMaxLength(20);
    pEdit->setFixedWidth(60);
    pGrid->addWidget(new QLabel("Low quality (small file size)", pGroup), 0, 0);
    // The empty column 1 keeps the two end labels apart.
    pGrid->setColumnMinimumWidth(1, 40);
    pGrid->addWidget(new QLabel("High quality (large file size)", pGroup), 0, 2, Qt::AlignRight);
    // The slider spans columns 0 to 2 under both labels, and the edit box sits alone in column 3.
    pGrid->addWidget(pSlider, 1, 0, 1, 3);
    pGrid->addWidget(pEdit, 1, 3);
    m_pQuality = new CIntSldrPair(pSlider, pEdit, this);
    // The setter narrows the pair's long long to int, which is lossless within 1..100.
    m_pQuality->Init([this] { return m_iJpgQuality; },
                     [this](long long ll) { m_iJpgQuality = int(ll); }, 1, 100);
    m_pAsk = new QCheckBox("Ask if large images should be resized", this);
    m_pAsk->setChecked(bAskResize);
    m_pWiz = new QCheckBox("Image open wizard ON", this);
    m_pWiz->setChecked(bWizOn);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(m_pAsk);
    pLayout->addWidget(m_pWiz);
    pLayout->addWidget(MakeHint("F1 for help on PRO version options", this));
    pLayout->addWidget(MakeOkCancel(*this, "&OK", "&Cancel"));
    InstallHelpKey(*this, "PRO Options");
    KeepDialogSize(*this);
}

bool CProOptionsDialog::WizOn() const {
    return m_pWiz->isChecked();
}

bool CProOptionsDialog::AskResize() const {
    return m_pAsk->isChecked();
}

bool RunProOptionsDialog(QWidget* pParent, int& iJpgQuality, bool& bWizOn, bool& bAskResize) {
    try {
        CProOptionsDialog dlg(iJpgQuality, bWizOn, bAskResize, pParent);
        // On Cancel the three in-out arguments are left untouched.
        if (dlg.exec() != QDialog::Accepted) return false;
        iJpgQuality = dlg.JpgQuality();
        bWizOn = dlg.WizOn();
        bAskResize = dlg.AskResize();
        return true;
    } catch (const std::bad_alloc&) {
        // An allocation failure while building or running the dialog ends here, with the caller's
        // values unchanged.
        Message("Not enough memory to open the PRO options");
        return false;
    }
}

} // namespace ui
