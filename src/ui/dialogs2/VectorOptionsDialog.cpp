/*
 * Shows one slider for the border percentage of vector output and runs it modally. The slider pair
 * gets the address of m_dPercent, so it edits that member in place and BorderPercent reads the
 * result afterwards. RunVectorOptionsDialog updates the caller's value only on OK. A cancel leaves
 * it unchanged, and an allocation failure does the same after a message.
 */
#include "VectorOptionsDialog.h"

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

CVectorOptionsDialog::CVectorOptionsDialog(double dBorderPercent, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_dPercent(dBorderPercent) {
    setWindowTitle("Vector Output Options");
    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(MakeSliderBlock("Border Size (%)", pSlider, pEdit, 12, this));
    // The clamp runs before Init, so the pair starts inside its 0..50 range. For example, 80 opens
    // as 50 and -5 as 0.
    m_dPercent = std::clamp(m_dPercent, 0.0, 50.0);
    m_pPair = new CDblSldrPair(pSlider, pEdit, this);
    m_pPair->Init(&m_dPercent, 0.0, 50.0);
    pLayout->addWidget(MakeHint("Hit F1 for help with vector output", this));
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Vector Output Options");
    setMinimumWidth(320);
    KeepDialogSize(*this);
}

bool RunVectorOptionsDialog(QWidget* pParent, double& dBorderPercent) {
    try {
        CVectorOptionsDialog dlg(dBorderPercent, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        dBorderPercent = dlg.BorderPercent();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the vector output options");
        return false;
    }
}

} // namespace ui
