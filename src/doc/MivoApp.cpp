/*
 * Owns the open documents, starts and shuts down the program, and turns command ids into actions
 * on the application or the active document. Documents live as unique_ptrs in m_Docs; m_pActive
 * always points at one of them or is null, and m_iOpenDocs counts the originals that opened
 * successfully. RunCommand checks IsEnabled, handles application-wide ids itself, then looks
 * document commands up in a table. Image generation runs on a thread watched through m_Generation:
 * Poll pumps it on the UI thread, WaitForGeneration and RunUntilIdle loop over Poll, and Tick1500
 * drives a multi-image run one step per call through MultipleF7.
 */
#include "MivoApp.h"

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ThreadPool.h"
#include "doc/ImageCache.h"
#include "engine/Pipeline.h"
#include "engine/Textures.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

namespace {

// A hint for when the current image reaches 1, 2 or 3; entry i-1 belongs to image i, and iPicture
// goes to UiPort().Guidance with the text.
struct CGuidance {
    int iPicture;
    const char* pszText;
};

constexpr CGuidance GUIDANCE[] = {
    {237, "Now you have created your first image you can use the F7 key to create another image "
          "(or use the single lightning bolt icon)"},
    {275, "Now you have 2 images in the sequence, use the cursor keys to see the images you "
          "created previously, or use the icons shown above."},
    {277, "Now you have 3 images try the sequence overview dialog by clicking on the icon in the "
          "tool bar (see the copy shown above this message)."},
};

// Sleep between polls in WaitForGeneration, taken only when Poll reported nothing.
constexpr int POLL_MS = 20;

} // namespace

CMivoApp::CMivoApp() = default;

bool CMivoApp::StartUp(const CStartOptions& options) {
    SetUiThread();
    CStartOptions opts = options;
    // The caller's hook is captured by value before opts.afterFolders is replaced, so the wrapper
    // calls that hook last and never itself.
    opts.afterFolders = [this, hook = options.afterFolders](const CFolders& folders) {
        // The cache folder is set before anything else, since the cache deletes only files inside
        // it.
        TheImageCache().SetTempFolder(folders.szTempDir);
        // Files a killed or crashed writer left half-written go at start-up.
        RemoveStaleTempFiles(folders.szTempDir);
        RemoveStaleTempFiles(folders.szPresetsDir);
        SetImageCacheSize(IMAGE_CACHE_APP_SIZE);
        SetPresetsFolder(folders.szPresetsDir);
        SetTexturesFolder(folders.szTexturesDir);
        if (hook) hook(folders);
    };
    // m_bStarted decides whether ShutDown calls ExitApplication.
    m_bStarted = StartApplication(m_Settings, m_Folders, opts);
    SetJpgQuality(m_Settings.iJpgQuality);
    SetRenderThreads(m_Settings.iThreads);
    return m_bStarted;
}

// Closing the documents first also stops and waits out any running generation; clearing m_bStarted
// makes a second call skip ExitApplication.
void CMivoApp::ShutDown() {
    CloseAllDocuments();
    if (m_bStarted) ExitApplication(m_Settings, m_Folders, true);
    m_bStarted = false;
}

CMivoApp::~CMivoApp() = default;

// A pointer that is not in m_Docs is ignored, so m_pActive never points at a document this object
// does not own.
void CMivoApp::SetActiveDocument(CZarfFilterDoc* pDoc) {
    for (const auto& p : m_Docs)
        if (p.get() == pDoc) {
            m_pActive = pDoc;
            return;
        }
}

// Only original documents count; NewDocumentFromDib uses this to find a free "Image" name.
int CMivoApp::CountDocumentsNamed(const std::string& szName) const {
    return static_cast<int>(std::count_if(m_Docs.begin(), m_Docs.end(), [&](const auto& p) {
        return p->Original() && p->DocName() == szName;
    }));
}

