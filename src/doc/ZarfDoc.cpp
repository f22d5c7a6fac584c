/*
 * Implements the image document: one original image and a sequence of effect specifications, index
 * 0 standing for the original and each later entry a generated picture, remade from its
 * specification or read back from the image cache. Opening decodes a file or DIB, gives the
 * document a name no other open document has and keeps a copy of the view's surface as the
 * original. Commands change the current specification, push a new entry and hand a copy to the
 * application's generation thread, whose end comes back through TakeResult and
 * DoGenerationEndedAction. Saved names and thumbnails are kept per index beside the sequence, and
 * every question or file choice goes through the user-interface port.
 */
#include "ZarfDoc.h"

#include "ImageCache.h"
#include "MivoApp.h"
#include "UiPort.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "engine/FilterRegistry.h"
#include "engine/Recipe.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"
#include "imaging/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <strings.h>

namespace {

// Images narrower or lower than this are refused on opening.
constexpr int MIN_IMAGE_SIDE = 20;
// A document name is cut below this length, and a title this long or longer is dropped.
constexpr int DOC_NAME_BYTES = 256;
constexpr int TITLE_BYTES = 256;

// The newer formats follow the first five and "All Files", so the filter
// numbers kept in the settings keep their meaning.
constexpr const char IMAGE_FILTER[] =
    "Bitmap   (*.BMP)|*.BMP|Targa    (*.TGA)|*.TGA|Jpeg     (*.JPG)|*.JPG|Pcx      (*.PCX)|*.PCX|"
    "PNG      (*.PNG)|*.PNG|All Files(*.*)|*.PNG;*.TGA;*.BMP;*.JPG;*.PCX;*.WEBP;*.TIF;*.TIFF;"
    "*.HEIF;*.HEIC;*.AVIF|WebP (*.WEBP)|*.WEBP|TIFF (*.TIF;*.TIFF)|*.TIF;*.TIFF|HEIF and AVIF "
    "(*.HEIF;*.HEIC;*.AVIF)|*.HEIF;*.HEIC;*.AVIF|";
// One entry per element of IMAGE_EXTENSIONS, so a filter index minus one indexes that array.
constexpr const char SAVE_FILTER[] =
    "Bitmap   (*.BMP)|*.BMP|Targa    (*.TGA)|*.TGA|Jpeg     "
    "(*.JPG)|*.JPG|Pcx      (*.PCX)|*.PCX|PNG      (*.PNG)|*.PNG|WebP (*.WEBP)|*.WEBP|TIFF "
    "(*.TIF)|*.TIF|AVIF (*.AVIF)|*.AVIF|HEIF (*.HEIC)|*.HEIC|";
// The image extensions in the order of the save filter above.
constexpr const char* IMAGE_EXTENSIONS[] = {"BMP",  "TGA", "JPG",  "PCX", "PNG",
                                            "WEBP", "TIF", "AVIF", "HEIC"};
constexpr int IMAGE_EXTENSION_COUNT = int(std::size(IMAGE_EXTENSIONS));
// Presets are saved and loaded through this single filter.
constexpr const char PRESET_FILTER[] = "ZarfPreset (*.Zrf)|*.Zrf|";
constexpr const char VECTOR_FILTER[] =
    "PostScript (*.PS)|*.PS|Encapsulated Postscript (*.EPS)|*.EPS|Scalable Vector Graphics "
    "(*.SVG)|*.SVG|";
// The vector types in the order of the filter, as the setting numbers them.
constexpr const char* VECTOR_EXTENSIONS[] = {"PS", "EPS", "SVG"};

// Effects the wizard starts with a lower or higher count, by type.

// The save filter's index of an extension's type (".tiff" is TIF's), or -1.
int ImageExtensionIndex(const char* pszExt) {
    // Both names go through FindImageType with a dummy file name, so spellings the loader treats
    // as one type map to the same index; a type of 0 or below never matches.
    if (!pszExt) return -1;
    const int iType = FindImageType((std::string("x.") + pszExt).c_str());
    for (int i = 0; iType > 0 && i < IMAGE_EXTENSION_COUNT; ++i)
        if (FindImageType((std::string("x.") + IMAGE_EXTENSIONS[i]).c_str()) == iType) return i;
    return -1;
}

// The text before the first dot.
std::string CutAtFirstDot(const std::string& sz) {
    // Without a dot, find gives npos and substr keeps the whole text; "holiday.final.jpg" gives
    // "holiday".
    return sz.substr(0, sz.find('.'));
}

// The effect's name, or the registry's "no effect" name, without the message a
// missing effect would give.
const char* EffectNameOf(const CFilSpec& spec) {
    // Checking for an effect first avoids the message asking a missing effect for its name would
    // give.
    return spec.Filter() ? spec.GetFilterName() : GetFilterRow(NULL_FILTER).pszName;
}

// A chosen name without an extension gets the one of the chosen filter.
std::string WithExtension(const std::string& szPath, const char* pszExt) {
    // An extension already typed is kept, even one of another format.
    if (FileExtension(szPath.c_str())) return szPath;
    return szPath + "." + pszExt;
}

} // namespace

// ---------------------------------------------------------------------------
// Multiple-image runs and thumbnails

bool CBatcher::SetImagesToDo(int n) {
    // Counts above MAX_SEQUENCE - 1 are refused with a log line and the old counts stay.
    if (n > MAX_SEQUENCE - 1) {
        ZLog(LOG_ERROR, "CBatcher::SetImagesToDo (%d)\n", n);
        return false;
    }
    // Both counters start at n; the total keeps the run's starting size beside the to-do count.
    m_iImagesToDo = m_iImagesTotal = n;
    return true;
}

int CBatcher::GetImagesToDo() const {
    // An out-of-range count reads as 0 images to do.
    if (m_iImagesToDo >= MAX_SEQUENCE + 1) {
        ZLog(LOG_ERROR, "CBatcher::GetImagesToDo error: %d images\n", m_iImagesToDo);
        return 0;
    }
    return m_iImagesToDo;
}

