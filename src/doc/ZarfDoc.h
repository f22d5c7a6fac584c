// One document per opened or pasted image: the original, the current effect
// specification and the image sequence. Entry 0 stands for the original, every
// further entry holds the specification that made one generated image, so any
// image can be made again from the original; finished images are kept in the
// image cache so that stepping through the sequence rarely regenerates.
//
// Everything here runs on the user-interface thread. While a generation runs
// the worker reads m_RunSpec (a copy of m_FilSpec) and m_pOrgDC; every command that could touch
// them is disabled by the application's idle test.
#pragma once

#include "doc/Generation.h"
#include "doc/UiPort.h"
#include "doc/ZarfView.h"
#include "engine/Pipeline.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CMivoApp;

constexpr int MAX_SEQUENCE = 27;
constexpr int EFFECT_ROWS = 110;

enum EGenMode { NOGEN = 0, NEWGEN = 1, REGEN = 2, REQUALGEN = 4 };

// The state of a multiple-image run.
struct CBatcher {
    int m_iImagesToDo = 0;
    int m_iImagesTotal = 0;
    int m_iMode = 0; // 0 wizard (F7), 1 variations (F8), 2 vignettes (F11)

    bool SetImagesToDo(int n);
    int GetImagesToDo() const;
    void TakeOne() {
        if (m_iImagesToDo > 0) --m_iImagesToDo;
    }
    void Stop() { m_iImagesToDo = 0; }
    bool IsActive() const { return m_iImagesToDo != 0; }
};

// The sequence's thumbnails (longer side 100 pixels), fed as images join the
// sequence, so the overview never reads the cache.
class CSequenceThumbnails {
public:
    // The index of the new thumbnail, which becomes current; 0 after an error.
    int AddToThumbnails(const CDADC* pImage, const char* pszLabel);
    void RemoveThumbnailAt(int iIndex);
    int Count() const { return static_cast<int>(m_Thumbs.size()); }
    const CDADC* Thumbnail(int i) const;
    std::string Label(int i) const;
    int Current() const { return m_iCurrent; }
    void SetCurrent(int i) {
        if (i >= 0 && i < Count()) m_iCurrent = i;
    }

private:
    struct CThumb {
        std::unique_ptr<CDADC> pImage;
        std::string szLabel;
    };
    std::vector<CThumb> m_Thumbs;
    int m_iCurrent = -1;
};

struct CSavedAs {
    std::string szFile;
    int iAALevel = 0;
};

class CZarfFilterDoc : public IGenerationClient {
public:
    explicit CZarfFilterDoc(CMivoApp& app);
    ~CZarfFilterDoc() override;
    CZarfFilterDoc(const CZarfFilterDoc&) = delete;
    CZarfFilterDoc& operator=(const CZarfFilterDoc&) = delete;

    // Opening: a file (nullptr asks with the open dialog) or a DIB.
    bool ReadInBitmapfile(const char* pszPath);
    bool SetDocBitmap(const CDibBytes& dib, const char* pszName, bool bSkipWizard,
                      double dBorderPercent, COLORREF colBorder, bool bChooseEffect,
                      bool bAllowResizePrompt);

    bool DoChooseFilterDlg();
    const char* GetFilterName() const;
    void LoadSpecOfCurrentImage();
    void ShowCurrentImage();
    void ShowOriginal();
    // The window title for a zoom percentage.
    std::string TitleText(int iZoomPcent) const;

    // Navigation.
    void OnToFirst();
    void OnGoBack();
    void OnGoForward();
    void OnToLast();
    void OnSequenceOverview();
    void GoToImage(int iIndex);
    // Removes the current generated image; the later ones move down by one, with
    // their cache files, saved-as records and thumbnails.
    void OnDeleteImage();

    CImageProperties ImagePropertiesText() const;
    // The zarfex-cli line that remakes the picture on show from the original's
    // file; empty at the original. szNote says why the line may not give the
    // same bytes, when it may not.
    std::string RecipeText(std::string& szNote) const;
    void OnImageProperties() const;
    // Before closing: true to go on closing, false to stay.
    bool SaveModified();
    bool CanCloseFrame() const;
    // Saves the shown image and records it for the current index.
    bool SaveImageAs(const char* pszPath);
    // File | Save: the save dialog, then SaveImageAs.
    bool OnFileSave();
    void SetData(const char* pszSavedName, int iAALevel);
    CSavedAs GetSavedAs(int iIndex) const;

