/*
 * Edits a copy of a CBkg: five geometry buttons, two colour buttons with a swap, a
 * ripple-frequency pair and, in new-image mode, width and height pairs. Each change writes into
 * the copy, then Redraw paints it into an off-screen CDADC and shows that in the preview frame,
 * and Enable greys what a solid colour does not use. RunNewGradientDialog opens it in new-image
 * mode and hands back the background and the size on OK.
 */
#include "NewGradientDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "imaging/DADC.h"
#include "settings/SliderPair.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

namespace {

// Width and height stay within MIN_SIDE..MAX_SIDE, both on entry and through the size sliders.
constexpr int MIN_SIDE = 20;
constexpr int MAX_SIDE = 8500;
const QSize PREVIEW_SIZE(200, 150);

} // namespace

CBkgDesignerDialog::CBkgDesignerDialog(const CBkg& bkg, int iWidth, int iHeight, EMode eMode,
                                       QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_Bkg(bkg),
      m_iWidth(std::clamp(iWidth, MIN_SIDE, MAX_SIDE)),
      m_iHeight(std::clamp(iHeight, MIN_SIDE, MAX_SIDE)), m_eMode(eMode),
      m_dRipple(std::clamp(bkg.m_RippleFreq, 0.0, 50.0)) {
    setWindowTitle(eMode == NEW_IMAGE ? "New Gradient Image Parameters" : "Background designer");

    auto* pGeomGroup = new QGroupBox(this);
    auto* pGeomBox = new QVBoxLayout(pGeomGroup);
    static const char* const apszGeom[5] = {"Single solid color", "Left-right shading",
                                            "Top-bottom shading", "Circular shading",
                                            "Elliptical shading"};
    for (int i = 0; i < 5; ++i) {
        m_apGeom[i] = new QRadioButton(apszGeom[i], pGeomGroup);
        pGeomBox->addWidget(m_apGeom[i]);
        // A click stores the geometry index, then re-enables controls and redraws, so the preview
        // follows the button at once.
        connect(m_apGeom[i], &QRadioButton::clicked, this, [this, i] {
            m_Bkg.m_iGeom = i;
            Enable();
            Redraw();
        });
    }
    // A geometry outside 0..4 leaves all five buttons unchecked; setChecked does not emit clicked,
    // so no redraw runs before the preview frame exists.
    if (m_Bkg.m_iGeom >= 0 && m_Bkg.m_iGeom < 5) m_apGeom[m_Bkg.m_iGeom]->setChecked(true);

    // The buttons get pointers to the colours inside m_Bkg, so they edit the dialog's copy
    // directly.
    m_pCol1 = new CColourButton("Color &1", &m_Bkg.m_col1, this);
    m_pCol2 = new CColourButton("Color &2", &m_Bkg.m_col2, this);
    auto* pSwap = new QPushButton("&Swap Colors", this);
    pSwap->setAutoDefault(false);
    m_pSwap = pSwap;
    connect(m_pCol1, &CColourButton::Changed, this, &CBkgDesignerDialog::Redraw);
    connect(m_pCol2, &CColourButton::Changed, this, &CBkgDesignerDialog::Redraw);
    connect(pSwap, &QPushButton::clicked, this, [this] {
        // The colours change in m_Bkg without the buttons knowing, so each is told to Refresh
        // before the preview is redrawn.
        std::swap(m_Bkg.m_col1, m_Bkg.m_col2);
        m_pCol1->Refresh();
        m_pCol2->Refresh();
        Redraw();
    });

    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pRipple = new QGroupBox("Ripple Frequency", this);
    auto* pRippleRow = new QHBoxLayout(pRipple);
    pSlider = new QSlider(Qt::Horizontal, pRipple);
    pEdit = new QLineEdit(pRipple);
    pEdit->setMaxLength(100);
    pEdit->setFixedWidth(70);
    pRippleRow->addWidget(pSlider, 1);
    pRippleRow->addWidget(pEdit);
    m_pRippleGroup = pRipple;
    m_pRipple = new CDblSldrPair(pSlider, pEdit, this);
    // The pair edits m_dRipple; the slot then passes it to m_Bkg through SetRippleFreq, so the
    // background changes only on a Changed signal.
    m_pRipple->Init(&m_dRipple, 0.0, 50.0);
    connect(m_pRipple, &CDblSldrPair::Changed, this, [this] {
        m_Bkg.SetRippleFreq(m_dRipple);
        Redraw();
    });

    m_pSizeBlock = new QWidget(this);
    auto* pSizeGrid = new QGridLayout(m_pSizeBlock);
    pSizeGrid->setContentsMargins(0, 0, 0, 0);
    // Each pair reads and writes the int that piValue points to, m_iWidth or m_iHeight, and its
    // Changed redraws the preview.
    auto addSize = [&](int iRow, const char* pszCaption, int* piValue) {
        auto* pS = new QSlider(Qt::Horizontal, m_pSizeBlock);
        auto* pE = new QLineEdit(m_pSizeBlock);
        pE->setMaxLength(100);
        pE->setFixedWidth(70);
        pSizeGrid->addWidget(new QLabel(pszCaption, m_pSizeBlock), iRow, 0);
        pSizeGrid->addWidget(pS, iRow, 1);
        pSizeGrid->addWidget(pE, iRow, 2);
        auto* pPair = new CIntSldrPair(pS, pE, this);
        pPair->Init([piValue] { return *piValue; }, [piValue](long long ll) { *piValue = int(ll); },
                    MIN_SIDE, MAX_SIDE);
        connect(pPair, &CIntSldrPair::Changed, this, &CBkgDesignerDialog::Redraw);
        return pPair;
    };
    m_pWidth = addSize(0, "Width", &m_iWidth);
    m_pHeight = addSize(1, "Height", &m_iHeight);

    m_pText = new QLabel("Choose colors and gradients for shading a background", this);
    m_pText->setWordWrap(true);
    m_pPreview = new CPictureFrame(PREVIEW_SIZE, this);

    auto* pColours = new QVBoxLayout;
    pColours->addWidget(m_pCol1);
    pColours->addWidget(m_pCol2);
    pColours->addWidget(pSwap, 0, Qt::AlignLeft);
    pColours->addStretch(1);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pGeomGroup);
    pTop->addLayout(pColours);
    auto* pMiddle = new QHBoxLayout;
    pMiddle->addWidget(m_pPreview);
    auto* pMiddleRight = new QVBoxLayout;
    pMiddleRight->addWidget(pRipple);
    pMiddleRight->addWidget(m_pText);
    pMiddleRight->addStretch(1);
    pMiddle->addLayout(pMiddleRight, 1);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    pLayout->addLayout(pMiddle);
    pLayout->addWidget(m_pSizeBlock);
    pLayout->addWidget(MakeHint("F1 for help on backgrounds", this));
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Background designer");

    // Called last, once every widget exists, as both touch the colour, ripple, size and preview
    // widgets.
    Enable();
    Redraw();
}