int CSequenceThumbnails::AddToThumbnails(const CDADC* pImage, const char* pszLabel) {
    // The thumbnail list holds at most MAX_SEQUENCE pictures; beyond that nothing is added and 0
    // is returned.
    if (Count() >= MAX_SEQUENCE) {
        ZLog(LOG_ERROR, "COvDlg::AddToThumbnails,\nImage overflow (max images = %d)", MAX_SEQUENCE);
        return 0;
    }
    if (!pImage || pImage->Width() < 1 || pImage->Height() <= 0) {
        ZLog(LOG_ERROR, "COvDlg::AddToThumbnails,\nBad size parameters (%d %d)",
             pImage ? pImage->Width() : 0, pImage ? pImage->Height() : 0);
        return 0;
    }
    std::unique_ptr<CDADC> pThumb;
    try {
        // The scale is 100 over the longer side: 800 by 600 gives 0.125.
        const double dScale = 100.0 / std::max(pImage->Width(), pImage->Height());
        pThumb = CreateScaledDADC(dScale, pImage);
    } catch (const std::bad_alloc&) {}
    // A failed allocation while scaling ends here too, with a message instead of a thrown
    // exception.
    if (!pThumb) {
        Message("COvDlg::AddToThumbnails,\nNULL image");
        return 0;
    }
    // Labels are cut to 8 characters; the new thumbnail becomes the current one and its index is
    // returned, 0 for the original that is added first.
    m_Thumbs.push_back({std::move(pThumb), std::string(pszLabel ? pszLabel : "").substr(0, 8)});
    m_iCurrent = Count() - 1;
    return m_iCurrent;
}

void CSequenceThumbnails::RemoveThumbnailAt(int iIndex) {
    // Index 0, the original's thumbnail, is never removed; the current index is pulled back when
    // it pointed past the new end.
    if (iIndex < 1 || iIndex >= Count()) return;
    m_Thumbs.erase(m_Thumbs.begin() + iIndex);
    m_iCurrent = std::min(m_iCurrent, Count() - 1);
}

const CDADC* CSequenceThumbnails::Thumbnail(int i) const {
    // An index outside the list gives nullptr rather than touching the vector.
    return i >= 0 && i < Count() ? m_Thumbs[static_cast<size_t>(i)].pImage.get() : nullptr;
}

std::string CSequenceThumbnails::Label(int i) const {
    return i >= 0 && i < Count() ? m_Thumbs[static_cast<size_t>(i)].szLabel : std::string();
}

// ---------------------------------------------------------------------------
// The document

CZarfFilterDoc::CZarfFilterDoc(CMivoApp& app) : m_App(app), m_View(app) {
    // The quality level starts from the settings, and the sequence starts with one entry, the
    // unfilled specification that stands for the original at index 0.
    m_iAALevel = app.Settings().iAALevel;
    m_Sequence.push_back(m_FilSpec);
    InitUseCounts();
}

CZarfFilterDoc::~CZarfFilterDoc() {
    // The name keys the document's files in the image cache, so they are removed with it; a
    // document that never got an image has no name and nothing to remove.
    if (!m_szDocName.empty()) RemoveDocCacheFiles(m_szDocName.c_str());
}

void CZarfFilterDoc::InitUseCounts() {
    for (int iRow = 0; iRow < EFFECT_ROWS; ++iRow) {
        const CFilterInfo* pInfo = GetFilterRow(iRow).pInfo;
        // Rows without effect information start at 3; these counts steer PickLeastUsedEffect
        // toward the effects used least.
        m_aUseCounts[static_cast<size_t>(iRow)] = pInfo ? pInfo->iInitialUseCount : 3;
    }
}

void CZarfFilterDoc::SequenceFullMessage() const {
    Message("The image sequence is full (%d images).\nUse the back-arrow key to step through the "
            "images already made,\nor delete some of them to make room.",
            MAX_SEQUENCE);
}

bool CZarfFilterDoc::ReadInBitmapfile(const char* pszPath) {
    ZLog(LOG_TRACE, "ReadInBitmapfile\n");
    CAppSettings& settings = m_App.Settings();
    std::string szPath;
    // A null path means asking with the open dialog; a given path skips the extension and
    // existence checks and goes straight to decoding.
    if (!pszPath) {
        CFileDialogRequest req;
        req.szTitle = "Select image to open";
        req.szFilter = IMAGE_FILTER;
        req.szDefaultExt = "*";
        // The setting counts from 0, the dialog's filter index from 1.
        req.iFilterIndex = settings.iReadExt + 1;
        req.szInitialDir = settings.szBmpDir;
        CFileDialogAnswer answer;
        if (!UiPort().OpenFileDialog(req, answer)) return false;
        // Only the first five formats and All Files are remembered: choosing WebP, the seventh
        // entry, stores 5, and the dialog next opens on All Files.
        settings.iReadExt = std::clamp(answer.iFilterIndex - 1, 0, 5);
        szPath = answer.szPath;
        if (ImageExtensionIndex(FileExtension(szPath.c_str())) < 0) {
            ZLog(LOG_ERROR, "This file has a format which is not supported:\n<%s>", szPath.c_str());
            return false;
        }
        if (std::error_code ec; !std::filesystem::is_regular_file(szPath, ec)) {
            ZLog(LOG_ERROR, "File <%s> does not exist", szPath.c_str());
            return false;
        }
    } else {
        szPath = pszPath;
    }
    CDibBytes dib;
    try {
        dib = LoadImageFileAsDIB(szPath.c_str());
    } catch (const std::bad_alloc&) {
        // Running out of memory while decoding ends as an invalid file.
        dib.clear();
    }
    if (dib.empty()) {
        ZLog(LOG_ERROR, "Invalid image file format");
        return false;
    }
    // A file that ends early still opens (the decoder fills the rest); the
    // user hears of it in passing, not through a box.
    const std::string szIncomplete = LastLoadWarning();
    if (DIBWidth(dib) < MIN_IMAGE_SIDE || DIBHeight(dib) < MIN_IMAGE_SIDE) {
        Message("The image must be at least\n%d by %d pixels.", MIN_IMAGE_SIDE, MIN_IMAGE_SIDE);
        return false;
    }
    // A host's editor adds nothing to the recent-file list; the folder is remembered either way
    // for the next dialog.
    if (!m_App.IsHostEditor()) AddToMRUList(settings, szPath.c_str());
    settings.szBmpDir = FolderOf(szPath);

    std::string szName = CutAtFirstDot(BaseNameOf(szPath));
    // A base name starting with a dot, such as ".hidden.png", leaves nothing before it.
    if (szName.empty()) {
        ZLog(LOG_ERROR, "Bad document name. Remember:\nDon't use dots in document names apart\n"
                        "from the extension of the file.");
        return false;
    }
    // At most 248 characters, leaving room within DOC_NAME_BYTES for a "-N" suffix.
    szName = szName.substr(0, DOC_NAME_BYTES - 8);
    // The name keys the document's cache files, so it must differ from every
    // open document's: the count of same-named documents gives the suffix, and
    // when that name is taken too (holiday and holiday-1 open, a third holiday)
    // the number goes on up.
    const int n = m_App.CountDocumentsNamed(szName);
    if (n > 0) {
        std::string szTry;
        for (int k = n;; ++k) {
            szTry = szName + "-" + std::to_string(k);
            if (m_App.CountDocumentsNamed(szTry) == 0) break;
        }
        szName = szTry;
    }
    // The open-image wizard is skipped for a host's editor or when the setting turns it off.
    const bool bSkipWizard = m_App.IsHostEditor() || !settings.bWizOn;
    m_szSourcePath = szPath;
    // The file is opened with no border, with the choose-effect dialog to follow and with the
    // resize prompt allowed.
    const bool bOpened = SetDocBitmap(dib, szName.c_str(), bSkipWizard, 0.0, 0, true, true);
    if (bOpened && !szIncomplete.empty())
        UiPort().StatusNote(BaseNameOf(szPath) + ": " + szIncomplete);
    return bOpened;
}

