/*
 * Edits a copy of a CMultipleImagesRequest: a slider-and-edit pair sets the image count and three
 * radio buttons the mode, which F7, F8 and F11 also choose while the dialog has the keyboard.
 * RunMultipleImagesDialog copies only the count and the mode back into the caller's request, and
 * only when OK is pressed.
 */
#include "MultipleImagesDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "settings/SliderPair.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

CMultipleImagesDialog::CMultipleImagesDialog(const CMultipleImagesRequest& req, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_Req(req) {
    setWindowTitle("Multiple Image Settings (F12)");
    auto* pCountGroup = new QGroupBox("Number of Images", this);
    auto* pRow = new QHBoxLayout(pCountGroup);
    auto* pSlider = new QSlider(Qt::Horizontal, pCountGroup);
    auto* pEdit = new QLineEdit(pCountGroup);
    pEdit->setFixedWidth(60);
    pRow->addWidget(pSlider, 1);
    pRow->addWidget(pEdit);
    m_pCount = new CIntSldrPair(pSlider, pEdit, this);
    // The count range is at least 2..3: e.g. iMin 0 and iMax 1 give 2..3, while iMin 5 and iMax
    // 50000 give 5..32000.
    const int iMin = std::max(2, m_Req.iMin);
    const int iMax = std::clamp(m_Req.iMax, iMin + 1, 32000);
    // The pair reads and writes m_Req.iCount through these lambdas, so the dialog's copy always
    // holds the value on show.
    m_pCount->Init([this] { return m_Req.iCount; },
                   [this](long long ll) { m_Req.iCount = int(ll); }, iMin, iMax);

    auto* pModes = new QGroupBox(this);
    auto* pModeBox = new QVBoxLayout(pModes);
    // An empty label in the request falls back to the default F8 text.
    const QString szVariations = m_Req.szVariationsLabel.empty()
                                     ? QString("F8, variations on the current theme")
                                     : QString::fromStdString(m_Req.szVariationsLabel);
    m_apModes[0] = new QRadioButton("F7, totally random", pModes);
    m_apModes[1] = new QRadioButton(szVariations, pModes);
    m_apModes[2] = new QRadioButton("F11, random vignettes", pModes);
    for (int i = 0; i < 3; ++i) {
        pModeBox->addWidget(m_apModes[i]);
        // Each slot stores its button's index as the mode, so the button order must match mode
        // numbers 0, 1 and 2.
        connect(m_apModes[i], &QRadioButton::clicked, this, [this, i] { m_Req.iMode = i; });
    }
    // An out-of-range mode becomes 0 here, before it is used as an index into m_apModes.
    if (m_Req.iMode < 0 || m_Req.iMode > 2) m_Req.iMode = 0;
    m_apModes[m_Req.iMode]->setChecked(true);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pCountGroup);
    pLayout->addWidget(pModes);
    pLayout->addWidget(MakeHint("F1 for help on multiple images", this));
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Multiple Image Settings");
    KeepDialogSize(*this);
}

// setChecked does not emit clicked, so the mode is stored here as well as shown.
void CMultipleImagesDialog::SelectMode(int iMode) {
    m_Req.iMode = iMode;
    m_apModes[iMode]->setChecked(true);
}

void CMultipleImagesDialog::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
    case Qt::Key_F7:
        SelectMode(0);
        return;
    case Qt::Key_F8:
        SelectMode(1);
        return;
    case Qt::Key_F11:
        SelectMode(2);
        return;
    // Other keys, such as Esc and Enter, keep the dialog's usual handling.
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

CMultipleImagesRequest CMultipleImagesDialog::Answer() const {
    return m_Req;
}

bool RunMultipleImagesDialog(QWidget* pParent, CMultipleImagesRequest& req) {
    try {
        CMultipleImagesDialog dlg(req, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        const CMultipleImagesRequest answer = dlg.Answer();
        // The request's other fields keep the caller's values.
        req.iCount = answer.iCount;
        req.iMode = answer.iMode;
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the multiple images dialog");
        return false;
    }
}

} // namespace ui
