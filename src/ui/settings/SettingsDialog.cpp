/*
 * Runs the modal settings dialog of one effect. The user-setting rows of the working filter's
 * table fill a CRowsForm; rows whose key starts with "BKG_" go to a separate background dialog;
 * and a CPrevControl beside the form shows the preview. The Changed signals of both the form and
 * the preview go to Invalidate, which folds any number of changes into one queued refresh of
 * colours and preview. On OK, the effect's optional check may refuse and keep the dialog open.
 * Otherwise the renders are stopped, the preview writes its mix and seed into the spec, and the
 * edited locks are copied there.
 */
#include "SettingsDialog.h"

#include "PrevControl.h"
#include "RowsForm.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "common/DialogFrame.h"
#include "doc/UiPort.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <new>

namespace settings {

namespace {

bool IsBackgroundRow(const CParamRow& r) {
    return std::strncmp(r.pszKey, "BKG_", 4) == 0;
}

// The background designer: the background rows of the effect in a small dialog
// of their own; Cancel puts the values back as they were.
bool RunBackgroundDesigner(QWidget* pParent, int iType, CParamTable& table,
                           const std::vector<const CParamRow*>& vRows, CParamLocks& locks) {
    // The snapshot is taken before the form exists. The form writes values straight into the
    // table, so Restore is what undoes the edits on Cancel, and the locks are put back the same
    // way.
    const CParamSnapshot saved = table.Snapshot();
    const CParamLocks savedLocks = locks;
    QDialog dlg(pParent, ui::DialogFlags());
    dlg.setWindowTitle("Background");
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new CRowsForm(iType, table, vRows, &dlg, &locks));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    pLayout->addWidget(pButtons);
    if (dlg.exec() == QDialog::Accepted) return true;
    table.Restore(saved);
    locks = savedLocks;
    return false;
}

} // namespace

bool RunSettingsDialog(CFilSpec& spec, CFilter& working, const CDADC* pOriginal, QWidget* pParent) {
    try {
        CSettingsDialog dlg(spec, working, pOriginal, pParent);
        return dlg.exec() == QDialog::Accepted;
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open the settings of %s", working.GetName());
        return false;
    }
}

CSettingsDialog::CSettingsDialog(CFilSpec& spec, CFilter& working, const CDADC* pOriginal,
                                 QWidget* pParent)
    : QDialog(pParent, ui::DialogFlags()), m_Spec(spec), m_Working(working),
      m_Table(working.Table()), m_Locks(spec.m_Locks) {
    const int iType = working.GetType();
    const CFilterInfo& info = working.Info();
    setWindowTitle(QString::fromUtf8(info.pszDialogCaption));
    setModal(true);

    std::vector<const CParamRow*> vRows;
    for (const CParamRow& r : m_Table.Rows()) {
        if (!r.IsUserSetting()) continue;
        (IsBackgroundRow(r) ? m_vBkgRows : vRows).push_back(&r);
    }

    m_pPrev = new CPrevControl(this);
    m_pPrev->SetFilSpec(&spec);
    m_pPrev->ShowLocks(&m_Locks);
    m_pForm = new CRowsForm(iType, m_Table, vRows, this, &m_Locks);

    auto* pTop = new QHBoxLayout;
    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(m_pForm);
    auto* pExtras = new QHBoxLayout;
    if (!m_vBkgRows.empty()) {
        m_pBkgButton = new QPushButton("Background...", this);
        connect(m_pBkgButton, &QPushButton::clicked, this, &CSettingsDialog::EditBackground);
        pExtras->addWidget(m_pBkgButton);
    }
    // Example: with three entries and an opening seed of 33, the list is 33, 742 and 1113.
    if (info.pszSeedButton && info.nSeedEntries > 0) {
        // Entry 0 is the seed the dialog opened with, entry i is (i + 1) * 371.
        m_vSeeds.push_back(spec.m_uSeed);
        for (int i = 1; i < info.nSeedEntries; ++i)
            m_vSeeds.push_back(static_cast<unsigned>((i + 1) * 371));
        m_pSeedButton = new QPushButton(info.pszSeedButton, this);
        connect(m_pSeedButton, &QPushButton::clicked, this, &CSettingsDialog::NextSeed);
        pExtras->addWidget(m_pSeedButton);
    }
    pExtras->addStretch(1);
    pLeft->addLayout(pExtras);
    // Without any rows, a stretch keeps the seed and background buttons at the top.
    if (vRows.empty() && m_vBkgRows.empty()) pLeft->addStretch(1);
    pTop->addLayout(pLeft, 1);
    pTop->addSpacing(12);
    pTop->addWidget(m_pPrev, 0, Qt::AlignTop);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CSettingsDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CSettingsDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pTop, 1);
    pLayout->addWidget(pButtons);

    // Every effect's settings share one section of the manual.
    auto* pHelpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(pHelpKey, &QShortcut::activated, this, [] { UiPort().ShowHelp("Effect Settings"); });

    // The preview takes at most 55% of the dialog's height.
    setMinimumHeight(CPrevControl::PREVIEW_SIDE * 100 / 55 + 1);
    connect(m_pForm, &CRowsForm::Changed, this, &CSettingsDialog::Invalidate);
    connect(m_pPrev, &CPrevControl::Changed, this, &CSettingsDialog::Invalidate);
    // Init runs after the connections are made, and the Invalidate that follows queues the first
    // render.
    m_pPrev->Init(info.iPreviewLevel, pOriginal);
    Invalidate();
}

CSettingsDialog::~CSettingsDialog() {
    // The renders are stopped before the members the preview uses are destroyed.
    m_pPrev->Stop();
}

void CSettingsDialog::Invalidate() {
    // Further calls before the queued refresh runs add nothing. The flag is cleared inside the
    // refresh, so a change made during it queues one more.
    if (m_bRefreshQueued) return;
    m_bRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bRefreshQueued = false;
        m_pForm->RefreshColours();
        m_pPrev->RefreshPreview(m_Working);
    });
}

void CSettingsDialog::EditBackground() {
    if (RunBackgroundDesigner(this, m_Working.GetType(), m_Table, m_vBkgRows, m_Locks))
        Invalidate();
}

void CSettingsDialog::NextSeed() {
    if (m_vSeeds.empty()) return;
    // The seeds are cycled and wrap round. Example: with three entries the index goes 0, 1, 2, 0.
    m_iSeed = (m_iSeed + 1) % m_vSeeds.size();
    m_pPrev->SetRandomSeed(m_vSeeds[m_iSeed]);
}

void CSettingsDialog::accept() {
    // The check receives the form as its row values, so text rows are checked with the text
    // exactly as typed.
    if (PFNOkCheck pfn = m_Working.Info().pfnOkCheck)
        if (const char* pszRefusal = pfn(*m_pForm)) {
            ShowMessageText(pszRefusal);
            return;
        }
    // Rendering stops before the write-back, which puts the mix settings and the seed into the
    // spec.
    m_pPrev->Stop();
    m_pPrev->WriteBack();
    m_Spec.m_Locks = m_Locks;
    ZLog(LOG_TRACE, "Settings of %s accepted\n", m_Working.GetName());
    QDialog::accept();
}

void CSettingsDialog::reject() {
    // Cancel stops the renders and writes nothing back into the spec.
    m_pPrev->Stop();
    QDialog::reject();
}

} // namespace settings
