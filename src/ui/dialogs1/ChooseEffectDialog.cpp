/*
 * Runs the modal choose-effect dialog: an effect list, a thumbnail of the original and a preview
 * of the current example, which the user steps through, fine tunes or applies. At construction
 * each effect row gets its own example specifications, each with a seed and parameters chosen for
 * the original's size, and m_Working holds the current choice. CExamplePreview turns an example
 * into a picture through CPreviewRunner's background render, keyed by row × EXAMPLES_PER_EFFECT +
 * example. It keeps recent pictures and failed keys so neither is rendered again.
 * RunChooseEffectDialog copies m_Working back to the caller only when the dialog is accepted.
 */
#include "ChooseEffectDialog.h"

#include "AboutDialog.h"
#include "Help.h"
#include "Pictures.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "common/DialogFrame.h"
#include "doc/UiPort.h"
#include "engine/FilterRegistry.h"
#include "imaging/DADC.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace ui {

namespace {

// The size of the two picture frames, in pixels.
constexpr int FRAME_W = 272;
constexpr int FRAME_H = 236;
// Finished previews kept for stepping back.
constexpr std::size_t CACHED_PREVIEWS = 40;

} // namespace

// ---------------------------------------------------------------------------
// The preview pane

CExamplePreview::CExamplePreview(QWidget* pParent, const QSize& size) : QWidget(pParent) {
    setFixedSize(size);
    connect(&m_Runner, &CPreviewRunner::Finished, this, &CExamplePreview::OnRendered);
}

CExamplePreview::~CExamplePreview() {
    Stop();
}

// This is the surface every later render starts from; until it is set, ShowExample only reports
// that there is no image.
void CExamplePreview::SetThumbnail(std::unique_ptr<CDADC> pThumb) {
    m_pThumb = std::move(pThumb);
}

// Linear search over at most CACHED_PREVIEWS entries; callers copy the image at once, before the
// cache can change.
const QImage* CExamplePreview::Cached(int iKey) const {
    for (const auto& entry : m_Cache)
        if (entry.first == iKey) return &entry.second;
    return nullptr;
}

// Drops the picture for a message. Cancel keeps any render in flight from delivering, and -1 in
// both keys matches no example key, since those are never negative.
void CExamplePreview::ShowText(const QString& szText) {
    m_iWantedKey = -1;
    m_iShownKey = -1;
    m_Shown = QImage();
    m_szText = szText;
    m_szStatus.clear();
    m_Runner.Cancel();
    update();
}

// Tries the cheapest source first. A cached picture shows at once. A key that failed before only
// puts the failure band over what is on screen. A missing thumbnail gives a message. Only then
// does a render start.
void CExamplePreview::ShowExample(int iKey, const CFilSpec& spec) {
    m_iWantedKey = iKey;
    m_szText.clear();
    if (const QImage* pImage = Cached(iKey)) {
        m_Shown = *pImage;
        m_iShownKey = iKey;
        m_szStatus.clear();
        m_Runner.Cancel();
        update();
        emit PreviewShown(iKey);
        return;
    }
    if (std::find(m_vFailed.begin(), m_vFailed.end(), iKey) != m_vFailed.end()) {
        m_szStatus = "The preview of this example failed";
        update();
        return;
    }
    if (!m_pThumb) {
        m_szText = "No image to preview";
        update();
        return;
    }
    m_szStatus = "Making the preview...";
    update();
    // Already on its way: let it finish.
    if (m_iJobKey == iKey && m_Runner.IsLive(m_iJob)) return;
    // The preview always renders at anti-alias level 2.
    m_iJob = m_Runner.Start(spec, *m_pThumb, 2);
    // The runner reports only job numbers, so the key of the newest job is kept here to file its
    // picture under.
    m_iJobKey = iKey;
}

