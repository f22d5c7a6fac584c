/*
 * Runs the advanced area-selection dialog: three slider-and-edit columns for hue, saturation and
 * value, a vertical smoothing slider, an invert box and a default button, beside a swatch of the
 * chosen colour and a preview. The constructor shrinks the original into two small surfaces. Every
 * control change goes through QueueUpdate, which repaints the swatch at once and runs one Update
 * on the next event-loop turn, filtering the reduced copy into the preview. Hue, saturation and
 * value live in the dialog's doubles, smoothing in the slider and inversion in m_Sel; Selection
 * merges them into the record OK hands back.
 */
#include "AreaSelectionDialog.h"

#include "DialogKit.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "common/DialogFrame.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"
#include "settings/SliderPair.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

namespace {

// The colour of (hue, saturation, value) filling the widget.
class CHsvSwatch : public QWidget {
public:
    // Keeps pointers rather than values, so each repaint shows whatever the dialog's doubles hold
    // at that moment; the dialog owns both the doubles and this child widget.
    CHsvSwatch(const double* pH, const double* pS, const double* pV, QWidget* pParent)
        : QWidget(pParent), m_pH(pH), m_pS(pS), m_pV(pV) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        double r, g, b;
        // Each channel is clamped to 0..1 before scaling to 0..255, so an out-of-range result
        // still gives a valid QColor.
        HsvToRgb(*m_pH, *m_pS, *m_pV, r, g, b);
        QPainter p(this);
        p.fillRect(rect(),
                   QColor(int(255 * std::clamp(r, 0.0, 1.0)), int(255 * std::clamp(g, 0.0, 1.0)),
                          int(255 * std::clamp(b, 0.0, 1.0))));
        p.setPen(palette().color(QPalette::Dark));
        // Shrinking by one pixel keeps the outline's right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const double *m_pH, *m_pS, *m_pV;
};

// A vertical slider over its caption with its edit box above.
QWidget* Column(const char* pszCaption, QSlider*& pSlider, QLineEdit*& pEdit, QWidget* pParent) {
    // Hands back the new slider and edit box through the reference arguments; the caller must wrap
    // them before the next Column call overwrites them.
    auto* pBlock = new QWidget(pParent);
    auto* pBox = new QVBoxLayout(pBlock);
    pBox->setContentsMargins(0, 0, 0, 0);
    pEdit = new QLineEdit(pBlock);
    pEdit->setMaxLength(8);
    pEdit->setFixedWidth(56);
    pSlider = new QSlider(Qt::Vertical, pBlock);
    pSlider->setMinimumHeight(160);
    auto* pLabel = new QLabel(pszCaption, pBlock);
    pBox->addWidget(pEdit, 0, Qt::AlignHCenter);
    // Only the slider has stretch, so extra height goes to it while the edit box and caption keep
    // their size.
    pBox->addWidget(pSlider, 1, Qt::AlignHCenter);
    pBox->addWidget(pLabel, 0, Qt::AlignHCenter);
    return pBlock;
}

} // namespace

