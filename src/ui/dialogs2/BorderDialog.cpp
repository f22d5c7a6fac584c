/*
 * Shows the border dialog: a slider with an edit box for the border size as a percentage, and a
 * colour button. Both edit the dialog's own copies, which RunBorderDialog hands back only when OK
 * is pressed.
 */
#include "BorderDialog.h"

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

// The incoming percentage is clamped to 0..40, the slider's range, so 55 starts as 40.
CBorderDialog::CBorderDialog(double dPercent, COLORREF col, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_dPercent(std::clamp(dPercent, 0.0, 40.0)), m_col(col) {
    setWindowTitle("Border Size and Color");
    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(MakeSliderBlock("Border size %", pSlider, pEdit, 0, this));
    m_pPair = new CDblSldrPair(pSlider, pEdit, this);
    m_pPair->Init(&m_dPercent, 0.0, 40.0, "%6.1f");
    m_pColour = new CColourButton("Border color...", &m_col, this);
    pLayout->addWidget(m_pColour);
    pLayout->addWidget(MakeHint("F1 for help on bordering", this));
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Border Size and Color");
    setMinimumWidth(320);
    KeepDialogSize(*this);
}

// Leaves dPercent and col untouched on cancel or when memory runs out.
bool RunBorderDialog(QWidget* pParent, double& dPercent, COLORREF& col) {
    try {
        CBorderDialog dlg(dPercent, col, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        dPercent = dlg.Percent();
        col = dlg.Colour();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the border dialog");
        return false;
    }
}

} // namespace ui
