/*
 * Runs a chain of modal wizard steps over an image, each a CWizStepDlg that ends with a Back, Next
 * or Cancel code; the dialog for a step is chosen by the type of its operation: brightness and
 * contrast, rotation or crop. RunOpenImageWizard drives them in a loop, keeping each step's input
 * and output in a four-slot array and each step's edited settings in a CGrafWizOpList, so a step
 * reopened after Back starts from what was chosen before. Previews work on reduced copies; an
 * operation is applied to the full input only on Next, and the output of the third step is
 * returned.
 */
#include "OpenImageWizard.h"

#include "DialogKit.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "imaging/DADC.h"
#include "settings/RowsForm.h"
#include "settings/SliderPair.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>

namespace ui {

namespace {

// Both picture frames of each step use this size, and ShownCopy shrinks images to fit it.
const QSize FRAME_SIZE(280, 210);
const char* const CROP_EXPLANATION =
    "Drag over the left hand image to see the selection in the right hand image.";

// The wait cursor for as long as the scope runs.
struct CWaitCursor {
    // Override cursors stack, so each construction is matched by one restore in the destructor,
    // even on an early return or an exception.
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A copy no larger than the frames, for showing.
std::unique_ptr<CDADC> ShownCopy(const CDADC& input) {
    // Never enlarges; e.g. a 1120 x 420 image gives min(1, 0.25, 0.5) = 0.25. std::max(1, ...)
    // keeps a zero side from dividing by zero. The result may be null when the copy cannot be
    // made, and callers check it.
    const double dScale = std::min({1.0, double(FRAME_SIZE.width()) / std::max(1, input.Width()),
                                    double(FRAME_SIZE.height()) / std::max(1, input.Height())});
    return CreateScaledDADC(dScale, &input);
}

// A picture frame that hands the left mouse button to its dialog.
class CMouseFrame : public CPictureFrame {
public:
    using PFNPoint = std::function<void(QPoint)>;
    CMouseFrame(QWidget* pParent, PFNPoint pfnDown, PFNPoint pfnMove, PFNPoint pfnUp)
        : CPictureFrame(FRAME_SIZE, pParent), m_pfnDown(std::move(pfnDown)),
          m_pfnMove(std::move(pfnMove)), m_pfnUp(std::move(pfnUp)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Press and release are passed on only for the left button, moves whatever is held, and
        // any callback may be empty.
        if (e->button() == Qt::LeftButton && m_pfnDown) m_pfnDown(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_pfnMove) m_pfnMove(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_pfnUp) m_pfnUp(e->position().toPoint());
    }

private:
    PFNPoint m_pfnDown, m_pfnMove, m_pfnUp;
};

QLabel* Caption(const char* psz, QWidget* pParent) {
    auto* p = new QLabel(psz, pParent);
    p->setAlignment(Qt::AlignCenter);
    return p;
}

// The two pictures side by side with their captions.
QGridLayout* PicturePair(QWidget* pLeft, const char* pszLeft, QWidget* pRight, const char* pszRight,
                         QWidget* pParent) {
    // Pictures on row 0 with their captions under them on row 1; the grid has no parent until the
    // caller adds it to a layout.
    auto* pGrid = new QGridLayout;
    pGrid->addWidget(pLeft, 0, 0);
    pGrid->addWidget(pRight, 0, 1);
    pGrid->addWidget(Caption(pszLeft, pParent), 1, 0);
    pGrid->addWidget(Caption(pszRight, pParent), 1, 1);
    return pGrid;
}

// A slider with its edit box and caption, in one row.
QHBoxLayout* SliderRow(const char* pszCaption, QSlider*& pSlider, QLineEdit*& pEdit, int iMaxChars,
                       QWidget* pParent) {
    // The new slider and edit are handed back through the references so the caller can bind them
    // to a slider pair; iMaxChars limits the edit box.
    auto* pRow = new QHBoxLayout;
    auto* pLabel = new QLabel(pszCaption, pParent);
    pLabel->setMinimumWidth(80);
    pSlider = new QSlider(Qt::Horizontal, pParent);
    pEdit = new QLineEdit(pParent);
    pEdit->setMaxLength(iMaxChars);
    pEdit->setFixedWidth(70);
    pRow->addWidget(pLabel);
    pRow->addWidget(pSlider, 1);
    pRow->addWidget(pEdit);
    return pRow;
}

} // namespace

// ---------------------------------------------------------------------------

CWizStepDlg::CWizStepDlg(const char* pszTitle, const char* pszBack, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()) {
    // Builds only the button row; each step adds its own widgets and places the row with
    // Buttons().
    setWindowTitle(pszTitle);
    m_pButtons = new QWidget(this);
    auto* pRow = new QHBoxLayout(m_pButtons);
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pCancel = new QPushButton("Cancel", m_pButtons);
    m_pBack = new QPushButton(pszBack, m_pButtons);
    m_pNext = new QPushButton("Next >", m_pButtons);
    pCancel->setAutoDefault(false);
    m_pBack->setAutoDefault(false);
    // Next is the default button, so Enter moves forward; Cancel and Back are kept from taking
    // Enter.
    m_pNext->setDefault(true);
    pRow->addStretch(1);
    pRow->addWidget(pCancel);
    pRow->addSpacing(16);
    pRow->addWidget(m_pBack);
    pRow->addWidget(m_pNext);
    connect(pCancel, &QPushButton::clicked, this, &CWizStepDlg::reject);
    // Back and Next call the step's own OnBack and OnNext, which close the dialog through End.
    connect(m_pBack, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
}

void CWizStepDlg::End(int iResult) {
    // The code is stored before accepting, since exec returns Accepted for both Back and Next; the
    // runner reads the code instead.
    m_iResult = iResult;
    QDialog::accept();
}

void CWizStepDlg::reject() {
    // The Cancel button, Esc and closing the window all arrive here, so each of them counts as
    // Cancel.
    m_iResult = ekCancelCmd;
    QDialog::reject();
}

// ---------------------------------------------------------------------------

CClarifyDlg::CClarifyDlg(const CDADC& input, const CGrafWizOpClarify& op, QWidget* pParent)
    : CWizStepDlg("Brightness and Contrast", "< Back", pParent), m_Input(input), m_Op(op) {
    // The sliders preview on this reduced copy; the full input is processed only in OnNext.
    m_pShown = ShownCopy(input);
    auto* pBefore = new CPictureFrame(FRAME_SIZE, this);
    m_pAfter = new CPictureFrame(FRAME_SIZE, this);
    if (m_pShown) pBefore->SetImage(ImageFromDadc(*m_pShown));

    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(
        new QLabel("Change the brightness and contrast of the image using the sliders", this));
    pLayout->addLayout(PicturePair(pBefore, "Before", m_pAfter, "After", this));
    pLayout->addLayout(SliderRow("Brightness", pSlider, pEdit, 100, this));
    m_pBright = new CDblSldrPair(pSlider, pEdit, this);
    // Brightness runs 0.25..5 and contrast 0..5, each pair editing a field of the dialog's copy of
    // the operation.
    m_pBright->Init(&m_Op.m_dBrightness, 0.25, 5.0);
    pLayout->addLayout(SliderRow("Contrast", pSlider, pEdit, 100, this));
    m_pContrast = new CDblSldrPair(pSlider, pEdit, this);
    m_pContrast->Init(&m_Op.m_dContrast, 0.0, 5.0);
    pLayout->addWidget(Buttons());
    BackButton()->setEnabled(false); // the first step

    // Changes within one turn of the event loop make one new picture.
    auto queue = [this] {
        // A pending update absorbs further changes; the zero-delay timer runs after the current
        // events, so a slider and its edit changing in one turn redraw once.
        if (m_bUpdateQueued) return;
        m_bUpdateQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_bUpdateQueued = false;
            Update();
        });
    };
    connect(m_pBright, &CDblSldrPair::Changed, this, queue);
    connect(m_pContrast, &CDblSldrPair::Changed, this, queue);
    // Draws the After picture for the starting settings.
    Update();
}

void CClarifyDlg::Update() {
    // Without a reduced copy there is nothing to preview; an Apply that fails clears the After
    // picture.
    if (!m_pShown) return;
    std::unique_ptr<CDADC> p = m_Op.Apply(*m_pShown);
    m_pAfter->SetImage(p ? ImageFromDadc(*p) : QImage());
}

void CClarifyDlg::OnNext() {
    {
        // The wait cursor lasts only while the full-size image is processed, not during the
        // message.
        CWaitCursor wait;
        m_pNewImage = m_Op.Apply(m_Input);
    }
    if (!m_pNewImage) Message("Not enough memory to change the brightness of the image");
    // Ends with Next even without an image; the runner then logs it and reopens this step.
    End(ekNextCmd);
}

// ---------------------------------------------------------------------------

CRotDlg::CRotDlg(const CDADC& small, const CGrafWizOpRotate& op, QWidget* pParent)
    : CWizStepDlg("Rotate the image", "< Back", pParent), m_Small(small), m_Op(op) {
    // small is already reduced by the runner, so it is shown as it is and each change is applied
    // to it.
    auto* pBefore = new CPictureFrame(FRAME_SIZE, this);
    pBefore->SetImage(ImageFromDadc(small));
    m_pAfter = new CPictureFrame(FRAME_SIZE, this);

    auto* pText = new QLabel("Click on one of the buttons  from the list or use the slider or "
                             "type the angle to rotate the image. Angle is relative to original "
                             "image",
                             this);
    pText->setWordWrap(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pText);
    pLayout->addLayout(PicturePair(pBefore, "Before", m_pAfter, "After", this));

    auto* pButtons = new QHBoxLayout;
    static const char* const apszTexts[4] = {"0 degrees", "+90 degrees", "+180 degrees",
                                             "-90 degrees"};
    static const double adAngles[4] = {0.0, 90.0, 180.0, -90.0};
    for (int i = 0; i < 4; ++i) {
        m_apButtons[i] = new QPushButton(apszTexts[i], this);
        m_apButtons[i]->setAutoDefault(false);
        pButtons->addWidget(m_apButtons[i]);
        const double d = adAngles[i];
        // The button sets the pair's value, and the preview follows through the pair's Changed
        // signal.
        connect(m_apButtons[i], &QPushButton::clicked, this, [this, d] { m_pAngle->SetVal(d); });
    }
    pLayout->addLayout(pButtons);

    QSlider* pSlider;
    QLineEdit* pEdit;
    QHBoxLayout* pRow = SliderRow("Angle", pSlider, pEdit, 10, this);
    m_pBkgButton = new QPushButton("Background Color...", this);
    m_pBkgButton->setAutoDefault(false);
    pRow->addWidget(m_pBkgButton);
    pLayout->addLayout(pRow);
    m_pAngle = new CDblSldrPair(pSlider, pEdit, this);
    // The angle is kept within -180..180 degrees; its edit box takes at most 10 characters.
    m_pAngle->Init(&m_Op.m_dAngle, -180.0, 180.0);
    pLayout->addWidget(Buttons());

    connect(m_pAngle, &CDblSldrPair::Changed, this, &CRotDlg::Changed);
    connect(m_pBkgButton, &QPushButton::clicked, this, [this] {
        // The preview is redrawn only when a colour was chosen.
        if (settings::ChooseColour(this, m_Op.m_colBackground)) Changed();
    });
    Changed();
}

void CRotDlg::Enable() {
    // Only turns off the right angles uncover corners.
    const double a = m_Op.m_dAngle;
    // Exact comparisons: e.g. 90 greys the background button, while 45 or 90.5 enables it.
    const bool bRight =
        a == 0.0 || a == 90.0 || a == -90.0 || a == 180.0 || a == -180.0 || a == 270.0;
    m_pBkgButton->setEnabled(!bRight);
}

void CRotDlg::Changed() {
    Enable();
    // Each change re-renders the whole reduced copy; a null result clears the After picture.
    std::unique_ptr<CDADC> p = m_Op.Apply(m_Small);
    m_pAfter->SetImage(p ? ImageFromDadc(*p) : QImage());
}

// ---------------------------------------------------------------------------

CCropDlg::CCropDlg(const CDADC& input, const CGrafWizOpCrop& op, QWidget* pParent)
    : CWizStepDlg("Crop (select all or part of the image)", "< Back", pParent), m_Input(input),
      m_Op(op) {
    // The right frame shows this full-size image and narrows it with SetSourceRect to the
    // selection, while the left frame shows the reduced copy.
    m_Full = ImageFromDadc(input);
    m_pBefore = new CMouseFrame(
        this, [this](QPoint pt) { OnLButtonDown(pt); }, [this](QPoint pt) { OnMouseMove(pt); },
        [this](QPoint pt) { OnLButtonUp(pt); });
    m_pBefore->setCursor(Qt::CrossCursor);
    if (std::unique_ptr<CDADC> pShown = ShownCopy(input))
        m_pBefore->SetImage(ImageFromDadc(*pShown));
    m_pAfter = new CMouseFrame(
        this, [this](QPoint) { OnPressRight(); }, nullptr, nullptr);
    // A child of the left frame, so its geometry uses the same coordinates as the mouse points the
    // frame hands over.
    m_pBand = new QRubberBand(QRubberBand::Rectangle, m_pBefore);
    m_pBand->hide();

    auto* pAll = new QPushButton("Select all of the Image", this);
    pAll->setAutoDefault(false);
    connect(pAll, &QPushButton::clicked, this, &CCropDlg::SelectAll);
    m_pText = new QLabel(CROP_EXPLANATION, this);
    m_pText->setWordWrap(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pAll);
    pTop->addWidget(m_pText, 1);
    pLayout->addLayout(pTop);
    pLayout->addLayout(PicturePair(m_pBefore, "Drag to select in the above image", m_pAfter,
                                   "See selection here", this));
    pLayout->addWidget(Buttons());

    // A crop already enabled in the settings counts as a selection even before any drag.
    m_bSelectionMade = m_Op.m_bEnabled;
    const RECT& r = m_Op.m_rc;
    // A saved rectangle is used only if it lies inside this image, with right and bottom strictly
    // below its size, and has width and height.
    const bool bInRange = r.left >= 0 && r.top >= 0 && r.right < input.Width() &&
                          r.bottom < input.Height() && r.right > r.left && r.bottom > r.top;
    // Shows the whole image first, then narrows it to the saved rectangle when there is one.
    ShowPreview(true);
    if (m_Op.m_bEnabled && bInRange)
        m_pAfter->SetSourceRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

QString CCropDlg::Explanation() const {
    return m_pText->text();
}

void CCropDlg::ShowPreview(bool bShow) {
    m_bPreview = bShow;
    // Shown: the full image with no source rectangle, so all of it, and no captions. Hidden: a
    // blank frame, with a prompt only while a drag is in progress.
    if (bShow) {
        m_pAfter->SetImage(m_Full);
        m_pAfter->SetSourceRect({});
        m_pAfter->SetTexts({}, {});
    } else {
        m_pAfter->SetImage({});
        if (m_bDragging)
            m_pAfter->SetTexts("  Drag the mouse to", "  see selected image");
        else
            m_pAfter->SetTexts({}, {});
    }
}

bool CCropDlg::Accept(QPoint& pt) const {
    const QRect rcDrawn = m_pBefore->PictureRect();
    if (rcDrawn.isEmpty()) return false;
    // Points up to a tenth of the drawn width outside the picture are taken and moved onto its
    // edge; e.g. a picture 200 wide at x 40 has a margin of 20, so x 25 (offset -15) becomes 40
    // and x 15 (offset -25) is refused.
    const int iMargin = rcDrawn.width() / 10;
    const int x = pt.x() - rcDrawn.left(), y = pt.y() - rcDrawn.top();
    if (x < -iMargin || y < -iMargin || x > rcDrawn.width() + iMargin ||
        y > rcDrawn.height() + iMargin)
        return false;
    pt = QPoint(rcDrawn.left() + std::clamp(x, 0, rcDrawn.width()),
                rcDrawn.top() + std::clamp(y, 0, rcDrawn.height()));
    return true;
}

bool CCropDlg::TooSmall(QPoint a, QPoint b) {
    // A selection 9 frame pixels or less across in either direction is too small to preview.
    return std::abs(a.x() - b.x()) <= 9 || std::abs(a.y() - b.y()) <= 9;
}

RECT CCropDlg::MapToImage(const QRect& rc) const {
    const QRect rcDrawn = m_pBefore->PictureRect();
    // long long keeps the products from overflowing. E.g. a 1120 x 420 image drawn 280 x 105 at
    // (0, 0): a band from x 70, 140 wide, maps to left 70 * 1120 / 280 = 280 and right 280 + 140 *
    // 1120 / 280 = 840.
    const long long W = m_Input.Width(), H = m_Input.Height();
    // A picture drawn with no width or height divides by 1 instead of 0.
    const long long dw = std::max(1, rcDrawn.width()), dh = std::max(1, rcDrawn.height());
    long long l = (rc.left() - rcDrawn.left()) * W / dw;
    long long t = (rc.top() - rcDrawn.top()) * H / dh;
    long long r = l + rc.width() * W / dw;
    long long b = t + rc.height() * H / dh;
    // Inside the image; a selection reaching the far edge keeps its last pixel
    // out, as every crop of the image does.
    l = std::clamp(l, 0LL, W - 1), r = std::clamp(r, 0LL, W - 1);
    t = std::clamp(t, 0LL, H - 1), b = std::clamp(b, 0LL, H - 1);
    return RECT{int(l), int(t), int(r), int(b)};
}

void CCropDlg::UpdatePreview() {
    const QPoint a = m_ptStart, c = m_ptCurrent;
    // The band is normalised, so it is the same whichever corner the drag started from.
    m_rcRubber = QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                       QSize(std::abs(a.x() - c.x()), std::abs(a.y() - c.y())));
    const RECT r = MapToImage(m_rcRubber);
    // Any mapped band enables the crop; the After picture shows it only when the mapped rectangle
    // has width and height.
    m_Op.m_bEnabled = true;
    m_Op.m_rc = r;
    ShowPreview(r.right > r.left && r.bottom > r.top);
    if (m_bPreview)
        m_pAfter->SetSourceRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void CCropDlg::OnLButtonDown(QPoint pt) {
    // A second press during a drag, or a press too far outside the picture, is ignored.
    if (m_bDragging || !Accept(pt)) return;
    m_ptStart = m_ptEnd = m_ptCurrent = pt;
    m_bDragging = true;
    m_bDragged = true;
    m_bSelectionMade = true;
    m_rcRubber = QRect(pt, QSize(0, 0));
    m_pText->setText("Drag the mouse and release to select the area of the image.");
    m_pBand->setGeometry(m_rcRubber);
    m_pBand->show();
    ShowPreview(false);
}

void CCropDlg::OnMouseMove(QPoint pt) {
    if (!m_bDragging) return;
    // A point too far outside keeps the last accepted point, so the band stops at the picture's
    // margin.
    if (Accept(pt)) m_ptCurrent = pt;
    const QPoint a = m_ptStart, c = m_ptCurrent;
    m_rcRubber = QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                       QSize(std::abs(a.x() - c.x()), std::abs(a.y() - c.y())));
    m_pBand->setGeometry(m_rcRubber);
    if (TooSmall(m_ptStart, m_ptCurrent))
        ShowPreview(false);
    else
        UpdatePreview();
}

void CCropDlg::OnLButtonUp(QPoint pt) {
    // A release too far outside the picture is ignored, and the drag goes on.
    if (!m_bDragging || !Accept(pt)) return;
    m_ptEnd = m_ptCurrent = pt;
    m_bDragging = false;
    // A tiny selection keeps the selection flag and the drag prompt, so Next then reports it as
    // too small or too narrow.
    if (TooSmall(m_ptStart, m_ptEnd)) {
        const QPoint a = m_ptStart, c = m_ptEnd;
        m_rcRubber = QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                           QSize(std::abs(a.x() - c.x()), std::abs(a.y() - c.y())));
        m_pBand->setGeometry(m_rcRubber);
        ShowPreview(false);
        return;
    }
    UpdatePreview();
    m_pBand->setGeometry(m_rcRubber);
    m_pText->setText(CROP_EXPLANATION);
}