bool CZarfFilterDoc::SetDocBitmap(const CDibBytes& dib, const char* pszName, bool bSkipWizard,
                                  double dBorderPercent, COLORREF colBorder, bool bChooseEffect,
                                  bool bAllowResizePrompt) {
    if (dib.empty()) {
        ZLog(LOG_ERROR, "SDB:Strange pointers\n%p %p", static_cast<void*>(&m_View),
             static_cast<const void*>(dib.data()));
        return false;
    }
    // A document holds one original: a second call is refused rather than replacing it.
    if (m_pOrgDC) {
        ZLog(LOG_ERROR, "SDB:m_pOrgDC already allocated");
        return false;
    }
    if (!pszName || !*pszName) {
        ZLog(LOG_ERROR, "SDB: missing bitmap name");
        return false;
    }
    ZLog(LOG_TRACE, "SetDocBitmap(%s,dlg=%d)\n", pszName, bChooseEffect ? 1 : 0);
    m_szDocName = std::string(pszName).substr(0, DOC_NAME_BYTES - 1);
    // Borders are kept to 0..40 percent, and any positive border marks the document bordered.
    dBorderPercent = std::clamp(dBorderPercent, 0.0, 40.0);
    if (dBorderPercent > 0.0) m_bBordered = true;
    // The view turns the DIB into its surface, given the wizard, border and resize choices; null
    // means refused or cancelled, and nothing is kept.
    CDADC* pSurface =
        m_View.CreateViewBitmap(dib, bSkipWizard, dBorderPercent, colBorder, bAllowResizePrompt);
    if (!pSurface) return false;
    ZLog(LOG_TRACE, "SetDocBitmap proceeding %d pixels by %d pixels\n", pSurface->Width(),
         pSurface->Height());
    try {
        // The original is a separate copy, so generated pictures can later replace the view's
        // surface while the original stays.
        m_pOrgDC = std::make_unique<CDADC>(*pSurface);
    } catch (const std::bad_alloc&) {
        m_pOrgDC.reset();
    }
    if (!m_pOrgDC || !m_pOrgDC->IsValid()) {
        m_pOrgDC.reset();
        ZLog(LOG_ERROR, "CDADC::CreateBitmapDADC failed in CreateViewBitmap.\n");
        return false;
    }
    // The original is expected to be the first thumbnail, index 0.
    if (m_Thumbs.AddToThumbnails(m_pOrgDC.get(), m_szDocName.c_str()) != 0)
        ZLog(LOG_ERROR, "AddToThumbnails != 0. ");
    UiPort().InvalidateView(*this);
    if (bChooseEffect) {
        // The effect starts from the default preset and reads this original as its input before
        // the dialog opens.
        m_FilSpec.RestoreDefaultPreset();
        m_FilSpec.Context().pdcIn = m_pOrgDC.get();
        if (DoChooseFilterDlg()) GenerateNew(true);
    }
    return true;
}

bool CZarfFilterDoc::DoChooseFilterDlg() {
    // The dialog works on a copy, so Cancel leaves the document's specification as it was; the
    // seed is copied across explicitly.
    CFilSpec spec(m_FilSpec);
    spec.m_uSeed = m_FilSpec.m_uSeed;
    if (!UiPort().ChooseEffect(spec, m_pOrgDC.get())) return false;
    m_FilSpec = spec;
    // With an effect accepted, its parameters are kept rather than drawn afresh by GenerateNew.
    if (m_FilSpec.Filter()) m_FilSpec.SuppressNewParams();
    return true;
}

const char* CZarfFilterDoc::GetFilterName() const {
    return EffectNameOf(m_FilSpec);
}

void CZarfFilterDoc::LoadSpecOfCurrentImage() {
    // An index outside the sequence leaves the working specification unchanged.
    if (m_iCurrImage < 0 || m_iCurrImage >= Entries()) {
        ZLog(LOG_ERROR, "Cannot SPFUI, %d :: %d ", m_iCurrImage, Entries());
        return;
    }
    // The shown image's specification becomes the working one, so later commands act on what is on
    // screen.
    m_FilSpec = m_Sequence[static_cast<size_t>(m_iCurrImage)];
}

void CZarfFilterDoc::ShowCurrentImage() {
    // Index 0 shows the stored original; any other index is remade, or read from the cache, by
    // RunFilterImageThread.
    if (m_iCurrImage != 0)
        RunFilterImageThread(nullptr);
    else
        ShowOriginal();
}

void CZarfFilterDoc::ShowOriginal() {
    if (!m_pOrgDC) {
        ZLog(LOG_ERROR, "Bad DC pointer in OOB\nDrw=%p, Org=%p",
             static_cast<void*>(m_View.Surface()), static_cast<void*>(m_pOrgDC.get()));
        return;
    }
    // While a generation runs the view's surface is left for its result.
    if (m_App.IsThreadRunning()) return;
    try {
        // The view gets its own copy; the stored original is never handed over.
        m_View.SetSurface(std::make_unique<CDADC>(*m_pOrgDC));
    } catch (const std::bad_alloc&) {
        Message("Not enough memory to show the original image.");
        return;
    }
    m_iCurrImage = 0;
    UiPort().InvalidateView(*this);
}

std::string CZarfFilterDoc::TitleText(int iZoomPcent) const {
    // Formatted into twice the title size, then dropped below when TITLE_BYTES or longer.
    char sz[TITLE_BYTES * 2];
    const int n = Entries();
    if (m_iCurrImage == 0) {
        std::snprintf(sz, sizeof sz, "%s, (Original)", m_szDocName.c_str());
    } else {
        // With 6 entries and image 3 shown, the title reads "name, (effect), #3 of 5": the
        // original is not counted.
        const char* pszEffect = m_iCurrImage < n ? EffectNameOf(Entry(m_iCurrImage)) : "";
        const CSavedAs saved = GetSavedAs(m_iCurrImage);
        if (!saved.szFile.empty())
            std::snprintf(sz, sizeof sz, "%s, (%s), saved as:\"%s\"", m_szDocName.c_str(),
                          pszEffect, saved.szFile.c_str());
        else
            std::snprintf(sz, sizeof sz, "%s, (%s), #%d of %d", m_szDocName.c_str(), pszEffect,
                          m_iCurrImage, n - 1);
    }
    std::string szTitle = std::strlen(sz) < TITLE_BYTES ? sz : "";
    // At 50% zoom "[50%]" is appended; at 100% nothing is.
    if (iZoomPcent != 100) szTitle += "[" + std::to_string(iZoomPcent) + "%]";
    return szTitle;
}