// Reports for any job but the newest are ignored. A success is cached even when the user has moved
// on, so stepping back shows it without rendering; it is shown only while its key is still wanted.
void CExamplePreview::OnRendered(int iJob, const QImage& image) {
    if (iJob != m_iJob) return;
    const int iKey = m_iJobKey;
    if (!image.isNull()) {
        m_Cache.emplace_back(iKey, image);
        // With 40 kept, the 41st picture pushes out the oldest, whichever example it belongs to.
        if (m_Cache.size() > CACHED_PREVIEWS) m_Cache.pop_front();
        if (iKey == m_iWantedKey) {
            m_Shown = image;
            m_iShownKey = iKey;
            m_szStatus.clear();
            update();
            emit PreviewShown(iKey);
        }
    } else {
        // The previous preview stays on screen; this example is not tried again.
        m_vFailed.push_back(iKey);
        if (iKey == m_iWantedKey) {
            m_szStatus = "The preview of this example failed";
            update();
        }
        ZLog(LOG_ERROR, "***ERROR*** CHFILDLG preview application of filter failed");
    }
}

void CExamplePreview::Stop() {
    m_Runner.Stop();
}

// Paints in layers: window colour, picture, centred message, status band along the bottom, then a
// grey outline on top.
void CExamplePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_Shown.isNull()) {
        // Fits the picture inside the one-pixel outline, keeping its shape: a 400 × 300 picture in
        // the 272 × 236 pane scales to 270 × 202 and is drawn at (1, 17).
        const QSize sz = m_Shown.size().scaled(width() - 2, height() - 2, Qt::KeepAspectRatio);
        p.drawImage(QRect((width() - sz.width()) / 2, (height() - sz.height()) / 2, sz.width(),
                          sz.height()),
                    m_Shown);
    }
    if (!m_szText.isEmpty())
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_szText);
    if (!m_szStatus.isEmpty()) {
        // A translucent band inside the outline, so the picture still shows through beneath the
        // status text.
        const QRect rcBand(1, height() - 22, width() - 2, 21);
        p.fillRect(rcBand, QColor(255, 255, 255, 200));
        p.setPen(Qt::black);
        p.drawText(rcBand, Qt::AlignCenter, m_szStatus);
    }
    p.setPen(QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// The dialog

CChFilPIDlg::CChFilPIDlg(const CFilSpec& spec, const CDADC* pOriginal, QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_pOrigDADC(pOriginal), m_Working(spec) {
    ZLog(LOG_TRACE, "CChFilPIDlg::OnInitDialog() starting\n");
    setWindowTitle("Choose Effect");
    setModal(true);
    if (!m_Working.Filter()) m_Working.RestoreDefaultPreset();
    BuildExamples(m_Working);

    m_pOriginal = new CPicturePane(this, QSize(FRAME_W, FRAME_H));
    m_pList = new QListWidget(this);
    m_pList->setFixedWidth(200);
    m_pList->setUniformItemSizes(true);
    m_pPreview = new CExamplePreview(this, QSize(FRAME_W, FRAME_H));
    m_pPrev = new QPushButton("Prev. Example", this);
    m_pNext = new QPushButton("Next Example", this);
    m_pFineTune = new QPushButton("Fine tune", this);
    m_pApply = new QPushButton("Apply Filter", this);
    auto* pCancel = new QPushButton("Cancel", this);
    // Enter applies the filter; the other buttons give up auto-default so that focusing one does
    // not take Enter over.
    m_pApply->setDefault(true);
    for (QPushButton* p : {m_pPrev, m_pNext, m_pFineTune, pCancel})
        p->setAutoDefault(false);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(m_pOriginal);
    pLeft->addWidget(new QLabel("Original Image", this), 0, Qt::AlignHCenter);
    pLeft->addStretch(1);

    auto* pMiddle = new QVBoxLayout;
    pMiddle->addWidget(m_pList, 1);
    m_pNote = new QLabel(this);
    m_pNote->setObjectName("note");
    m_pNote->setWordWrap(true);
    m_pNote->setFixedWidth(200);
    pMiddle->addWidget(m_pNote);

    auto* pRight = new QVBoxLayout;
    pRight->addWidget(m_pPreview);
    auto* pExamples = new QHBoxLayout;
    pExamples->addWidget(m_pPrev);
    pExamples->addWidget(m_pNext);
    pExamples->addWidget(m_pFineTune);
    pRight->addLayout(pExamples);
    pRight->addStretch(1);

    auto* pTop = new QHBoxLayout;
    pTop->addLayout(pLeft);
    pTop->addLayout(pMiddle);
    pTop->addLayout(pRight);

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(ProgramIcon(32));
    auto* pVersion = new QLabel(QString::fromStdString(VersionString()), this);
    pVersion->setObjectName("version");
    auto* pHint = new QLabel("F1 for help choosing effects", this);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(pIcon);
    pBottom->addWidget(pVersion);
    pBottom->addStretch(1);
    pBottom->addWidget(m_pApply);
    pBottom->addSpacing(40);
    pBottom->addWidget(pCancel);
    pBottom->addStretch(1);
    pBottom->addWidget(pHint);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop, 1);
    pLayout->addLayout(pBottom);
    setMinimumHeight(FRAME_H + 200);
    // The pictures are rendered at a fixed size: more width would only pull
    // them and their captions apart. More height lists more effects.
    setMaximumWidth(sizeHint().width());

    // Without a valid original, neither frame gets a picture, and every example then reports that
    // there is no image to preview.
    if (m_pOrigDADC && m_pOrigDADC->IsValid()) {
        std::unique_ptr<CDADC> pThumb = CDADC::CreateThumbnailCDADC(m_pOrigDADC, FRAME_W);
        if (pThumb && pThumb->IsValid()) {
            m_pOriginal->SetPicture(QPixmap::fromImage(ImageFromDadc(*pThumb)));
            m_pPreview->SetThumbnail(std::move(pThumb));
        } else {
            // If the thumbnail cannot be made, the original frame shows an error and the preview
            // pane gets no thumbnail, so it shows a message instead of rendering.
            QPixmap pm(FRAME_W - 8, 40);
            pm.fill(Qt::white);
            QPainter p(&pm);
            p.drawText(pm.rect(), Qt::AlignLeft | Qt::AlignTop, "Original Image Thumb Error");
            m_pOriginal->SetPicture(pm);
        }
    }

    FillList();
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int iRow) {
        if (iRow < 0) {
            ZLog(LOG_ERROR, "InitEffectFromLBSelection GetCurSel error\n");
            return;
        }
        SelectRow(iRow);
    });
    connect(m_pNext, &QPushButton::clicked, this, &CChFilPIDlg::NextExample);
    connect(m_pPrev, &QPushButton::clicked, this, &CChFilPIDlg::PrevExample);
    connect(m_pFineTune, &QPushButton::clicked, this, &CChFilPIDlg::FineTune);
    // Apply goes through the accept override, which refuses an unavailable or filter-less choice.
    connect(m_pApply, &QPushButton::clicked, this, &CChFilPIDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CChFilPIDlg::reject);
    auto* pHelp = new QShortcut(QKeySequence::HelpContents, this);
    connect(pHelp, &QShortcut::activated, this, [this] { OpenHelp(this, "Choose Effect"); });

    UpdateButtons();
    ShowWorking();
    ZLog(LOG_TRACE, "CChFilPIDlg::OnInitDialog() ending\n");
}