void CCropDlg::OnPressRight() {
    ShowMessageText("Please click-drag in the LEFT HAND image to select cropping area\nYou will "
                    "see the cropped image in the RIGHT HAND image");
}

void CCropDlg::SelectAll() {
    // Clears the selection and disables the crop in the settings, and shows the whole image again.
    m_bSelectionMade = false;
    m_bDragging = false;
    m_bDragged = false;
    m_Op.m_bEnabled = false;
    m_pText->setText(CROP_EXPLANATION);
    m_pBand->hide();
    ShowPreview(true);
}

void CCropDlg::OnNext() {
    // Only a drawn selection is checked and re-mapped; a crop enabled in the settings without a
    // drag keeps its saved rectangle.
    if (m_bSelectionMade && m_bDragged) {
        // Under 10 pixels matches TooSmall's 9 or less; both sides narrow reports too small, one
        // side too narrow, and the step stays open.
        const bool bNarrowX = m_rcRubber.width() < 10, bNarrowY = m_rcRubber.height() < 10;
        if (bNarrowX && bNarrowY) {
            ShowMessageText("The selected area is too small\nPlease select a larger area.");
            return;
        }
        if (bNarrowX || bNarrowY) {
            ShowMessageText("The selected area is too narrow\nPlease select a larger area");
            return;
        }
        m_Op.m_rc = MapToImage(m_rcRubber);
    }
    m_bDragging = false;
    // The selection flag decides whether the crop is applied; after Select all it is false.
    m_Op.m_bEnabled = m_bSelectionMade;
    {
        CWaitCursor wait;
        m_pNewImage = m_Op.Apply(m_Input);
    }
    // Ends with Next even without an image; the runner then logs it and reopens this step.
    if (!m_pNewImage) Message("Not enough memory to crop the image");
    End(ekNextCmd);
}