void CZarfFilterDoc::UpdateTitle(int iZoomPcent) {
    m_szTitle = TitleText(iZoomPcent);
}

// ---------------------------------------------------------------------------
// Navigation

bool CZarfFilterDoc::ShowCurrentAfterMove(int iNew) {
    // The previous index is kept so an aborted regeneration can return to it.
    m_iPrevImage = m_iCurrImage;
    m_iCurrImage = iNew;
    LoadSpecOfCurrentImage();
    // REGEN marks the run as remaking an existing entry, so an abort restores the previous index
    // without dropping an entry.
    m_GenMode = REGEN;
    ShowCurrentImage();
    return true;
}

void CZarfFilterDoc::OnToFirst() {
    // Navigation does nothing while the application is busy.
    if (!m_App.IsIdle()) return;
    if (Entries() <= 0 || m_iCurrImage <= 0) {
        Message("OnToFirst, but nothing in buffer!");
        return;
    }
    ShowCurrentAfterMove(0);
}

void CZarfFilterDoc::OnGoBack() {
    if (!m_App.IsIdle()) return;
    if (Entries() < 2 || m_iCurrImage <= 0) {
        Message("OGB: Can't go back");
        m_iCurrImage = 0;
        return;
    }
    ShowCurrentAfterMove(m_iCurrImage - 1);
}

void CZarfFilterDoc::OnGoForward() {
    if (!m_App.IsIdle()) return;
    if (Entries() < 2) {
        Message("OGF (%d)\nI just can't go on...", m_iCurrImage);
        return;
    }
    if (m_iCurrImage >= Entries() - 1) {
        Message("OGF (%d)\nReally odd...", m_iCurrImage);
        return;
    }
    ShowCurrentAfterMove(m_iCurrImage + 1);
}

void CZarfFilterDoc::OnToLast() {
    if (!m_App.IsIdle()) return;
    if (Entries() <= 0 || m_iCurrImage == Entries() - 1) {
        Message("OnToLast failed");
        return;
    }
    ShowCurrentAfterMove(Entries() - 1);
}

void CZarfFilterDoc::GoToImage(int iIndex) {
    // A busy application, an index out of range or the current index are ignored without a
    // message, unlike the arrow commands.
    if (!m_App.IsIdle() || iIndex < 0 || iIndex >= Entries() || iIndex == m_iCurrImage) return;
    ShowCurrentAfterMove(iIndex);
}

void CZarfFilterDoc::OnSequenceOverview() {
    if (!m_App.IsIdle()) return;
    // The overview opens on the current image; an index chosen there is shown through GoToImage.
    m_Thumbs.SetCurrent(m_iCurrImage);
    int iIndex = m_iCurrImage;
    if (UiPort().SequenceOverview(*this, iIndex)) GoToImage(iIndex);
}

void CZarfFilterDoc::OnDeleteImage() {
    // The original, index 0, cannot be deleted.
    if (!m_App.IsIdle() || Entries() < 2 || m_iCurrImage <= 0) return;
    const int c = m_iCurrImage;
    if (Question("Delete image #%d (%s) from the sequence?", c, EffectNameOf(Entry(c))) != IDYES)
        return;
    // Saved names are kept per index, so each record after c moves down one place and the last
    // slot is cleared; thumbnails and cache files are renumbered the same way. Deleting #3 of 0..5
    // makes the old #4 the new #3.
    m_Sequence.erase(m_Sequence.begin() + c);
    for (int i = c; i + 1 < MAX_SEQUENCE; ++i)
        m_SavedAs[static_cast<size_t>(i)] = m_SavedAs[static_cast<size_t>(i + 1)];
    m_SavedAs[MAX_SEQUENCE - 1] = CSavedAs{};
    m_Thumbs.RemoveThumbnailAt(c);
    TheImageCache().RenumberDocCacheFiles(m_szDocName.c_str(), c);
    // The image that took the deleted one's place is shown, or the one before
    // when the last image went.
    const int iNew = std::min(c, Entries() - 1);
    // Both indexes point at the new image, so an aborted regeneration stays on it.
    m_iCurrImage = iNew;
    m_iPrevImage = iNew;
    LoadSpecOfCurrentImage();
    m_GenMode = REGEN;
    ShowCurrentImage();
}

// ---------------------------------------------------------------------------
// Properties, saving, closing

CImageProperties CZarfFilterDoc::ImagePropertiesText() const {
    CImageProperties props;
    props.szEffect = EffectNameOf(m_FilSpec);
    props.szDocName = m_szDocName;
    const CDADC* pSurface = m_View.Surface();
    // Without a surface the size reads 1 by 1.
    const int w = pSurface ? pSurface->Width() : 1, h = pSurface ? pSurface->Height() : 1;
    props.szSize = std::to_string(w) + " by " + std::to_string(h);
    // Three bytes a pixel: 800 by 600 is 1,440,000 bytes, shown as 1406Kbytes.
    props.szMemory = std::to_string(static_cast<long long>(w) * h * 3 / 1024) + "Kbytes";
    props.szPosition = m_iCurrImage == 0
                           ? "This is the original image"
                           : "Image #" + std::to_string(m_iCurrImage) + " in the sequence";
    const CSavedAs saved = GetSavedAs(m_iCurrImage);
    props.szSavedAs = saved.szFile.empty() ? "(unsaved)" : saved.szFile;
    props.szRecipe = RecipeText(props.szRecipeNote);
    return props;
}

std::string CZarfFilterDoc::RecipeText(std::string& szNote) const {
    szNote.clear();
    // The original and out-of-range indexes give no recipe and no note.
    if (m_iCurrImage <= 0 || m_iCurrImage >= Entries() || !m_pOrgDC) return {};
    std::string szIn = m_szSourcePath;
    if (szIn.empty()) {
        szIn = "ORIGINAL.png";
        szNote = "This image was not opened from a file: save the original as ORIGINAL.png "
                 "to run the line.";
    } else {
        // The line reads the file; the document may hold it bordered, reduced
        // or changed by the open-image wizard, or the file may have changed since.
        std::unique_ptr<CDADC> pFile;
        try {
            // The file is decoded again now and compared byte for byte with the stored original; a
            // file that cannot be read counts as different.
            pFile = std::make_unique<CDADC>(szIn.c_str());
        } catch (const std::bad_alloc&) {}
        const bool bSame =
            pFile && pFile->IsValid() && pFile->Size() == m_pOrgDC->Size() &&
            std::memcmp(pFile->Bits(), m_pOrgDC->Bits(), m_pOrgDC->ImageBytes()) == 0;
        if (!bSame)
            szNote = "The original differs from the file " + szIn +
                     " (a border, a new size, the open-image wizard's changes, or the file "
                     "changed since): the line gives the picture made from the file as it is.";
    }
    // For image 3 the recipe writes "name-3.png", built from that entry's specification and the
    // document's current quality level.
    const std::string szOut = m_szDocName + "-" + std::to_string(m_iCurrImage) + ".png";
    return MakeRecipe(Entry(m_iCurrImage), m_iAALevel, szIn, szOut);
}