CChFilPIDlg::~CChFilPIDlg() {
    m_pPreview->Stop();
}

bool CChFilPIDlg::IsRowAvailable(int iRow) {
    return iRow >= 0 && iRow < FILTER_COUNT && GetFilterRow(iRow).bAvailable;
}

// Both indices are checked by at, which throws out_of_range for a row or example that m_Examples
// does not hold.
const CFilSpec& CChFilPIDlg::Example(int iRow, int iExample) const {
    return m_Examples.at(std::size_t(iRow)).at(std::size_t(iExample));
}

void CChFilPIDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    // The chosen effect in the middle of the list, not at its edge.
    if (QListWidgetItem* pItem = m_pList->currentItem())
        m_pList->scrollToItem(pItem, QAbstractItemView::PositionAtCenter);
}

// Gives each effect row its examples with the row's filter type, a seed and parameters chosen for
// the original's size, or for 1000 × 750 without one.
void CChFilPIDlg::BuildExamples(const CFilSpec& incoming) {
    SIZE sz{1000, 750};
    if (m_pOrigDADC && m_pOrigDADC->IsValid())
        sz = m_pOrigDADC->Size();
    else
        ZLog(LOG_ERROR, "CEA but no original image");
    m_Examples.resize(FILTER_COUNT);
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const int iType = GetFilterRow(iRow).iType;
        for (CFilSpec& ex : m_Examples[std::size_t(iRow)]) {
            ex.SetFilter(iType, false);
            ex.m_uSeed = static_cast<unsigned>(RandomInt(0, 100));
            // A type that yields no filter leaves its examples without parameters; the Filter()
            // checks in UpdateButtons and accept keep them from being applied.
            if (!ex.Filter()) continue;
            ex.AutoChooseFilterParams(sz);
            ex.ChooseMixForFilter();
        }
    }
    // The caller's specification becomes example 0 of its own row, so selecting that row, or
    // stepping back to its first example, shows the caller's settings. A row outside the table
    // fails the range check.
    const int iRow = incoming.Filter() ? incoming.GetFilterRow() : NULL_FILTER;
    if (iRow >= 0 && iRow < FILTER_COUNT) m_Examples[std::size_t(iRow)][0] = incoming;
}