CAreaSelectionDialog::CAreaSelectionDialog(const CDADC* pOriginal, int iPreviewDivisor,
                                           const CHsvSelection& sel, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_Sel(sel), m_dHue(sel.Hue()), m_dSat(sel.Sat()),
      m_dVal(sel.Val()) {
    setWindowTitle("Advanced area selection");
    m_pPreview = new CPictureFrame(QSize(240, 180), this);
    m_pSwatch = new CHsvSwatch(&m_dHue, &m_dSat, &m_dVal, this);
    auto* pDefault = new QPushButton("&Default", this);
    pDefault->setAutoDefault(false);
    m_pDefault = pDefault;
    m_pInvert = new QCheckBox("&Invert", this);
    m_pInvert->setChecked(sel.Invert());

    // Each CDblSldrPair is made right after its column, before the next Column call reuses pSlider
    // and pEdit.
    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pSliders = new QHBoxLayout;
    pSliders->addWidget(Column("Hue", pSlider, pEdit, this));
    m_pHue = new CDblSldrPair(pSlider, pEdit, this);
    m_pHue->Init(&m_dHue, 0.0, 359.9, "%5.1f");
    pSliders->addWidget(Column("Sat", pSlider, pEdit, this));
    m_pSat = new CDblSldrPair(pSlider, pEdit, this);
    m_pSat->Init(&m_dSat, 0.0, 1.0, "%5.1f");
    pSliders->addWidget(Column("Val", pSlider, pEdit, this));
    m_pVal = new CDblSldrPair(pSlider, pEdit, this);
    m_pVal->Init(&m_dVal, 0.0, 1.0, "%5.1f");

    // Smoothing: the top of the slider smooths most, the bottom traces edges.
    m_pSmooth = new QSlider(Qt::Vertical, this);
    // Positions -1..8 map through 7 - value to smoothing 8..-1. Inverted appearance puts the
    // minimum at the top, so the top (position -1) is smoothing 8 and the bottom (position 8) is
    // -1, edge tracing; inverted controls keep the keys moving the way the slider looks.
    m_pSmooth->setRange(-1, 8);
    m_pSmooth->setInvertedAppearance(true);
    m_pSmooth->setInvertedControls(true);
    m_pSmooth->setPageStep(1);
    m_pSmooth->setValue(7 - sel.Smooth());
    m_pSmooth->setMinimumHeight(160);
    auto* pMarks = new QVBoxLayout;
    // "Normal" (smoothing 0) lies one step above the bottom.
    pMarks->addWidget(new QLabel("-- Smooth", this));
    pMarks->addStretch(8);
    pMarks->addWidget(new QLabel("-- Normal", this));
    pMarks->addStretch(1);
    pMarks->addWidget(new QLabel("-- Edge", this));
    pSliders->addSpacing(8);
    pSliders->addWidget(m_pSmooth);
    pSliders->addLayout(pMarks);

    auto* pRight = new QVBoxLayout;
    pRight->addWidget(m_pSwatch, 0, Qt::AlignHCenter);
    pRight->addWidget(m_pInvert);
    pRight->addWidget(pDefault);
    pRight->addStretch(1);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pPreview);
    pTop->addLayout(pRight);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop);
    auto* pBottom = new QHBoxLayout;
    pBottom->addLayout(pSliders);
    pBottom->addStretch(1);
    pLayout->addLayout(pBottom);
    pLayout->addWidget(MakeHint("F1 for help on area selection", this));
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Advanced area selection");

    connect(m_pHue, &CDblSldrPair::Changed, this, &CAreaSelectionDialog::QueueUpdate);
    connect(m_pSat, &CDblSldrPair::Changed, this, &CAreaSelectionDialog::QueueUpdate);
    connect(m_pVal, &CDblSldrPair::Changed, this, &CAreaSelectionDialog::QueueUpdate);
    connect(m_pSmooth, &QSlider::valueChanged, this, &CAreaSelectionDialog::QueueUpdate);
    // Inversion is written into m_Sel as it changes; the other settings are read from their
    // controls in Selection.
    connect(m_pInvert, &QCheckBox::toggled, this, [this](bool b) {
        m_Sel.SetInvert(b);
        QueueUpdate();
    });
    connect(pDefault, &QPushButton::clicked, this, &CAreaSelectionDialog::SetDefaults);

    // If the surfaces cannot be made, the dialog still opens with an empty preview, and Update
    // later only repaints the swatch.
    if (MakePreviewSurfaces(pOriginal, iPreviewDivisor)) Update();
}

CAreaSelectionDialog::~CAreaSelectionDialog() = default;