void CZarfFilterDoc::OnImageProperties() const {
    UiPort().ImageProperties(ImagePropertiesText());
}

void CZarfFilterDoc::SetData(const char* pszSavedName, int iAALevel) {
    // Only levels 1, 2 and 4 are recorded; names must be 1..100 characters.
    if (iAALevel != 1 && iAALevel != 2 && iAALevel != 4) {
        Message("SetData: Bad iAALevel : %d", iAALevel);
        return;
    }
    const size_t n = pszSavedName ? std::strlen(pszSavedName) : 0;
    if (n == 0) {
        ZLog(LOG_ERROR, "SetData: name too short");
        return;
    }
    if (n > 100) {
        ZLog(LOG_ERROR, "SetData: name too long (%d chars)", static_cast<int>(n));
        return;
    }
    // The record is kept at the current index.
    if (m_iCurrImage < 0 || m_iCurrImage >= MAX_SEQUENCE) return;
    m_SavedAs[static_cast<size_t>(m_iCurrImage)] = CSavedAs{pszSavedName, iAALevel};
}

CSavedAs CZarfFilterDoc::GetSavedAs(int iIndex) const {
    // Indexes outside the sequence's capacity give an empty record.
    if (iIndex < 0 || iIndex >= MAX_SEQUENCE) return {};
    return m_SavedAs[static_cast<size_t>(iIndex)];
}

bool CZarfFilterDoc::SaveImageAs(const char* pszPath) {
    if (!pszPath || !*pszPath) return false;
    // Nothing is recorded when the view fails to write the file.
    if (!m_View.SaveImage(pszPath)) return false;
    CAppSettings& settings = m_App.Settings();
    const char* pszExt = FileExtension(pszPath);
    const int iExt = ImageExtensionIndex(pszExt);
    // The written format becomes the next save's default; an unknown extension is logged and the
    // setting left as it was.
    if (iExt >= 0)
        settings.iSaveExt = iExt;
    else
        ZLog(LOG_ERROR, "ERROR***SPSE:Image extension (%s) not found!", pszExt ? pszExt : "");
    settings.szBmpDir = FolderOf(pszPath);
    // The record keeps the file's name; the folder is in the image folder setting.
    SetData(BaseNameOf(pszPath).c_str(), m_iAALevel);
    return true;
}

bool CZarfFilterDoc::OnFileSave() {
    if (!m_App.IsIdle()) return false;
    const CAppSettings& settings = m_App.Settings();
    // A stored index outside the list is pulled into range.
    const int iExt = std::clamp(settings.iSaveExt, 0, IMAGE_EXTENSION_COUNT - 1);
    CFileDialogRequest req;
    req.szTitle = "Save image";
    req.szFilter = SAVE_FILTER;
    req.szDefaultExt = IMAGE_EXTENSIONS[iExt];
    req.iFilterIndex = iExt + 1;
    req.szInitialDir = settings.szBmpDir;
    req.bOverwritePrompt = true;
    const CSavedAs saved = GetSavedAs(m_iCurrImage);
    // The original proposes the document name, a saved image its saved name up to the first dot,
    // any other image "name-3 (effect)"; the default extension follows.
    if (m_iCurrImage == 0)
        req.szInitialName = m_szDocName;
    else if (!saved.szFile.empty())
        req.szInitialName = CutAtFirstDot(saved.szFile);
    else
        req.szInitialName =
            m_szDocName + "-" + std::to_string(m_iCurrImage) + " (" + EffectNameOf(m_FilSpec) + ")";
    req.szInitialName += std::string(".") + IMAGE_EXTENSIONS[iExt];
    CFileDialogAnswer answer;
    if (!UiPort().SaveFileDialog(req, answer) || answer.szPath.empty()) return false;
    // The chosen filter's extension is added only when the typed name has none.
    const int iChosen = std::clamp(answer.iFilterIndex - 1, 0, IMAGE_EXTENSION_COUNT - 1);
    return SaveImageAs(WithExtension(answer.szPath, IMAGE_EXTENSIONS[iChosen]).c_str());
}

