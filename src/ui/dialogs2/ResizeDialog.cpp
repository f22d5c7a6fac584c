/*
 * Lets the user choose a new image size by width, height or percentage, and shows the memory the
 * result needs at three bytes per pixel. The three slider pairs edit m_Req, a copy of the request.
 * The aspect lock scales from a reference size: the original when the request gives one, else the
 * proposed size, else 100 by 100. With the lock on, each Changed handler sets the other two values
 * while m_bSyncing makes nested handler calls return at once. accept asks for confirmation above
 * WARN_BYTES.
 */
#include "ResizeDialog.h"

#include "DialogKit.h"
#include "base/CLocale.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "settings/SliderPair.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

namespace {

constexpr int MIN_SIDE = 20;
constexpr int MAX_SIDE = 8500;
constexpr long long WARN_BYTES = 16777215;

QGroupBox* SliderGroup(const char* pszTitle, QSlider*& pSlider, QLineEdit*& pEdit,
                       QWidget* pParent) {
    auto* pGroup = new QGroupBox(pszTitle, pParent);
    auto* pRow = new QHBoxLayout(pGroup);
    pSlider = new QSlider(Qt::Horizontal, pGroup);
    pEdit = new QLineEdit(pGroup);
    pEdit->setFixedWidth(70);
    pRow->addWidget(pSlider, 1);
    pRow->addWidget(pEdit);
    return pGroup;
}

} // namespace

// The sum is done in double, so large sizes cannot overflow. For example, 1000x1000 is 3000000
// bytes, about 2.86 MiB, giving "Requires    2.9 MegaBytes", while 300x300 is 270000 bytes, under
// one MiB, giving "Requires  263.7 KiloBytes".
std::string ResizeMemoryText(int iWidth, int iHeight) {
    const double dBytes = double(iWidth) * double(iHeight) * 3.0;
    if (dBytes / 1048576.0 >= 1.0)
        return CFormatString("Requires %6.1f MegaBytes", dBytes / 1048576.0);
    return CFormatString("Requires %6.1f KiloBytes", dBytes / 1024.0);
}