void CBkgDesignerDialog::Enable() {
    // Geometry 0 is a single solid colour, so the second colour, the swap and the ripple are
    // greyed.
    const bool bGradient = m_Bkg.m_iGeom != 0;
    m_pCol2->setEnabled(bGradient);
    m_pSwap->setEnabled(bGradient);
    m_pRippleGroup->setEnabled(bGradient);
    m_pSizeBlock->setVisible(m_eMode == NEW_IMAGE);
    m_pText->setVisible(m_eMode != NEW_IMAGE);
}

void CBkgDesignerDialog::Redraw() {
    // The picture has the new image's shape in new-image mode.
    const QSize szShape = m_eMode == NEW_IMAGE ? QSize(m_iWidth, m_iHeight) : PREVIEW_SIZE;
    const QRect rc = FittedRect(szShape, QRect(QPoint(0, 0), PREVIEW_SIZE));
    // An empty fitted rectangle or a surface that could not be made leaves the previous picture in
    // place.
    if (rc.isEmpty()) return;
    CDADC surface(SIZE{rc.width(), rc.height()});
    if (!surface.IsValid()) return;
    m_Bkg.DrawIntoSurface(surface);
    m_pPreview->SetImage(ImageFromDadc(surface));
}

bool RunNewGradientDialog(QWidget* pParent, CBkg& bkg, int& iWidth, int& iHeight) {
    try {
        CBkgDesignerDialog dlg(bkg, iWidth, iHeight, CBkgDesignerDialog::NEW_IMAGE, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        // Width and height come back clamped to MIN_SIDE..MAX_SIDE even when the user left them
        // alone.
        bkg = dlg.Bkg();
        iWidth = dlg.NewWidth();
        iHeight = dlg.NewHeight();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the background designer");
        return false;
    }
}

} // namespace ui
