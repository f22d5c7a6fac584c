// The settings dialog of an effect, built from the effect's parameter table:
// its controls on the left, the preview and the mix controls on the right.
// The dialog edits the working copy it is given; OK writes the mix settings,
// colour selection, locks and seed back into the specification (the caller keeps the
// copy), Cancel writes nothing.
#pragma once

#include "engine/ParamTable.h"
#include "engine/Pipeline.h"

#include <QDialog>

#include <memory>
#include <vector>

class CDADC;
class QPushButton;

namespace settings {

class CPrevControl;
class CRowsForm;

class CSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The preview draws on a thumbnail of pOriginal (none: no preview).
    CSettingsDialog(CFilSpec& spec, CFilter& working, const CDADC* pOriginal = nullptr,
                    QWidget* pParent = nullptr);
    ~CSettingsDialog() override;

    CRowsForm* Form() const { return m_pForm; }
    CPrevControl* Preview() const { return m_pPrev; }
    // The background designer's button, the seed button (either may be null).
    QPushButton* BackgroundButton() const { return m_pBkgButton; }
    QPushButton* SeedButton() const { return m_pSeedButton; }
    // Rows shown by the designer behind the background button.
    const std::vector<const CParamRow*>& BackgroundRows() const { return m_vBkgRows; }

    void accept() override;
    void reject() override;

private:
    // Schedules one preview refresh for everything changed in this turn of
    // the event loop.
    void Invalidate();
    void EditBackground();
    void NextSeed();

    CFilSpec& m_Spec;
    CFilter& m_Working;
    CParamTable m_Table;
    // The locks as the dialog shows them; OK writes them into the specification.
    CParamLocks m_Locks;
    std::vector<const CParamRow*> m_vBkgRows;
    CRowsForm* m_pForm = nullptr;
    CPrevControl* m_pPrev = nullptr;
    QPushButton* m_pBkgButton = nullptr;
    QPushButton* m_pSeedButton = nullptr;
    std::vector<unsigned> m_vSeeds;
    std::size_t m_iSeed = 0;
    bool m_bRefreshQueued = false;
};

// Runs the dialog modally over pParent on the working copy, with the preview
// on pOriginal: true when the user confirmed.
bool RunSettingsDialog(CFilSpec& spec, CFilter& working, const CDADC* pOriginal, QWidget* pParent);

} // namespace settings