// Takes ownership and makes the new document active; the returned pointer stays valid until
// DestroyDocument erases it.
CZarfFilterDoc* CMivoApp::AddDocument(std::unique_ptr<CZarfFilterDoc> pDoc) {
    m_Docs.push_back(std::move(pDoc));
    m_pActive = m_Docs.back().get();
    return m_pActive;
}

void CMivoApp::DestroyDocument(CZarfFilterDoc* pDoc) {
    auto it =
        std::find_if(m_Docs.begin(), m_Docs.end(), [&](const auto& p) { return p.get() == pDoc; });
    if (it == m_Docs.end()) return;
    // Original() is read before the erase frees the document; the open count never goes below
    // zero.
    if (pDoc->Original() && m_iOpenDocs > 0) --m_iOpenDocs;
    m_Docs.erase(it);
    // The last remaining document becomes active, or none.
    m_pActive = m_Docs.empty() ? nullptr : m_Docs.back().get();
}

// Refused while a generation or a batch run is going. The document is added and made active first,
// then destroyed if reading fails, so only a successful open raises m_iOpenDocs.
CZarfFilterDoc* CMivoApp::OpenDocumentFile(const char* pszPath) {
    if (!IsIdle()) return nullptr;
    CZarfFilterDoc* pDoc = nullptr;
    try {
        pDoc = AddDocument(std::make_unique<CZarfFilterDoc>(*this));
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open another image.");
        return nullptr;
    }
    if (!pDoc->ReadInBitmapfile(pszPath)) {
        DestroyDocument(pDoc);
        return nullptr;
    }
    ++m_iOpenDocs;
    return pDoc;
}

// i is the recent-file slot; an unused slot gives null without opening anything.
CZarfFilterDoc* CMivoApp::OpenRecentFile(int i) {
    std::string szPath;
    if (!OpenMRUEntry(m_Settings, i, szPath)) return nullptr;
    return OpenDocumentFile(szPath.c_str());
}

CZarfFilterDoc* CMivoApp::NewDocumentFromDib(const CDibBytes& dib, double dBorderPercent,
                                             COLORREF colBorder, bool bChooseEffect,
                                             bool bAllowResizePrompt) {
    if (dib.empty()) {
        Message("CNDPFD: Null dib handle");
        return nullptr;
    }
    CZarfFilterDoc* pDoc = nullptr;
    try {
        pDoc = AddDocument(std::make_unique<CZarfFilterDoc>(*this));
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to open another image.");
        return nullptr;
    }
    // "Image%d" by the paste counter, skipping a name an open document has.
    while (CountDocumentsNamed("Image" + std::to_string(m_iPasteCounter)) > 0)
        ++m_iPasteCounter;
    const std::string szName = "Image" + std::to_string(m_iPasteCounter);
    if (!pDoc->SetDocBitmap(dib, szName.c_str(), true, dBorderPercent, colBorder, bChooseEffect,
                            bAllowResizePrompt)) {
        ZLog(LOG_ERROR, "CNDPFD:Could not SetDocBitmap from clipboard");
        DestroyDocument(pDoc);
        return nullptr;
    }
    // The counter advances only after success, so a failed paste leaves its number for the next
    // one.
    ++m_iPasteCounter;
    ++m_iOpenDocs;
    return pDoc;
}

bool CMivoApp::CloseDocument(CZarfFilterDoc* pDoc) {
    if (!pDoc) return false;
    // SaveModified is asked only when CanCloseFrame agrees; either refusal leaves the document
    // open.
    if (!pDoc->CanCloseFrame() || !pDoc->SaveModified()) return false;
    DestroyDocument(pDoc);
    return true;
}

void CMivoApp::CloseAllDocuments() {
    // Generation is stopped and waited out before any document is destroyed.
    if (IsThreadRunning()) {
        m_Generation.RequestStop();
        WaitForGeneration();
    }
    // Removing from the back keeps each erase at the end of m_Docs.
    while (!m_Docs.empty())
        DestroyDocument(m_Docs.back().get());
}