// Accepts divisors 1..64 and keeps each side at least 2 pixels: a 1000x750 original with divisor 4
// gives 250x187, and a 100x50 one with divisor 64 gives 2x2. Both surfaces start as the same
// shrunken copy; on any failure both are released so Update sees no preview.
bool CAreaSelectionDialog::MakePreviewSurfaces(const CDADC* pOriginal, int d) {
    if (d <= 0 || d > 64) {
        Message("Bad divisor : %d", d);
        return false;
    }
    if (!pOriginal || !pOriginal->IsValid()) {
        Message("Bad pOrgDC handle");
        return false;
    }
    const SIZE szOrg = pOriginal->Size();
    const SIZE szNew{std::max(2, szOrg.cx / d), std::max(2, szOrg.cy / d)};
    m_pReduced = std::make_unique<CDADC>(szNew);
    m_pFiltered = std::make_unique<CDADC>(szNew);
    if (!m_pReduced->IsValid() || !m_pFiltered->IsValid()) {
        Message("Could not OrgDC stretch blit for thumbnail\nNewSize = %d %d\nOrgSize = %d %d",
                int(szNew.cx), int(szNew.cy), int(szOrg.cx), int(szOrg.cy));
        m_pReduced.reset(), m_pFiltered.reset();
        return false;
    }
    for (CDADC* p : {m_pReduced.get(), m_pFiltered.get()}) {
        // COLORONCOLOR deletes the dropped rows and columns instead of blending them.
        p->GetDC()->SetStretchBltMode(gdi::COLORONCOLOR);
        p->GetDC()->StretchBlt(0, 0, szNew.cx, szNew.cy, pOriginal->GetDC(), 0, 0, szOrg.cx,
                               szOrg.cy, gdi::SRCCOPY);
    }
    return true;
}

// Inverse of the slider mapping: position -1 gives 8, position 7 gives 0 (Normal), position 8
// gives -1.
int CAreaSelectionDialog::Smoothing() const {
    return 7 - m_pSmooth->value();
}

// Starts from m_Sel so inversion and any other fields it holds carry over, then overlays the
// control values.
CHsvSelection CAreaSelectionDialog::Selection() const {
    CHsvSelection sel = m_Sel;
    sel.SetHsv(m_dHue, m_dSat, m_dVal);
    sel.SetSmooth(Smoothing());
    return sel;
}

// Several changes in one turn, such as SetDefaults moving every control, queue a single Update.
// m_bQueued is cleared before Update runs, so a change made during it queues another.
void CAreaSelectionDialog::QueueUpdate() {
    m_pSwatch->update();
    if (m_bQueued) return;
    m_bQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bQueued = false;
        Update();
    });
}

void CAreaSelectionDialog::Update() {
    m_pSwatch->update();
    if (!m_pReduced) return;
    // The preview is a fraction of the image's size, and so is its smoothing.
    CHsvSelection sel = Selection();
    const int iSmooth = Smoothing();
    // Halved for the reduced preview, with -1 kept as is: 8 becomes 4, 5 becomes 2, 1 becomes 0.
    sel.SetSmooth(iSmooth == -1 ? -1 : iSmooth / 2);
    if (!ApplyHsvFilter(m_pFiltered.get(), m_pReduced.get(), sel)) {
        // A filter failure is reported once per dialog; later failures leave the last preview in
        // place silently.
        if (!m_bReported) Message("ERROR UT::AHRF, oops!");
        m_bReported = true;
        return;
    }
    m_pPreview->SetImage(ImageFromDadc(*m_pFiltered));
}

void CAreaSelectionDialog::SetDefaults() {
    // Smoothing and inversion are read back from the reset record; hue, saturation and value are
    // set to fixed values.
    m_Sel.SetDefault();
    m_pHue->SetVal(0.0);
    m_pSat->SetVal(0.5);
    m_pVal->SetVal(1.0);
    m_pSmooth->setValue(7 - m_Sel.Smooth());
    m_pInvert->setChecked(m_Sel.Invert());
    // Setting the controls may already queue an update; this call makes sure one runs even when
    // nothing changed.
    QueueUpdate();
}

bool RunAreaSelectionDialog(QWidget* pParent, const CDADC& original, int iPreviewDivisor,
                            CHsvSelection& sel) {
    // Only an accepted dialog writes back sel; running out of memory while building it is reported
    // and counts as a cancel.
    try {
        CAreaSelectionDialog dlg(&original, iPreviewDivisor, sel, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        sel = dlg.Selection();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the area selection");
        return false;
    }
}

} // namespace ui
