// The application without its windows: the open documents and the active one,
// the settings, the one generation thread, the idle test and the command
// dispatch every front end shares. The GUI calls Poll() from a short timer and
// Tick1500() from the multiple-image timer; the command-line tool and the tests
// call them in a loop. Nothing here sleeps.
#pragma once

#include "app/Commands.h"
#include "app/Folders.h"
#include "app/Settings.h"
#include "doc/Generation.h"
#include "doc/UiPort.h"
#include "doc/ZarfDoc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Command ids the document layer handles.
enum : int {
    ID_FILE_OPEN = 32782,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_CLOSE = 57602,
    ID_EDIT_COPY = 57634,
    ID_EDIT_COPY_BORDERED = 32856,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_PASTE_BORDERED = 32855,
    ID_COPY_PASTE_INTERNAL = 32770,
    ID_TO_FIRST = 32803,
    ID_GO_BACK = 32773,
    ID_GO_FORWARD = 32774,
    ID_TO_LAST = 32801,
    ID_CHOOSE_EFFECT = 32788,
    ID_WIZARD = 32769,
    ID_VARIATIONS = 32780,
    ID_VIGNETTE = 32843,
    ID_OVERVIEW = 32771,
    ID_MULTIPLE = 32853,
    ID_MAGIC_FRAMER = 32857,
    ID_DELETE_IMAGE = 32864,
    ID_EFFECT_SETTINGS = 32781,
    ID_IMAGE_QUALITY = 32786,
    ID_IMAGE_PROPERTIES = 32804,
    ID_ZOOM_30 = 32850,
    ID_ZOOM_50 = 32809,
    ID_ZOOM_70 = 32851,
    ID_ZOOM_NORMAL = 32811,
    ID_ZOOM_IN = 32806,
    ID_ZOOM_OUT = 32807,
    ID_SAVE_VECTORS = 32865,
    ID_SAVE_PRESET = 32866,
    ID_LOAD_PRESET = 32867,
    ID_TWIDDLE = 32861,
    ID_PASTE_RESIZED = 32863,
    ID_AREA_SELECTION = 1019,
    ID_SAVE_TO_HOST = 32869,
};

// The view-size commands.
bool IsZoomCommand(int iId);

class CMivoApp {
public:
    CMivoApp();
    ~CMivoApp();
    CMivoApp(const CMivoApp&) = delete;
    CMivoApp& operator=(const CMivoApp&) = delete;

    // The start-up steps without windows: settings, folders, log, temporary
    // files cleared, then the image cache, presets and textures pointed at
    // their folders; boxes from the worker wait for this thread. False when no
    // usable temporary folder exists.
    bool StartUp(const CStartOptions& options);
    // A normal exit: the documents go (their cache files with them), then the
    // settings are written and the temporary files cleared.
    void ShutDown();
    const CFolders& Folders() const { return m_Folders; }

    CAppSettings& Settings() { return m_Settings; }
    const CAppSettings& Settings() const { return m_Settings; }
    CGenerationThread& Generation() { return m_Generation; }
    // Running as a host program's editor (no recent-file entries, no wizard).
    bool IsHostEditor() const { return m_bHostEditor; }
    void SetHostEditor(bool b) { m_bHostEditor = b; }
    // Makes the application the host's editor; saving an image for the host
    // (its command, the close question's Yes) then goes through pfnSave.
    void SetHostSave(std::function<bool(CZarfFilterDoc&)> pfnSave) {
        m_pfnHostSave = std::move(pfnSave);
        m_bHostEditor = true;
    }
    bool SaveToHost(CZarfFilterDoc& doc) { return m_pfnHostSave && m_pfnHostSave(doc); }