// Idle means no generation thread and no active batch run on the active document.
bool CMivoApp::IsIdle() const {
    if (IsThreadRunning()) return false;
    return !(m_pActive && m_pActive->Batcher().IsActive());
}

void CMivoApp::OnStop() {
    // The stop request also tells the generation whether a batch run is active.
    m_Generation.RequestStop(m_pActive && m_pActive->Batcher().IsActive());
}

// Returns false when the generation poll reported nothing. Otherwise the client document's current
// image becomes the pending hint, shown now or by a later ShowPendingGuidance call.
bool CMivoApp::Poll(bool bShowGuidanceNow) {
    ShowQueuedBoxes();
    auto* pDoc = dynamic_cast<CZarfFilterDoc*>(m_Generation.Client());
    if (!m_Generation.Poll()) return false;
    if (pDoc) m_iPendingGuidance = pDoc->CurrentImage();
    if (bShowGuidanceNow) ShowPendingGuidance();
    return true;
}

void CMivoApp::ShowPendingGuidance() {
    // The exchange clears the pending hint, so it is handled once even when skipped; 1..3 matches
    // the three GUIDANCE entries.
    const int i = std::exchange(m_iPendingGuidance, 0);
    if (!m_bGuidance || i < 1 || i > 3) return;
    // Never in the middle of a run of images or a queued one: the box would
    // hold it up. Each hint once a run; stepping back does not repeat it.
    if (IsThreadRunning() || (m_pActive && m_pActive->Batcher().IsActive())) return;
    // Example: i = 2 gives bit 0b100 and GUIDANCE[1]; once the bit is set, reaching image 2 again
    // shows nothing.
    const unsigned uBit = 1u << i;
    if (m_uGuidanceShown & uBit) return;
    m_uGuidanceShown |= uBit;
    UiPort().Guidance(GUIDANCE[i - 1].iPicture, GUIDANCE[i - 1].pszText);
}

void CMivoApp::Tick1500() {
    // A timer firing inside a modal question of the step before waits its turn.
    if (m_bInTick || IsThreadRunning()) return;
    // One step of a multi-image run per call.
    m_bInTick = true;
    MultipleF7(m_pActive);
    m_bInTick = false;
}

void CMivoApp::MultipleF7(CZarfFilterDoc* pDoc) {
    if (!pDoc) return;
    // The pointer is checked against m_Docs so a destroyed document is never used.
    if (std::none_of(m_Docs.begin(), m_Docs.end(),
                     [&](const auto& p) { return p.get() == pDoc; })) {
        ZLog(LOG_ERROR, "CMivoApp::MultipleF7, bad doc pointer");
        return;
    }
    CBatcher& batcher = pDoc->Batcher();
    if (batcher.GetImagesToDo() == 0) return;
    // Modes 0, 1 and 2 run the same actions as the wizard, variations and vignette commands; an
    // unknown mode ends the run.
    switch (batcher.m_iMode) {
    case 0:
        pDoc->DoAllRandom(false);
        break;
    case 1:
        pDoc->OnVariations();
        break;
    case 2:
        pDoc->DoAllRandom(true);
        break;
    default:
        ZLog(LOG_ERROR, "CMivoApp::MultipleF7,bad MultiMode.");
        batcher.Stop();
        return;
    }
    // A step that started nothing (a full sequence, a refused start) ends the run.
    if (!IsThreadRunning()) batcher.Stop();
}