    // Generation modes.
    void GenerateNew(bool bKeepSeed);
    int PickLeastUsedEffect() const;
    void DoAllRandom(bool bVignette);
    void OnVariations();
    void OnTwiddle();
    void OnSetFilter();
    void OnEffectSettings();
    void OnAreaSelection();
    void StartMultiF7(bool bWithDialog);
    void OnImageQuality();
    void OnSaveVectors();
    void OnSavePreset();
    void OnLoadPreset();
    // Loads a preset file and generates from it (the load-preset command
    // without its dialog).
    bool LoadPresetAndGenerate(const char* pszPath);
    // Makes a new picture of the sequence from a whole specification (seed
    // included) at an anti-alias level, which becomes the document's.
    bool GenerateFromSpec(const CFilSpec& spec, int iAALevel);

    void RunFilterImageThread(const CVectorSettings* pVector);

    // IGenerationClient
    void TakeResult(std::unique_ptr<CDADC> pResult) override;
    void DoGenerationEndedAction(bool bAborted) override;

    // State.
    CZarfView& View() { return m_View; }
    const CZarfView& View() const { return m_View; }
    const std::string& DocName() const { return m_szDocName; }
    // The image file the document was opened from (empty for a pasted image).
    const std::string& SourcePath() const { return m_szSourcePath; }
    const CDADC* Original() const { return m_pOrgDC.get(); }
    int CurrentImage() const { return m_iCurrImage; }
    int PreviousImage() const { return m_iPrevImage; }
    int Entries() const { return static_cast<int>(m_Sequence.size()); }
    const CFilSpec& Entry(int i) const { return m_Sequence.at(static_cast<size_t>(i)); }
    CFilSpec& Spec() { return m_FilSpec; }
    int GenMode() const { return m_GenMode; }
    int AALevel() const { return m_iAALevel; }
    CBatcher& Batcher() { return m_Batcher; }
    const CBatcher& Batcher() const { return m_Batcher; }
    bool IsBordered() const { return m_bBordered; }
    void SetBordered() { m_bBordered = true; }
    bool IsModified() const { return m_bModified; }
    const std::string& VectorFile() const { return m_szVectorFile; }
    int UseCount(int iRow) const { return m_aUseCounts.at(static_cast<size_t>(iRow)); }
    // The wizard's counts, carried over when a long run goes on in a new document.
    const std::array<int, EFFECT_ROWS>& UseCounts() const { return m_aUseCounts; }
    void SetUseCounts(const std::array<int, EFFECT_ROWS>& counts) { m_aUseCounts = counts; }
    const CSequenceThumbnails& Thumbnails() const { return m_Thumbs; }
    bool SequenceFull() const { return Entries() >= MAX_SEQUENCE; }
    // A title for the window: the last one UpdateTitle made.
    const std::string& Title() const { return m_szTitle; }
    void UpdateTitle(int iZoomPcent);

private:
    // The message shown when no image may be added.
    void SequenceFullMessage() const;
    bool ShowCurrentAfterMove(int iNew);
    void InitUseCounts();
    void StopMulti() { m_Batcher.Stop(); }

    CMivoApp& m_App;
    CZarfView m_View;
    int m_iAALevel = 2;
    int m_iCurrImage = 0;
    int m_iPrevImage = 0;
    int m_GenMode = NOGEN;
    std::string m_szDocName;
    std::string m_szSourcePath;
    std::array<CSavedAs, MAX_SEQUENCE> m_SavedAs{};
    std::string m_szVectorFile;
    std::unique_ptr<CDADC> m_pOrgDC;
    CFilSpec m_FilSpec;
    // The specification the worker reads: a copy of m_FilSpec made at the start,
    // so the dialogs may never edit what a running generation uses.
    CFilSpec m_RunSpec;
    std::vector<CFilSpec> m_Sequence;
    CSequenceThumbnails m_Thumbs;
    std::array<int, EFFECT_ROWS> m_aUseCounts{};
    CBatcher m_Batcher;
    int m_iMultiCount = 10;
    bool m_bBordered = false;
    bool m_bModified = true;
    bool m_bResultTaken = false;
    std::string m_szTitle;
};
