// Everything one generated image is made from: the effect with its parameters,
// the seed, the colour selection, the mix record and the apply context. The
// document keeps one per image, so any image can be made again, edited or
// saved as a preset.
#pragma once

#include "Filter.h"
#include "HsvSelection.h"
#include "Mix.h"
#include "ParamLocks.h"

#include <functional>
#include <memory>
#include <string>

class CDADC;
class CFilSpec;

// The settings dialog of an effect: given the specification and a working copy
// of its effect, returns true when the user confirmed (the copy then holds the
// new parameters). The front end's port brings it; the engine knows no dialogs.
using PFNParamsDialog = std::function<bool(CFilSpec& spec, CFilter& working)>;

// What a generation needs to also write a vector file.
struct CVectorSettings {
    std::string szFileName;
    double dBorderPcent = 0.0;
};

class CFilSpec {
public:
    CFilSpec() = default;
    CFilSpec(const CFilSpec& other);
    CFilSpec& operator=(const CFilSpec& other);
    ~CFilSpec();

    // A default effect of the type; the colour selection is reset first and
    // the factory may set its smoothing. Locks stay only for the same type.
    void SetFilter(int iType, bool bAutoParams);
    // Takes an effect made elsewhere (a preset, a dialog's copy).
    void SetFilterObject(std::unique_ptr<CFilter> pFilter) { m_pFilter = std::move(pFilter); }
    bool SetDCs(CDADC* pdcDrw, CDADC* pdcFil, CDADC* pdcIn, const CVectorSettings* pVector);
    void SetProgress(CRenderContext* pProgress) { m_Context.progress = pProgress; }
    bool Apply();
    bool MixResult();
    // For a caller that lets the output surface go after the mix: when the
    // result is the output as it stands (level 1, no mix), MixResult takes
    // its pixels instead of copying them, and the output is left blank.
    void TakeUnmixedOutput(bool bTake) { m_bTakeUnmixedOutput = bTake; }
    void ReleaseOutput();
    void NewSeed();

    bool ZarfDecidesFilterParams() const;
    void LetZarfChooseParams();
    void SuppressNewParams();
    // Draws new parameters; the locked ones (and a locked colour selection)
    // keep their values.
    void AutoChooseFilterParams(SIZE szOriginal);
    // After a new effect object of the same type was made: the locked
    // parameters, mix and colour selection of previous come back, and so do
    // its locks. Another type starts without locks.
    void KeepLockedFrom(const CFilSpec& previous);
    // Opens the effect's settings dialog on a copy of the effect; true when
    // the user confirmed new parameters, which then replace the effect's.
    bool DoChangeParamsDlg(const PFNParamsDialog& dialog);

    const char* GetFilterName() const;
    int GetFilterType() const;
    int GetFilterRow() const;
    bool HasVectorOutput() const;
    void ChooseMixForFilter();
    void ChooseVignetteMix();

    bool SavePreset(const char* pszFileName) const;
    bool RestorePreset(const char* pszFileName);
    void RestoreDefaultPreset();
    void SaveAsDefaultPreset() const;
    // Rounds the effect's values and the records as the preset file writes
    // them, so this specification renders what its saved preset renders.
    void MatchItsPreset();

    CFilter* Filter() const { return m_pFilter.get(); }
    FilterContext& Context() { return m_Context; }

    CMixRecord m_Mix;
    CHsvSelection m_Hsv;
    CParamLocks m_Locks;
    unsigned m_uSeed = 0;
    bool m_bKeepSeedOnce = false;

private:
    FilterContext m_Context;
    std::unique_ptr<CFilter> m_pFilter;
    bool m_bTakeUnmixedOutput = false;
};

// Where the default preset lives ("Default.zrf" in the presets folder).
void SetPresetsFolder(const std::string& szFolder);
std::string DefaultPresetFile();
// In plug-in mode the output surface is kept instead of going back to the pool.
void SetPluginMode(bool bPlugin);
// Where new seeds come from: time() + clock() unless a front end that must
// repeat its runs sets its own source (nullptr restores the clock).
using PFNSeedSource = unsigned (*)();
void SetSeedSource(PFNSeedSource pfn);