bool CZarfFilterDoc::SaveModified() {
    // True lets the close go on: the original and unmodified images need no question.
    if (m_iCurrImage == 0 || !m_bModified) return true;
    if (m_App.IsHostEditor()) {
        const int r = QuestionWithCancel("Save this image to Scenara program?\n");
        // A save that failed keeps the document open, so the picture is not lost.
        if (r == IDYES) return m_App.SaveToHost(*this);
        return r != IDCANCEL;
    }
    // An image already saved under a name closes without a question.
    if (!GetSavedAs(m_iCurrImage).szFile.empty()) return true;
    const std::string szTitle = TitleText(100);
    switch (QuestionWithCancel("Save this image:\n%s?", szTitle.c_str())) {
    case IDYES:
        // Yes goes through the save dialog, and cancelling that dialog keeps the document open.
        return OnFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CZarfFilterDoc::CanCloseFrame() const {
    // Closing waits while a generation runs, the application is busy or a multi-image run is
    // active; the warning text comes from the string resources.
    if (m_App.IsThreadRunning() || !m_App.IsIdle() || m_Batcher.IsActive()) {
        WalertBox(MB_ICONEXCLAMATION, "%s", LoadStringResource(61220));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Generation

void CZarfFilterDoc::RunFilterImageThread(const CVectorSettings* pVector) {
    ZLog(LOG_TRACE, "RunFilterImageThread for <%s>, PhysMem=%09lld, m_iCurrImage=%d\n",
         EffectNameOf(m_FilSpec), static_cast<long long>(AvailablePhysicalMemory()), m_iCurrImage);
    if (!m_pOrgDC || !m_View.Surface()) {
        ZLog(LOG_ERROR, "ERROR, RFIT:\nmissing DCs, Org=%p Drw=%p",
             static_cast<void*>(m_pOrgDC.get()), static_cast<void*>(m_View.Surface()));
        // Each refusal here also stops any multi-image run.
        StopMulti();
        return;
    }
    // Index 0 is the original and is never generated.
    if (m_iCurrImage <= 0) {
        ZLog(LOG_ERROR, "ERROR,  RFIT: ci=%d", m_iCurrImage);
        StopMulti();
        return;
    }
    // A cached picture for this index and quality level is shown without starting the worker; a
    // vector request always starts it.
    if (!pVector &&
        ReadCachedImage(m_View.Surface(), m_szDocName.c_str(), m_iCurrImage, m_iAALevel)) {
        UiPort().InvalidateView(*this);
        return;
    }
    m_szVectorFile = pVector ? pVector->szFileName : std::string();
    // Low memory stops only a multi-image run with two or more images left; a single generation
    // goes on to the size check below.
    if (!EnoughMemory() && m_Batcher.GetImagesToDo() >= 2) {
        StopMulti();
        return;
    }
    // A picture the machine cannot hold is refused before the worker starts,
    // with its size and the memory it needs, rather than failing half-way.
    const std::string szRefusal =
        MemoryRefusal(m_pOrgDC->Width(), m_pOrgDC->Height(), m_iAALevel, AvailableMemoryBytes());
    if (!szRefusal.empty()) {
        Message("Not enough memory for this picture:\n%s.", szRefusal.c_str());
        StopMulti();
        return;
    }
    // The worker reads its own copy: what the dialogs edit meanwhile is never
    // what a running generation uses. It holds the values the entry's preset
    // reads back, so a saved preset remakes the picture shown.
    m_RunSpec = m_FilSpec;
    m_RunSpec.MatchItsPreset();
    // Cleared before the start, so DoGenerationEndedAction can tell whether TakeResult delivered a
    // picture.
    m_bResultTaken = false;
    m_App.Generation().StartGeneration(*this, m_RunSpec, m_pOrgDC.get(), m_iAALevel, pVector);
}

void CZarfFilterDoc::TakeResult(std::unique_ptr<CDADC> pResult) {
    // The view takes ownership of the finished picture.
    m_View.SetSurface(std::move(pResult));
    m_bResultTaken = true;
}

void CZarfFilterDoc::DoGenerationEndedAction(bool bAborted) {
    TheLogger().ShowDeferredError();
    ZLog(LOG_TRACE, "DoGenerationEndedAction (bAbort==%d,m_GenMode=%d,PhysMem=%09lld)\n",
         bAborted ? 1 : 0, m_GenMode, static_cast<long long>(AvailablePhysicalMemory()));
    if (bAborted) {
        StopMulti();
        switch (m_GenMode) {
        case NEWGEN:
            // NEWGEN pushed an entry before starting, so an abort pops it again, never the
            // original's, and returns to the image shown before.
            if (Entries() > 1) m_Sequence.pop_back();
            m_iCurrImage = std::min(m_iPrevImage, Entries() - 1);
            LoadSpecOfCurrentImage();
            break;
        case REGEN:
            // REGEN only moved the index, so returning to the previous one and its specification
            // is enough.
            m_iCurrImage = std::min(m_iPrevImage, Entries() - 1);
            LoadSpecOfCurrentImage();
            break;
        case REQUALGEN:
            // A quality or vector run kept both index and entry, so there is nothing to undo.
            break;
        case NOGEN:
            ZLog(LOG_ERROR, "Generation Aborted, bad gen mode:NOGEN");
            break;
        default:
            ZLog(LOG_ERROR, "Generation Aborted, bad gen mode:%d", m_GenMode);
            break;
        }
    } else {
        ZLog(LOG_TRACE, "Not aborted %s about to cache\n", EffectNameOf(m_FilSpec));
        // A failed effect leaves the view's old picture: that is no picture of
        // this entry, so it is not cached under its index.
        if (m_bResultTaken)
            CacheImage(m_View.Surface(), m_szDocName.c_str(), m_iCurrImage, m_iAALevel);
        ZLog(LOG_TRACE, "Cached, m_GenMode=%d\n", m_GenMode);
        if (m_GenMode == NEWGEN) {
            ZLog(LOG_TRACE, "m_GenMode == NEWGEN, m_Batcher.GetImagesToDo()=%d\n",
                 m_Batcher.GetImagesToDo());
            // Each new picture adds its thumbnail, labelled with the effect name, and one more use
            // of its effect row, which PickLeastUsedEffect reads.
            m_Thumbs.AddToThumbnails(m_View.Surface(), EffectNameOf(m_FilSpec));
            const int iRow = m_FilSpec.GetFilterRow();
            if (iRow >= 0 && iRow < EFFECT_ROWS) ++m_aUseCounts[static_cast<size_t>(iRow)];
            m_Batcher.TakeOne();
            if (SequenceFull()) SequenceFullMessage();
            ZLog(LOG_TRACE, "NEWGEN branch ending\n ");
        } else {
            // Any success that was not a new image ends a multi-image run.
            StopMulti();
        }
        ZLog(LOG_TRACE, "Do generation ended action about to save default preset...\n");
        // The effect just used becomes the default preset that SetDocBitmap restores for the next
        // opened image.
        if (m_FilSpec.Filter()) m_FilSpec.SaveAsDefaultPreset();
        ZLog(LOG_TRACE, "Do generation ended saved default preset.\n");
    }
    // The mode is reset whatever happened, so a later end report finds NOGEN.
    m_GenMode = NOGEN;
    // After any end, a run with more than one image left stops when memory is low.
    if (m_Batcher.GetImagesToDo() > 1 && !EnoughMemory()) StopMulti();
    UiPort().InvalidateView(*this);
}

void CZarfFilterDoc::GenerateNew(bool bKeepSeed) {
    if (!m_pOrgDC) {
        ZLog(LOG_ERROR, "OGN:m_pOrgDC == NULL");
        return;
    }
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    // bKeepSeed keeps a seed chosen by a dialog or preset; otherwise a fresh seed gives a
    // different picture from the same effect.
    if (!bKeepSeed) m_FilSpec.NewSeed();
    // Parameters are drawn for the original's size when the specification leaves them to the
    // program, or when a multi-image run has more than one image left.
    if ((m_FilSpec.Filter() && m_FilSpec.ZarfDecidesFilterParams()) ||
        m_Batcher.GetImagesToDo() > 1)
        m_FilSpec.AutoChooseFilterParams(m_pOrgDC->Size());
    // The entry is pushed before the worker starts, so it and its index exist during generation,
    // and an abort pops it.
    m_Sequence.push_back(m_FilSpec);
    m_GenMode = NEWGEN;
    m_iPrevImage = m_iCurrImage;
    m_iCurrImage = Entries() - 1;
    RunFilterImageThread(nullptr);
    // The effect type is remembered in the settings as the preferred one.
    m_App.Settings().iPrefFilter = m_FilSpec.GetFilterType();
}

int CZarfFilterDoc::PickLeastUsedEffect() const {
    // Until every effect can render, the draw only lands on those that can.
    bool bAllAvailable = true;
    // 64000 stands above any count, so finding it unchanged after the loop means no row is
    // available.
    int m = 64000;
    for (int iRow = 0; iRow < EFFECT_ROWS; ++iRow) {
        if (!GetFilterRow(iRow).bAvailable) {
            bAllAvailable = false;
            continue;
        }
        m = std::min(m, m_aUseCounts[static_cast<size_t>(iRow)]);
    }
    if (m == 64000) return NULL_FILTER;
    // Up to 100 random draws per row look for an available row with the lowest count: with counts
    // 3, 4, 3 on three available rows, only rows 0 and 2 can be returned.
    for (int i = 0; i < 100 * EFFECT_ROWS; ++i) {
        const int iRow = RandomInt(0, EFFECT_ROWS - 1);
        if (m_aUseCounts[static_cast<size_t>(iRow)] == m && GetFilterRow(iRow).bAvailable)
            return GetFilterRow(iRow).iType;
    }
    // When the draws miss and every row is available, any row is taken at random; otherwise the
    // first available row with the lowest count is.
    if (bAllAvailable) return GetFilterRow(RandomInt(0, EFFECT_ROWS - 1)).iType;
    for (int iRow = 0; iRow < EFFECT_ROWS; ++iRow)
        if (GetFilterRow(iRow).bAvailable && m_aUseCounts[static_cast<size_t>(iRow)] == m)
            return GetFilterRow(iRow).iType;
    return NULL_FILTER;
}

void CZarfFilterDoc::DoAllRandom(bool bVignette) {
    ZLog(LOG_TRACE, "CZarfFilterDoc::DoAllRandom\n");
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    const int iType = PickLeastUsedEffect();
    if (iType == NULL_FILTER) {
        Message("No effect is available to the wizard.");
        StopMulti();
        return;
    }
    // Locks hold while the wizard draws the same effect again.
    std::optional<CFilSpec> previous;
    // Only a specification with locks is copied, so the locked values can be put back after
    // SetFilter and the mix have replaced them.
    if (!m_FilSpec.m_Locks.Empty()) previous.emplace(m_FilSpec);
    m_FilSpec.SetFilter(iType, true);
    if (bVignette)
        m_FilSpec.ChooseVignetteMix();
    else
        m_FilSpec.ChooseMixForFilter();
    if (previous) m_FilSpec.KeepLockedFrom(*previous);
    GenerateNew(false);
}

void CZarfFilterDoc::OnVariations() {
    // Variations need a generated image; on the original nothing happens beyond a log line.
    if (m_iCurrImage == 0) {
        ZLog(LOG_ERROR, "Select an ObjectXform");
        return;
    }
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    m_FilSpec.LetZarfChooseParams();
    GenerateNew(false);
}

void CZarfFilterDoc::OnTwiddle() {
    // The current parameters are kept and GenerateNew draws only a new seed.
    m_FilSpec.SuppressNewParams();
    GenerateNew(false);
}

void CZarfFilterDoc::OnSetFilter() {
    ZLog(LOG_TRACE, "CZarfFilterDoc::OnSetFilter() for <%s>\n", m_szDocName.c_str());
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    if (DoChooseFilterDlg()) GenerateNew(true);
}

void CZarfFilterDoc::OnEffectSettings() {
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    // Opened on the original once images exist, the settings start from the last image's
    // specification.
    if (m_iCurrImage == 0 && Entries() >= 2) m_FilSpec = m_Sequence.back();
    // The lambda hands the port the original for preview; a confirmed dialog starts a new image
    // with a new seed.
    if (m_FilSpec.DoChangeParamsDlg([this](CFilSpec& spec, CFilter& working) {
            return UiPort().EffectSettings(spec, working, m_pOrgDC.get());
        })) {
        ZLog(LOG_TRACE, "About to GenerateNew after DoChangeParamsDlg...\n");
        GenerateNew(false);
    }
}

void CZarfFilterDoc::OnAreaSelection() {
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    if (!m_pOrgDC) {
        ZLog(LOG_ERROR, "m_pOrgDC == NULL in OnHlsGlob");
        return;
    }
    CHsvSelection hsv = m_FilSpec.m_Hsv;
    // The dialog edits a copy of the selection, taken over only on OK.
    if (!UiPort().AreaSelection(*m_pOrgDC, m_pOrgDC->GetPreviewDivisor(), hsv)) return;
    m_FilSpec.m_Hsv = hsv;
    // On the original the selection is stored for the next generation without starting one.
    if (m_iCurrImage > 0) GenerateNew(true);
}

void CZarfFilterDoc::StartMultiF7(bool bWithDialog) {
    ZLog(LOG_TRACE, "StartMultiF7 eDlg=%d\n", bWithDialog ? 1 : 0);
    // Room counts the free sequence slots; the remembered count is cut to it, and with two or
    // fewer free the run is refused.
    const int iRoom = MAX_SEQUENCE - Entries();
    if (m_iMultiCount > iRoom) m_iMultiCount = iRoom;
    if (iRoom <= 2) {
        SequenceFullMessage();
        return;
    }
    if (bWithDialog) {
        CMultipleImagesRequest req;
        req.iCount = m_iMultiCount;
        req.iMin = 2;
        req.iMax = iRoom;
        req.iMode = m_Batcher.m_iMode;
        req.szVariationsLabel =
            std::string("F8, variations on the current theme: ") + EffectNameOf(m_FilSpec);
        if (!UiPort().MultipleImages(req)) return;
        // The dialog's count is kept to 2..room: asking for 30 with 12 free gives 12.
        const int n = std::clamp(req.iCount, 2, iRoom);
        m_Batcher.SetImagesToDo(n);
        m_Batcher.m_iMode = req.iMode;
        m_iMultiCount = n;
    } else {
        // Without the dialog, a vignette run fills the room, at most 40 images.
        m_Batcher.m_iMode = 2;
        m_Batcher.SetImagesToDo(std::min(iRoom, 40));
    }
    // Only the first image is started here; mode 1 varies the current image and falls back to
    // random effects on the original.
    switch (m_Batcher.m_iMode) {
    case 0:
        DoAllRandom(false);
        break;
    case 2:
        DoAllRandom(true);
        break;
    case 1:
        if (m_iCurrImage > 0)
            OnVariations();
        else
            DoAllRandom(false);
        break;
    default:
        ZLog(LOG_ERROR, "Bad Batcher mode:%d", m_Batcher.m_iMode);
        StopMulti();
        break;
    }
}

void CZarfFilterDoc::OnImageQuality() {
    if (m_App.IsThreadRunning()) {
        WalertBox(MB_ICONEXCLAMATION, "%s", LoadStringResource(61220));
        return;
    }
    int iLevel = m_iAALevel;
    // The dialog is given the view's size and the current level.
    if (!UiPort().ImageQuality(m_View.GetWidth(), m_View.GetHeight(), iLevel)) return;
    // Levels 1, 2 and 4 are the ones the mix and the cache know.
    if (iLevel != 1 && iLevel != 2 && iLevel != 4) {
        Message("Bad AA level:%d", iLevel);
        // A bad level resets the document to 1 and leaves the settings as they were.
        m_iAALevel = 1;
        return;
    }
    m_iAALevel = iLevel;
    m_App.Settings().SetAALevel(iLevel);
    if (m_iCurrImage > 0) {
        // REQUALGEN remakes the current entry at the new level; on the original only the level
        // changes.
        m_GenMode = REQUALGEN;
        RunFilterImageThread(nullptr);
    }
}

void CZarfFilterDoc::OnSaveVectors() {
    // Only a generated image whose effect has vector output can be saved this way.
    if (!m_App.IsIdle() || m_iCurrImage <= 0 || !m_FilSpec.HasVectorOutput()) return;
    CAppSettings& settings = m_App.Settings();
    std::string szName;
    const CSavedAs saved = GetSavedAs(m_iCurrImage);
    if (!saved.szFile.empty())
        szName = saved.szFile;
    else
        szName =
            m_szDocName + "-" + std::to_string(m_iCurrImage) + " (" + EffectNameOf(m_FilSpec) + ")";
    // The proposed name is cut at its first dot, dropping any image extension.
    szName = CutAtFirstDot(szName);
    const int iExt = std::clamp(settings.iVectorExt, 0, 2);
    CFileDialogRequest req;
    req.szTitle = "Save effect as vectors";
    req.szFilter = VECTOR_FILTER;
    req.szDefaultExt = std::string("*.") + VECTOR_EXTENSIONS[iExt];
    req.iFilterIndex = iExt + 1;
    req.szInitialDir = settings.szVectorDir;
    req.szInitialName = szName;
    req.bOverwritePrompt = true;
    CFileDialogAnswer answer;
    if (!UiPort().SaveFileDialog(req, answer) || answer.szPath.empty()) return;
    const std::string szPath =
        WithExtension(answer.szPath, VECTOR_EXTENSIONS[std::clamp(answer.iFilterIndex, 1, 3) - 1]);
    const char* pszExt = FileExtension(szPath.c_str());
    double dBorder = settings.dVecBorderPercent;
    // Only EPS asks for a border, and cancelling that dialog drops the save.
    if (pszExt && strcasecmp(pszExt, "EPS") == 0 && !UiPort().VectorOptions(dBorder)) return;
    CVectorSettings vector;
    vector.szFileName = szPath;
    vector.dBorderPcent = dBorder;
    // The setting stores the border's absolute value; the request keeps the sign given.
    settings.dVecBorderPercent = std::fabs(dBorder);
    // REQUALGEN leaves the sequence as it is while the worker remakes the current entry with
    // vector output.
    m_GenMode = REQUALGEN;
    RunFilterImageThread(&vector);
    settings.szVectorDir = FolderOf(szPath);
    if (pszExt && strcasecmp(pszExt, "AI") == 0) {
        Message("Sorry, still working on %s format", pszExt);
    } else if (pszExt) {
        ZLog(LOG_TRACE, "SetPrefVectorExt (%s)\n", pszExt);
        // The written format becomes the next default.
        for (int i = 0; i < 3; ++i)
            if (strcasecmp(pszExt, VECTOR_EXTENSIONS[i]) == 0) settings.iVectorExt = i;
    }
}

void CZarfFilterDoc::OnSavePreset() {
    ZLog(LOG_TRACE, "Saving preset...\n");
    CFileDialogRequest req;
    req.szTitle = "Save preset";
    req.szInitialName = std::string(EffectNameOf(m_FilSpec)) + "(useful comment here)";
    req.szFilter = PRESET_FILTER;
    req.szDefaultExt = "*.Zrf";
    req.bOverwritePrompt = true;
    req.szInitialDir = FolderOf(DefaultPresetFile());
    CFileDialogAnswer answer;
    // A path of four characters or fewer is taken as no answer.
    if (!UiPort().SaveFileDialog(req, answer) || answer.szPath.size() <= 4) return;
    const std::string szPath = WithExtension(answer.szPath, "Zrf");
    ZLog(LOG_TRACE, "Saving preset as %s...\n", szPath.c_str());
    if (!m_FilSpec.SavePreset(szPath.c_str()))
        ZLog(LOG_ERROR, "Could not save preset:\n<%s>", szPath.c_str());
}

void CZarfFilterDoc::OnLoadPreset() {
    ZLog(LOG_TRACE, "Reading preset...\n");
    if (SequenceFull()) {
        SequenceFullMessage();
        return;
    }
    CFileDialogRequest req;
    req.szTitle = "Load preset";
    req.szFilter = PRESET_FILTER;
    req.szDefaultExt = "*.Zrf";
    req.szInitialDir = FolderOf(DefaultPresetFile());
    CFileDialogAnswer answer;
    // A path of four characters or fewer is taken as no answer, as for saving.
    if (!UiPort().OpenFileDialog(req, answer) || answer.szPath.size() <= 4) return;
    LoadPresetAndGenerate(answer.szPath.c_str());
}

bool CZarfFilterDoc::GenerateFromSpec(const CFilSpec& spec, int iAALevel) {
    if (SequenceFull()) {
        SequenceFullMessage();
        return false;
    }
    // Only a specification with an effect and levels 1, 2 and 4 are accepted.
    if (!m_pOrgDC || !spec.Filter() || (iAALevel != 1 && iAALevel != 2 && iAALevel != 4))
        return false;
    m_FilSpec = spec;
    // The specification's own parameters and seed are the point.
    m_FilSpec.SuppressNewParams();
    // The level becomes the document's own, so later images use it too.
    m_iAALevel = iAALevel;
    GenerateNew(true);
    return true;
}

bool CZarfFilterDoc::LoadPresetAndGenerate(const char* pszPath) {
    if (SequenceFull()) {
        SequenceFullMessage();
        return false;
    }
    ZLog(LOG_TRACE, "Preset to restore <%s>...\n", pszPath);
    // A preset that fails to load starts nothing.
    if (!m_FilSpec.RestorePreset(pszPath)) return false;
    ZLog(LOG_TRACE, "Preset <%s> restored.\n", pszPath);
    // A new effect object would draw its parameters afresh: the preset's own
    // parameters are the point of loading it.
    m_FilSpec.SuppressNewParams();
    GenerateNew(true);
    return true;
}