void CChFilPIDlg::FillList() {
    const int iType = m_Working.GetFilterType();
    int iSelect = -1;
    bool bAnyUnavailable = false;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        QString szText = QString::fromUtf8(row.pszName);
        if (row.bHasVectorOutput) szText += "(V)";
        auto* pItem = new QListWidgetItem(szText, m_pList);
        if (!row.bAvailable) {
            bAnyUnavailable = true;
            pItem->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            pItem->setToolTip(QString("%1 is not available in this build").arg(row.pszName));
        }
        if (row.iType == iType) iSelect = iRow;
    }
    if (bAnyUnavailable)
        m_pNote->setText("Effects in grey are not available in this build: they are listed "
                         "but cannot be chosen.");
    // If no row matches, row 0 is selected. A working specification that still has no filter
    // becomes row 0's first example; one with a filter is kept.
    if (iSelect < 0) {
        iSelect = 0;
        // Nothing to start from: the first example of the first effect.
        if (!m_Working.Filter()) m_Working = m_Examples[0][0];
    }
    m_iCurrFilter = iSelect;
    m_iExample = 0;
    // Blocked so that selecting the row does not run SelectRow, which would replace m_Working with
    // the row's first example.
    const QSignalBlocker block(m_pList);
    m_pList->setCurrentRow(iSelect);
    if (m_pList->currentRow() != iSelect) ZLog(LOG_ERROR, "Could not select filter type %d", iType);
}

// Switching effect always starts at the row's first example, dropping whatever example Prev or
// Next had reached.
void CChFilPIDlg::SelectRow(int iRow) {
    if (iRow < 0 || iRow >= FILTER_COUNT) return;
    m_iCurrFilter = iRow;
    m_iExample = 0;
    ZLog(LOG_TRACE, "InitEffectFromLBSelection starting, m_iCurrFilter=%d\n", iRow);
    m_Working = Example(iRow, 0);
    ZLog(LOG_TRACE, "InitEffectFromLBSelection, New filter = <%s>\n", GetFilterRow(iRow).pszName);
    if (m_pList->currentRow() != iRow) {
        const QSignalBlocker block(m_pList);
        m_pList->setCurrentRow(iRow);
    }
    UpdateButtons();
    ShowWorking();
}

void CChFilPIDlg::NextExample() {
    if (m_iExample >= EXAMPLES_PER_EFFECT - 1) return;
    m_Working = Example(m_iCurrFilter, ++m_iExample);
    UpdateButtons();
    ShowWorking();
}

void CChFilPIDlg::PrevExample() {
    if (m_iExample <= 0) return;
    m_Working = Example(m_iCurrFilter, --m_iExample);
    UpdateButtons();
    ShowWorking();
}