    // Documents.
    const std::vector<std::unique_ptr<CZarfFilterDoc>>& Documents() const { return m_Docs; }
    CZarfFilterDoc* ActiveDocument() const { return m_pActive; }
    void SetActiveDocument(CZarfFilterDoc* pDoc);
    // Open documents (with an original) named exactly so.
    int CountDocumentsNamed(const std::string& szName) const;
    int OpenDocumentCount() const { return m_iOpenDocs; }
    // File | Open (nullptr: ask with the dialog), drag and drop, recent files:
    // the new active document, or nullptr when nothing was opened.
    CZarfFilterDoc* OpenDocumentFile(const char* pszPath);
    CZarfFilterDoc* OpenRecentFile(int i);
    // A new document from a DIB, named "Image%d".
    CZarfFilterDoc* NewDocumentFromDib(const CDibBytes& dib, double dBorderPercent,
                                       COLORREF colBorder, bool bChooseEffect,
                                       bool bAllowResizePrompt);
    // Closes a document after its save question; false when it stays open.
    bool CloseDocument(CZarfFilterDoc* pDoc);
    // At exit: closes every document without questions.
    void CloseAllDocuments();

    // Generation state.
    bool IsThreadRunning() const { return m_Generation.IsRunning(); }
    bool IsIdle() const;
    void OnStop();
    // The poll timer: processes the end of a finished generation and shows
    // the guidance for the first images. True when an end was processed. A
    // front end that wants to tidy its windows first passes false and calls
    // ShowPendingGuidance afterwards.
    bool Poll(bool bShowGuidanceNow = true);
    void ShowPendingGuidance();
    // The multiple-image timer (every 1.5 s).
    void Tick1500();
    void MultipleF7(CZarfFilterDoc* pDoc);
    // Waits for the running generation by polling (command-line tool, tests):
    // pfnTick is called between polls, e.g. to draw progress or raise an abort.
    void WaitForGeneration(const std::function<void()>& pfnTick = {});
    // Runs polls and multiple-image ticks until nothing is left to do.
    void RunUntilIdle(const std::function<void()>& pfnTick = {});

    // Clipboard and application commands.
    void OnEditPaste(bool bBordered);
    void ResizeAndPaste();
    void OnCopy(bool bBordered);
    void OnCopyPasteInternal();
    void MagicFramer();
    void OnImageQuality();

    // Commands: the enabling snapshot and the dispatch. Run refuses a disabled
    // command (false) the way a disabled menu entry or key does nothing.
    CCommandState CommandState() const;
    bool IsEnabled(int iId) const { return IsCommandEnabled(iId, CommandState()); }
    bool RunCommand(int iId);

    // Guidance after the first generated images ("Some extra help"), each
    // hint at most once a run.
    void SetGuidanceEnabled(bool b) { m_bGuidance = b; }
    bool GuidanceEnabled() const { return m_bGuidance; }

private:
    // The "Border Size and Color" dialog started with the last values, which
    // it stores again after OK (the percentage kept to 0..40).
    bool AskBorder(double& dPercent, COLORREF& col);
    CZarfFilterDoc* AddDocument(std::unique_ptr<CZarfFilterDoc> pDoc);
    void DestroyDocument(CZarfFilterDoc* pDoc);

    CAppSettings m_Settings;
    CFolders m_Folders;
    bool m_bStarted = false;
    std::vector<std::unique_ptr<CZarfFilterDoc>> m_Docs;
    // Declared after the documents, so it goes first: a worker still running
    // at exit is stopped and joined while the document it reads still exists.
    CGenerationThread m_Generation;
    CZarfFilterDoc* m_pActive = nullptr;
    int m_iOpenDocs = 0;
    int m_iPasteCounter = 1;
    double m_dPasteResizePercent = 100.0;
    bool m_bHostEditor = false;
    std::function<bool(CZarfFilterDoc&)> m_pfnHostSave;
    bool m_bGuidance = true;
    bool m_bInTick = false;
    int m_iPendingGuidance = 0;    // the image index whose guidance is due, 0 none
    unsigned m_uGuidanceShown = 0; // bit i: the hint for image i was shown this run
};
