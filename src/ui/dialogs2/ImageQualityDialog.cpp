/*
 * Offers a choice of anti-alias level for an image of a given size: two exclusive buttons stand
 * for levels 1 and 2, and a level 4 passed in stays, with neither button checked, until one is
 * clicked. Confirming level 4 on a large image first asks whether to go on, and
 * RunImageQualityDialog writes the level back only on OK.
 */
#include "ImageQualityDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <new>

namespace ui {

CImageQualityDialog::CImageQualityDialog(int iWidth, int iHeight, int iAALevel, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_iWidth(iWidth), m_iHeight(iHeight),
      m_iLevel(iAALevel) {
    setWindowTitle("Image Quality (Anti Alias)");
    auto* pGroup = new QGroupBox("Quality", this);
    auto* pBox = new QVBoxLayout(pGroup);
    m_pNormal = new QRadioButton("&Normal (Uses less memory)", pGroup);
    m_pHigh = new QRadioButton("&High (uses more memory)", pGroup);
    pBox->addWidget(m_pNormal);
    pBox->addWidget(m_pHigh);
    auto* pText = new QLabel(
        "Smaller images (less than 900 pixels wide) benefit most from High image quality", this);
    pText->setWordWrap(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);
    pLayout->addWidget(pText);
    pLayout->addWidget(MakeHint("F1 for help on image quality", this));
    pLayout->addWidget(MakeOkCancel(*this, "&OK", "&Cancel"));
    InstallHelpKey(*this, "Image Quality");
    FitTitle(*this);

    // Any level other than 1, 2 or 4 is reported and treated as 1, so Normal ends up checked.
    if (m_iLevel != 1 && m_iLevel != 2 && m_iLevel != 4) {
        Message("DDE:Bad AA level=%d", m_iLevel);
        m_iLevel = 1;
    }
    // Level 4 checks neither button; they stay exclusive once one is clicked.
    m_pNormal->setAutoExclusive(false), m_pHigh->setAutoExclusive(false);
    m_pNormal->setChecked(m_iLevel == 1);
    m_pHigh->setChecked(m_iLevel == 2);
    m_pNormal->setAutoExclusive(true), m_pHigh->setAutoExclusive(true);
    // Only clicks change the level; setChecked above does not emit clicked, so the starting level,
    // 4 included, holds until the user picks.
    connect(m_pNormal, &QRadioButton::clicked, this, [this] { m_iLevel = 1; });
    connect(m_pHigh, &QRadioButton::clicked, this, [this] { m_iLevel = 2; });
    KeepDialogSize(*this);
}

void CImageQualityDialog::accept() {
    // Widened before multiplying so that two large sides cannot overflow int.
    const long long llPixels = (long long)m_iWidth * m_iHeight;
    // Only level 4 is checked; e.g. 1000 x 1000 = 1,000,000 pixels is over the limit and the
    // message shows 1,000,000 * 48 / 1048576 = 45 MBytes. Any answer but Yes returns without
    // closing, so the dialog stays open.
    if (m_iLevel == 4 && llPixels > 786431 &&
        Question("This image is large and at High image quality\nwill occupy %d MBytes of "
                 "memory.\n\nUsually, at large image sizes like this, Normal or\nMedium image "
                 "quality settings are acceptable.\n\nClick:\n      Yes to continue anyway,\n "
                 "     No to return to the image quality dialog.",
                 int(llPixels * 48 / 1048576)) != IDYES)
        return;
    QDialog::accept();
}

bool RunImageQualityDialog(QWidget* pParent, int iWidth, int iHeight, int& iAALevel) {
    try {
        CImageQualityDialog dlg(iWidth, iHeight, iAALevel, pParent);
        // Cancel leaves iAALevel as it was.
        if (dlg.exec() != QDialog::Accepted) return false;
        iAALevel = dlg.Level();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the image quality dialog");
        return false;
    }
}

} // namespace ui