// Next and Prev also follow the position in the row: on example 0, Prev is disabled. While fine
// tuning, Fine tune and Apply stay disabled.
void CChFilPIDlg::UpdateButtons() {
    const bool bAvailable = IsRowAvailable(m_iCurrFilter) && m_Working.Filter();
    m_pNext->setEnabled(bAvailable && m_iExample < EXAMPLES_PER_EFFECT - 1);
    m_pPrev->setEnabled(bAvailable && m_iExample > 0);
    m_pFineTune->setEnabled(bAvailable && !m_bFineTuning);
    m_pApply->setEnabled(bAvailable && !m_bFineTuning);
}

void CChFilPIDlg::ShowWorking() {
    // While the settings dialog is open on top, the preview stays as it is.
    if (m_bFineTuning) return;
    if (!m_Working.Filter()) {
        ZLog(LOG_TRACE, "CChFilPIDlg::OnPaint has NULL Filter\n");
        m_pPreview->ShowText(QString());
        return;
    }
    if (!IsRowAvailable(m_iCurrFilter)) {
        m_pPreview->ShowText(QString("%1 is not available in this build, so it cannot be chosen")
                                 .arg(GetFilterRow(m_iCurrFilter).pszName));
        return;
    }
    // Each row and example pair gets its own key: if EXAMPLES_PER_EFFECT were 5, row 3, example 2
    // would be key 17. Both the cache and the failed list use it.
    m_pPreview->ShowExample(m_iCurrFilter * EXAMPLES_PER_EFFECT + m_iExample, m_Working);
}

// Opens the effect's settings on a copy of m_Working; OK there takes the tuned copy as the choice
// and closes this dialog too.
void CChFilPIDlg::FineTune() {
    if (m_bFineTuning || !m_Working.Filter() || !IsRowAvailable(m_iCurrFilter)) return;
    ZLog(LOG_TRACE, "CChFilPIDlg::OnFinetuneBut() starting, calling DoChangeParamsDlg...\n");
    // Set before the settings dialog opens, so ShowWorking leaves the preview alone and Apply,
    // Fine tune and this method do nothing until it closes.
    m_bFineTuning = true;
    UpdateButtons();
    // The settings dialog edits a copy: Cancel there leaves the example as it was.
    CFilSpec tuned(m_Working);
    const bool bOk = tuned.DoChangeParamsDlg([this](CFilSpec& spec, CFilter& working) {
        return UiPort().EffectSettings(spec, working, m_pOrigDADC);
    });
    m_bFineTuning = false;
    if (bOk) {
        m_Working = tuned;
        ZLog(LOG_TRACE, "CChFilPIDlg::OnFinetuneBut() EndDialog(IDOK) called\n");
        m_pPreview->Stop();
        QDialog::accept();
    } else {
        UpdateButtons();
    }
    ZLog(LOG_TRACE, "CChFilPIDlg::OnFinetuneBut() ending\n");
}

void CChFilPIDlg::accept() {
    // An effect that is not built cannot be chosen, whatever asks for it.
    if (!m_Working.Filter() || !IsRowAvailable(m_iCurrFilter) || m_bFineTuning) return;
    // Joins the preview's worker thread, so none runs after the dialog closes.
    m_pPreview->Stop();
    QDialog::accept();
}

void CChFilPIDlg::reject() {
    m_pPreview->Stop();
    QDialog::reject();
}

// The caller's specification changes only on acceptance; on cancel, or if memory runs out while
// building the dialog, it stays as it was.
bool RunChooseEffectDialog(QWidget* pParent, CFilSpec& spec, const CDADC* pOriginal) {
    try {
        CChFilPIDlg dlg(spec, pOriginal, pParent);
        if (dlg.exec() != QDialog::Accepted) {
            ZLog(LOG_TRACE, "Choose effect: user abandoned\n");
            return false;
        }
        spec = dlg.Working();
        ZLog(LOG_TRACE, "Choose effect: user accepted %s\n", spec.GetFilterName());
        return true;
    } catch (const std::bad_alloc&) {
        ZLog(LOG_ERROR, "Not enough memory for the choose-effect dialog");
        return false;
    }
}

} // namespace ui