CResizeDialog::CResizeDialog(const CResizeRequest& req, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_Req(req) {
    setWindowTitle("Resize Image");
    // An original counts as given only when both sides are positive.
    const bool bGiven = req.iWidth > 0 && req.iHeight > 0;
    int iMaxW = MAX_SIDE, iMaxH = MAX_SIDE;
    double dMaxPercent = 500.0;
    if (bGiven) {
        m_iOrigWidth = req.iWidth, m_iOrigHeight = req.iHeight;
        // The sliders reach the original size, as far as a slider can go.
        iMaxW = std::clamp(req.iWidth, MIN_SIDE + 1, 32000);
        iMaxH = std::clamp(req.iHeight, MIN_SIDE + 1, 32000);
        // The percent is derived from the widths. For example, an original width of 800 with a new
        // width of 400 gives 50.
        m_Req.dPercent = m_Req.iNewWidth * 100.0 / req.iWidth;
        dMaxPercent = 100.0;
    } else if (req.iNewWidth > 0 && req.iNewHeight > 0) {
        // Without an original the proposed size is what the lock keeps.
        m_iOrigWidth = req.iNewWidth, m_iOrigHeight = req.iNewHeight;
    }

    QSlider* pSlider;
    QLineEdit* pEdit;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(SliderGroup("Percent", pSlider, pEdit, this));
    // The raw controls are kept so OnLock can disable them, because pSlider and pEdit are reused
    // for the next two groups.
    m_pPercentSlider = pSlider, m_pPercentEdit = pEdit;
    m_pPercent = new CDblSldrPair(pSlider, pEdit, this);
    m_pPercent->Init(&m_Req.dPercent, 10.0, dMaxPercent);
    m_pLock = new QCheckBox("Lock Horizontal and Vertical dimensions", this);
    m_pLock->setChecked(req.bLockAspect);
    // When an original is given the lock is hidden, but its checked state still drives the
    // syncing.
    m_pLock->setVisible(!bGiven);
    pLayout->addWidget(m_pLock);
    pLayout->addWidget(SliderGroup("Horizontal Pixels", pSlider, pEdit, this));
    m_pWidth = new CIntSldrPair(pSlider, pEdit, this);
    m_pWidth->Init([this] { return m_Req.iNewWidth; },
                   [this](long long ll) { m_Req.iNewWidth = int(ll); }, MIN_SIDE, iMaxW);
    pLayout->addWidget(SliderGroup("Vertical Pixels", pSlider, pEdit, this));
    m_pHeight = new CIntSldrPair(pSlider, pEdit, this);
    m_pHeight->Init([this] { return m_Req.iNewHeight; },
                    [this](long long ll) { m_Req.iNewHeight = int(ll); }, MIN_SIDE, iMaxH);
    m_pMemory = new QLabel(this);
    pLayout->addWidget(m_pMemory);
    pLayout->addWidget(MakeOkCancel(*this));
    InstallHelpKey(*this, "Resize Image");
    setMinimumWidth(320);

    connect(m_pWidth, &CIntSldrPair::Changed, this, &CResizeDialog::OnWidth);
    connect(m_pHeight, &CIntSldrPair::Changed, this, &CResizeDialog::OnHeight);
    connect(m_pPercent, &CDblSldrPair::Changed, this, &CResizeDialog::OnPercent);
    connect(m_pLock, &QCheckBox::toggled, this, &CResizeDialog::OnLock);
    // OnLock runs once to apply the initial enable state, because toggled fires only on a change.
    OnLock();
    UpdateMemory();
    KeepDialogSize(*this);
}

QString CResizeDialog::MemoryText() const {
    return m_pMemory->text();
}

void CResizeDialog::OnWidth() {
    if (m_bSyncing) return;
    if (m_pLock->isChecked()) {
        m_bSyncing = true;
        const long long w = m_Req.iNewWidth;
        // The division truncates. For example, with an 800x600 reference, a width of 400 sets the
        // height to 400*600/800 = 300 and the percent to 50. The divisor is never zero, because
        // the reference sides are set only from positive values or default to 100.
        m_pHeight->SetVal(w * m_iOrigHeight / m_iOrigWidth);
        m_pPercent->SetVal(double(w) * 100.0 / m_iOrigWidth);
        m_bSyncing = false;
    }
    UpdateMemory();
}

void CResizeDialog::OnHeight() {
    if (m_bSyncing) return;
    if (m_pLock->isChecked()) {
        m_bSyncing = true;
        const long long w = (long long)m_Req.iNewHeight * m_iOrigWidth / m_iOrigHeight;
        m_pWidth->SetVal(w);
        m_pPercent->SetVal(double(m_Req.iNewWidth) * 100.0 / m_iOrigWidth);
        m_bSyncing = false;
    }
    UpdateMemory();
}

void CResizeDialog::OnPercent() {
    if (m_bSyncing) return;
    if (m_pLock->isChecked()) {
        m_bSyncing = true;
        // The casts truncate toward zero. For example, 50% of 800x600 gives 400 and 300, and 33.3%
        // of 800 gives 266.
        m_pWidth->SetVal((long long)(m_Req.dPercent * m_iOrigWidth / 100.0));
        m_pHeight->SetVal((long long)(m_Req.dPercent * m_iOrigHeight / 100.0));
        m_bSyncing = false;
    }
    UpdateMemory();
}

void CResizeDialog::OnLock() {
    // The percent controls are enabled only with the lock on, because OnPercent changes the sides
    // only then.
    m_Req.bLockAspect = m_pLock->isChecked();
    m_pPercentSlider->setEnabled(m_Req.bLockAspect);
    m_pPercentEdit->setEnabled(m_Req.bLockAspect);
}

void CResizeDialog::UpdateMemory() {
    m_pMemory->setText(QString::fromStdString(ResizeMemoryText(m_Req.iNewWidth, m_Req.iNewHeight)));
}

CResizeRequest CResizeDialog::Answer() const {
    return m_Req;
}

void CResizeDialog::accept() {
    // The product is taken in long long, because 32000x32000x3 would overflow int. For example,
    // 4000x3000 is 36000000 bytes and is reported as 34 MBytes.
    const long long llBytes = (long long)m_Req.iNewWidth * m_Req.iNewHeight * 3;
    if (llBytes > WARN_BYTES &&
        Question("You are going to need %d MBytes for the new image\nThat is a lot of "
                 "MegaBytes!\nContinue ? ",
                 int(llBytes / 1048576)) != IDYES)
        return;
    QDialog::accept();
}

// req is replaced only on acceptance. A cancel or an allocation failure leaves it as it was.
bool RunResizeDialog(QWidget* pParent, CResizeRequest& req) {
    try {
        CResizeDialog dlg(req, pParent);
        if (dlg.exec() != QDialog::Accepted) return false;
        req = dlg.Answer();
        return true;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the Resize Image dialog");
        return false;
    }
}

} // namespace ui