void CCropDlg::OnBack() {
    // Any image made earlier is dropped, as the runner makes this step's input again.
    m_pNewImage.reset();
    End(ekBackCmd);
}

// ---------------------------------------------------------------------------

std::unique_ptr<CDADC> RunOpenImageWizard(QWidget* pParent, std::unique_ptr<CDADC> pImage) {
    // A missing or invalid image ends the wizard at once with null.
    if (!pImage || !pImage->IsValid()) {
        ZLog(LOG_ERROR, "The image wizard has no image to work on");
        return nullptr;
    }
    try {
        // Holds the settings of each step; GetWizOpCopy hands a dialog a copy, and only SetWizOp
        // changes the list.
        CGrafWizOpList ops;
        std::array<std::unique_ptr<CDADC>, 4> apSlots;
        // Slot 0 holds the image passed in and slot i + 1 the output of step i, so step i always
        // reads slot i.
        apSlots[0] = std::move(pImage);
        int iStep = 0;
        for (;;) {
            std::unique_ptr<CGrafWizOp> pOp = ops.GetWizOpCopy(iStep);
            const CDADC& input = *apSlots[iStep];
            std::unique_ptr<CDADC> pOutput;
            std::unique_ptr<CGrafWizOp> pEdited;
            // Starts as Cancel, so a path that sets no code ends the wizard.
            int iCmd = ekCancelCmd;
            switch (pOp->Type()) {
            case WIZOP_CLARIFY: {
                CClarifyDlg dlg(input, static_cast<const CGrafWizOpClarify&>(*pOp), pParent);
                dlg.exec();
                iCmd = dlg.Result();
                pEdited = dlg.Op().Clone();
                if (iCmd == ekNextCmd) pOutput = dlg.TakeNewImage();
                break;
            }
            case WIZOP_ROTATE: {
                // The preview works on a copy 300 pixels wide (kept to a sane
                // height for a sliver of an image).
                const double dScale = std::min(300.0 / std::max(1, input.Width()),
                                               2000.0 / std::max(1, input.Height()));
                std::unique_ptr<CDADC> pSmall = CreateScaledDADC(dScale, &input);
                if (!pSmall) {
                    Message("Not enough memory for the rotation preview");
                    return nullptr;
                }
                const auto& rotate = static_cast<const CGrafWizOpRotate&>(*pOp);
                CRotDlg dlg(*pSmall, rotate, pParent);
                dlg.exec();
                // The reduced copy is freed as soon as the dialog closes; the full-size rotation
                // below works on input.
                pSmall.reset();
                iCmd = dlg.Result();
                pEdited = dlg.Op().Clone();
                if (iCmd == ekNextCmd) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    // The rotation is applied here rather than in the dialog, which holds only the
                    // reduced copy.
                    pOutput = dlg.Op().Apply(input);
                    QApplication::restoreOverrideCursor();
                }
                break;
            }
            case WIZOP_CROP: {
                CCropDlg dlg(input, static_cast<const CGrafWizOpCrop&>(*pOp), pParent);
                dlg.exec();
                iCmd = dlg.Result();
                pEdited = dlg.Op().Clone();
                if (iCmd == ekNextCmd) pOutput = dlg.TakeNewImage();
                break;
            }
            default:
                ZLog(LOG_ERROR, "Unrecognised Wizard Op =%d in Wizard.", pOp->Type());
                return nullptr;
            }
            // Settings are kept on Next and on Back, so a step reopened later starts from them;
            // Cancel discards them.
            if (iCmd != ekCancelCmd) ops.SetWizOp(iStep, *pEdited);
            if (iCmd == ekNextCmd) {
                // The step's settings are already stored, so the same dialog reopens with them.
                if (!pOutput) {
                    ZLog(LOG_ERROR, "ekNextCmd, but no image on which to operate.");
                    continue; // the same step again
                }
                apSlots[iStep + 1] = std::move(pOutput);
                // Next on steps 0 and 1 moves on; Next on step 2 returns its output from slot 3.
                if (iStep < 2) {
                    ++iStep;
                    continue;
                }
                return std::move(apSlots[3]);
            }
            if (iCmd == ekBackCmd) {
                // Back at the first step ends the wizard with null.
                if (iStep <= 0) {
                    ZLog(LOG_ERROR, "iWizOp=%d out of lower range.", iStep);
                    return nullptr;
                }
                apSlots[iStep].reset(); // the previous step's output is made again
                --iStep;
                continue;
            }
            if (iCmd == ekCancelCmd) return nullptr;
            // An unknown code falls through, and the loop reopens the same step.
            ZLog(LOG_ERROR, "Unrecognised eCmd =%d in Wizard.", iCmd);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in the wizard ends it with null; the slots and dialogs
        // are freed on the way out.
        Message("Not enough memory for the image wizard");
        return nullptr;
    }
}

} // namespace ui