// Polls until the generation thread ends, calling pfnTick on every pass; it sleeps only when Poll
// did nothing, so queued results are taken at once.
void CMivoApp::WaitForGeneration(const std::function<void()>& pfnTick) {
    while (IsThreadRunning()) {
        if (pfnTick) pfnTick();
        if (!Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

// Alternates waiting and ticking until the active document has no batch run, or a tick starts no
// thread; a run of three images needs three passes.
void CMivoApp::RunUntilIdle(const std::function<void()>& pfnTick) {
    for (;;) {
        WaitForGeneration(pfnTick);
        if (!m_pActive || !m_pActive->Batcher().IsActive()) return;
        if (pfnTick) pfnTick();
        Tick1500();
        if (!IsThreadRunning()) return;
    }
}

// The dialog starts from the saved settings; cancelling returns false and leaves them. An accepted
// 55 percent is clamped to 40 and stored as the new default.
bool CMivoApp::AskBorder(double& dPercent, COLORREF& col) {
    dPercent = m_Settings.dBorderPercent;
    col = m_Settings.colBorder;
    if (!UiPort().BorderDialog(dPercent, col)) return false;
    dPercent = std::clamp(dPercent, 0.0, 40.0);
    m_Settings.dBorderPercent = dPercent;
    m_Settings.colBorder = col;
    return true;
}

// The border is asked for before the clipboard is read; a plain paste uses no border and colour 0.
void CMivoApp::OnEditPaste(bool bBordered) {
    if (IsThreadRunning()) return;
    double dBorder = 0.0;
    COLORREF col = 0;
    if (bBordered && !AskBorder(dBorder, col)) return;
    CDibBytes dib;
    if (!UiPort().ClipboardGet(dib) || dib.empty()) {
        Message("The clipboard does not contain a bitmap raster image");
        return;
    }
    NewDocumentFromDib(dib, dBorder, col, true, true);
}

void CMivoApp::ResizeAndPaste() {
    if (IsThreadRunning()) return;
    CDibBytes dib;
    if (!UiPort().ClipboardGet(dib) || dib.empty()) {
        ZLog(LOG_ERROR, "ResizeAndPaste,The clipboard does not contain a bitmap raster image");
        return;
    }
    // A bad_alloc is swallowed here and reported through the null check below.
    std::unique_ptr<CDADC> pImage;
    try {
        pImage = CDADC::CreateBitmapDADC(dib, 0.0, 0);
    } catch (const std::bad_alloc&) {}
    if (!pImage) {
        ZLog(LOG_ERROR, "ResizeAndPaste, imagetodib failed\nNot enough memory.");
        return;
    }
    const double q = m_dPasteResizePercent;
    CResizeRequest req;
    req.iWidth = pImage->Width();
    req.iHeight = pImage->Height();
    // Example: 800 by 600 at 50 percent offers 400 by 300 in the dialog.
    req.iNewWidth = static_cast<int>(pImage->Width() * q / 100.0);
    req.iNewHeight = static_cast<int>(pImage->Height() * q / 100.0);
    req.dPercent = q;
    if (!UiPort().ResizeImageDialog(req)) return;
    // The requested size is held to at least 1 by 1.
    if (!ResizeImage(pImage, SIZE{std::max(1, req.iNewWidth), std::max(1, req.iNewHeight)})) return;
    CDibBytes resized;
    try {
        resized =
            gdi::MakeDib24(pImage->Width(), pImage->Height(), pImage->Bits(), pImage->Stride());
    } catch (const std::bad_alloc&) {
        ZLog(LOG_ERROR, "ResizeAndPaste, imagetodib failed\nNot enough memory.");
        return;
    }
    // The source image is freed before the new document is built.
    pImage.reset();
    // The percent is remembered only when the new document was made.
    if (NewDocumentFromDib(resized, 0.0, 0, true, false)) m_dPasteResizePercent = req.dPercent;
}

void CMivoApp::OnCopy(bool bBordered) {
    if (!m_pActive) return;
    double dBorder = 0.0;
    COLORREF col = 0;
    if (bBordered && !AskBorder(dBorder, col)) return;
    m_pActive->View().CopyWithBorder(dBorder, col);
}

// Copies the view through the clipboard into a new document, then clears the clipboard.
void CMivoApp::OnCopyPasteInternal() {
    if (!m_pActive) return;
    if (!m_pActive->View().CopyWithBorder(0.0, 0)) return;
    OnEditPaste(false);
    UiPort().ClipboardClear();
}

void CMivoApp::MagicFramer() {
    if (!IsIdle()) return;
    CZarfFilterDoc* pDoc = m_pActive;
    if (!pDoc) return;
    // An unbordered document is copied and pasted as a new document with a 5 percent white border,
    // with no effect prompt.
    if (!pDoc->IsBordered()) {
        if (!pDoc->View().CopyWithBorder(0.0, 0)) return;
        CDibBytes dib;
        if (!UiPort().ClipboardGet(dib)) return;
        pDoc = NewDocumentFromDib(dib, 5.0, RGB(255, 255, 255), false, true);
        if (!pDoc) return;
        // The new document became active in AddDocument, so it is taken from m_pActive.
        pDoc = m_pActive;
        if (!pDoc) {
            ZLog(LOG_ERROR, "MagicFramer 2nd call to GetActievDoc failed");
            return;
        }
        // Marked bordered so a later call does not frame it again.
        pDoc->SetBordered();
    }
    pDoc->StartMultiF7(false);
}

void CMivoApp::OnImageQuality() {
    if (m_pActive) m_pActive->OnImageQuality();
}

// Ids after which RunCommand repaints the view.
bool IsZoomCommand(int iId) {
    switch (iId) {
    case ID_ZOOM_30:
    case ID_ZOOM_50:
    case ID_ZOOM_70:
    case ID_ZOOM_NORMAL:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        return true;
    default:
        return false;
    }
}

// Application-wide fields are always filled; document fields only when the active document is an
// original.
CCommandState CMivoApp::CommandState() const {
    CCommandState st;
    st.bIdle = IsIdle();
    st.bThreadRunning = IsThreadRunning();
    st.bHostEditor = m_bHostEditor;
    for (int i = 0; i < MRU_COUNT; ++i)
        st.abRecentSlotEmpty[i] = !IsMRUEntryUsed(m_Settings, i);
    const CZarfFilterDoc* pDoc = m_pActive;
    if (!pDoc || !pDoc->Original()) return st;
    st.bDocumentOpen = true;
    st.bViewHasImage = pDoc->View().Surface() != nullptr;
    st.iCurrImage = pDoc->CurrentImage();
    st.nEntries = pDoc->Entries();
    st.bSequenceFull = pDoc->SequenceFull();
    // Index 0 and indexes past the entries never count; with 3 entries, image 3 gives false.
    st.bVectorEffect = st.iCurrImage > 0 && st.iCurrImage < st.nEntries &&
                       pDoc->Entry(st.iCurrImage).HasVectorOutput();
    st.bFrameShown = true;
    st.iZoomPcent = pDoc->View().Zoom();
    return st;
}

bool CMivoApp::RunCommand(int iId) {
    // Returns true when a command was dispatched, even if its action then declined; false when it
    // is disabled, needs a document and there is none, or is not listed here.
    if (!IsEnabled(iId)) return false;
    CZarfFilterDoc* pDoc = m_pActive;
    // Example: ID_FILE_MRU_FIRST + 2 opens recent slot 2.
    if (iId >= ID_FILE_MRU_FIRST && iId < ID_FILE_MRU_FIRST + MRU_COUNT) {
        OpenRecentFile(iId - ID_FILE_MRU_FIRST);
        return true;
    }
    // These run before the document check, so they work with no document open.
    switch (iId) {
    case ID_FILE_OPEN:
        OpenDocumentFile(nullptr);
        return true;
    case ID_EDIT_PASTE:
        OnEditPaste(false);
        return true;
    case ID_EDIT_PASTE_BORDERED:
        OnEditPaste(true);
        return true;
    case ID_PASTE_RESIZED:
        ResizeAndPaste();
        return true;
    case ID_MAGIC_FRAMER:
        MagicFramer();
        return true;
    case ID_STOP:
        OnStop();
        return true;
    default:
        break;
    }
    if (!pDoc) return false;
    if (iId == ID_FILE_CLOSE) return CloseDocument(pDoc), true;
    if (iId == ID_EDIT_COPY || iId == ID_EDIT_COPY_BORDERED) {
        OnCopy(iId == ID_EDIT_COPY_BORDERED);
        return true;
    }
    if (iId == ID_COPY_PASTE_INTERNAL) return OnCopyPasteInternal(), true;
    if (iId == ID_SAVE_TO_HOST) return SaveToHost(*pDoc), true;
    using PFNDocCommand = void (*)(CZarfFilterDoc&);
    // Built once; lambdas without captures convert to plain function pointers.
    static const std::pair<int, PFNDocCommand> s_aDocCommands[] = {
        {ID_FILE_SAVE, [](CZarfFilterDoc& d) { d.OnFileSave(); }},
        {ID_FILE_SAVE_AS, [](CZarfFilterDoc& d) { d.OnFileSave(); }},
        {ID_TO_FIRST, [](CZarfFilterDoc& d) { d.OnToFirst(); }},
        {ID_GO_BACK, [](CZarfFilterDoc& d) { d.OnGoBack(); }},
        {ID_GO_FORWARD, [](CZarfFilterDoc& d) { d.OnGoForward(); }},
        {ID_TO_LAST, [](CZarfFilterDoc& d) { d.OnToLast(); }},
        {ID_CHOOSE_EFFECT, [](CZarfFilterDoc& d) { d.OnSetFilter(); }},
        {ID_WIZARD, [](CZarfFilterDoc& d) { d.DoAllRandom(false); }},
        {ID_VARIATIONS, [](CZarfFilterDoc& d) { d.OnVariations(); }},
        {ID_VIGNETTE, [](CZarfFilterDoc& d) { d.DoAllRandom(true); }},
        {ID_OVERVIEW, [](CZarfFilterDoc& d) { d.OnSequenceOverview(); }},
        {ID_MULTIPLE, [](CZarfFilterDoc& d) { d.StartMultiF7(true); }},
        {ID_DELETE_IMAGE, [](CZarfFilterDoc& d) { d.OnDeleteImage(); }},
        {ID_EFFECT_SETTINGS, [](CZarfFilterDoc& d) { d.OnEffectSettings(); }},
        {ID_IMAGE_QUALITY, [](CZarfFilterDoc& d) { d.OnImageQuality(); }},
        {ID_IMAGE_PROPERTIES, [](CZarfFilterDoc& d) { d.OnImageProperties(); }},
        {ID_ZOOM_30, [](CZarfFilterDoc& d) { d.View().SetZoom(30); }},
        {ID_ZOOM_50, [](CZarfFilterDoc& d) { d.View().SetZoom(50); }},
        {ID_ZOOM_70, [](CZarfFilterDoc& d) { d.View().SetZoom(70); }},
        {ID_ZOOM_NORMAL, [](CZarfFilterDoc& d) { d.View().SetZoom(100); }},
        {ID_ZOOM_IN, [](CZarfFilterDoc& d) { d.View().ZoomIn(); }},
        {ID_ZOOM_OUT, [](CZarfFilterDoc& d) { d.View().ZoomOut(); }},
        {ID_SAVE_VECTORS, [](CZarfFilterDoc& d) { d.OnSaveVectors(); }},
        {ID_SAVE_PRESET, [](CZarfFilterDoc& d) { d.OnSavePreset(); }},
        {ID_LOAD_PRESET, [](CZarfFilterDoc& d) { d.OnLoadPreset(); }},
        {ID_TWIDDLE, [](CZarfFilterDoc& d) { d.OnTwiddle(); }},
        {ID_AREA_SELECTION, [](CZarfFilterDoc& d) { d.OnAreaSelection(); }},
    };
    // Linear search; the first entry with the id runs.
    for (const auto& [iCommand, pfn] : s_aDocCommands) {
        if (iCommand != iId) continue;
        pfn(*pDoc);
        if (IsZoomCommand(iId)) UiPort().InvalidateView(*pDoc);
        return true;
    }
    return false; // a command of the windows themselves
}
