/*
 * Holds one effect specification (the effect, its colour selection, mix record, locks and seed)
 * and runs it through a render context. SetDCs must supply the three surfaces before Apply. Apply
 * seeds the random generator, writes the vector header and page transform, draws from a
 * range-clamped clone of the effect, and then finishes or discards the vector output. MixResult
 * then combines the drawn and input surfaces, and ReleaseOutput returns the effect surface to the
 * pool. Locks carry values across new draws and across specifications of the same effect type. The
 * presets folder, plugin mode and seed source are process-wide.
 */
#include "Pipeline.h"

#include "FilterRegistry.h"
#include "Preset.h"
#include "RenderContext.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "imaging/DadcPool.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace {

// The folder string is shared, so it is set and read only under this mutex. The flag and the seed
// source are atomics and are read without it.
std::mutex g_FolderMutex;
std::string g_szPresetsFolder;
std::atomic<bool> g_bPluginMode{false};
std::atomic<PFNSeedSource> g_pfnSeedSource{nullptr};

// The default preset written when there is none: a Sepia that differs from
// Sepia's own defaults.
constexpr const char* DEFAULT_PRESET_LINES =
    "Name=Sepia\n"
    "Seed=3\n"
    "HSV_Invert=0\n"
    "HSV_Hue=          0.000000000000\n"
    "HSV_Sat=          0.000000000000\n"
    "HSV_Val=          1.000000000000\n"
    "HSV_Smooth=0\n"
    "MIX_Sharp=49\n"
    "MIX_Margin=50\n"
    "MIX_Geom=0\n"
    "m_colFrame=253 240 210\n"
    "m_Colors=030 012 000,123 091 043,186 165 120,222 215 199,254 253 250,\n"
    "m_eFrameType=2\n"
    "m_FrameWidthPcent=          1.806000000000\n";

} // namespace

void SetPresetsFolder(const std::string& szFolder) {
    std::lock_guard lock(g_FolderMutex);
    g_szPresetsFolder = szFolder;
}

std::string DefaultPresetFile() {
    std::lock_guard lock(g_FolderMutex);
    // The default preset always sits in the presets folder under a fixed name.
    return g_szPresetsFolder + "/Default.zrf";
}

void SetPluginMode(bool bPlugin) {
    g_bPluginMode = bPlugin;
}
void SetSeedSource(PFNSeedSource pfn) {
    g_pfnSeedSource = pfn;
}

// The effect is cloned, so a copy never shares it with its source. A pending keep-seed request is
// not carried over to the copy.
CFilSpec::CFilSpec(const CFilSpec& other)
    : m_Mix(other.m_Mix), m_Hsv(other.m_Hsv), m_Locks(other.m_Locks), m_uSeed(other.m_uSeed),
      m_bKeepSeedOnce(false), m_Context(other.m_Context),
      m_pFilter(other.m_pFilter ? other.m_pFilter->Clone() : nullptr) {}

// The keep-seed and unmixed-output flags keep their own values here, and only the specification
// and the context are taken from other.
CFilSpec& CFilSpec::operator=(const CFilSpec& other) {
    if (this == &other) return *this;
    m_pFilter = other.m_pFilter ? other.m_pFilter->Clone() : nullptr;
    // The context field by field: surfaces and progress are shared, the vector
    // writer copies itself.
    m_Context.hsv = other.m_Context.hsv;
    m_Context.pdcIn = other.m_Context.pdcIn;
    m_Context.pdcFil = other.m_Context.pdcFil;
    m_Context.pdcDrw = other.m_Context.pdcDrw;
    m_Context.progress = other.m_Context.progress;
    m_Context.psOp = other.m_Context.psOp;
    m_Hsv = other.m_Hsv;
    m_Locks = other.m_Locks;
    m_uSeed = other.m_uSeed;
    m_Mix = other.m_Mix;
    return *this;
}

CFilSpec::~CFilSpec() {
    // Resets the vector writer, as a failed drawing does.
    m_Context.psOp.Reset();
}

void CFilSpec::SetFilter(int iType, bool bAutoParams) {
    // Locks name keys of the old effect, so they are dropped when the type changes. Re-selecting
    // the same type keeps them.
    if (iType != GetFilterType()) m_Locks.Clear();
    m_Hsv.SetDefault();
    m_pFilter.reset();
    m_pFilter = CreateDefaultFilter(iType, m_Hsv);
    if (m_pFilter) m_pFilter->m_bAutoParams = bAutoParams;
}

bool CFilSpec::SetDCs(CDADC* pdcDrw, CDADC* pdcFil, CDADC* pdcIn, const CVectorSettings* pVector) {
    // All three surfaces are required, and on failure the context is left as it was.
    if (!pdcDrw || !pdcFil || !pdcIn) {
        Message("Bad DC in CFilSpec::SetDCs() \nin=%p out=%p drw=%p", static_cast<void*>(pdcIn),
                static_cast<void*>(pdcFil), static_cast<void*>(pdcDrw));
        return false;
    }
    m_Context.pdcDrw = pdcDrw;
    m_Context.pdcFil = pdcFil;
    m_Context.pdcIn = pdcIn;
    // Without vector settings the writer is reset, so an earlier vector file is not carried into
    // this drawing.
    if (pVector)
        m_Context.psOp.SetData(pVector->szFileName.c_str(), pdcFil->Size(), pVector->dBorderPcent);
    else
        m_Context.psOp.Reset();
    return true;
}

bool CFilSpec::Apply() {
    if (!m_pFilter) {
        ZLog(LOG_PENDING, "CFillSpec::Apply, Bad m_pFilter");
        return false;
    }
    ZLog(LOG_TRACE, "CFilSpec::Apply, start, Filter=%s, s=%d\n", m_pFilter->GetName(),
         static_cast<int>(m_uSeed));
    // The random generator is seeded before anything else draws from it.
    SeedRandom(m_uSeed);
    m_Context.hsv = m_Hsv;
    if (!m_Context.CheckContext()) return false;
    m_Context.psOp.WriteHeader();
    // The page: 597 x 842 points with an 8% margin, y turned downwards.
    const double dScale = CPageTransform::For(m_Context.pdcFil->Size()).dScale;
    const double b = 8.0 / 100.0;
    // The y scale is negative, which turns y downwards. The 8% margin is 597 × 0.08 = 47.76
    // points, giving a translation of 47.76 / dScale and -(842 - 47.76) / dScale = -794.24 /
    // dScale.
    m_Context.psOp.WriteScaleTranslate(dScale, -dScale, 597.0 * b / dScale,
                                       -(842.0 - 597.0 * b) / dScale);
    ZLog(LOG_TRACE, "CFilSpec::Apply calling m_pFilter->Apply\n");
    bool bOk = false;
    try {
        // A preset may hold any value of a parameter's kind; the effect draws
        // from a copy whose numbers lie within the ranges where it gives a
        // picture, so no value leads to a blank page, a failure or a loop
        // without end.
        std::unique_ptr<CFilter> pSafe = m_pFilter->Clone();
        if (const int n = pSafe->Table().ClampToRanges())
            ZLog(LOG_TRACE, "%s: %d settings brought into their ranges\n", pSafe->GetName(), n);
        bOk = pSafe->Apply(m_Context);
    } catch (const std::bad_alloc&) {
        // The layer edge: an effect that runs out of memory fails like any other.
        ZLog(LOG_PENDING, "%s: not enough memory for this picture", m_pFilter->GetName());
    }
    ZLog(LOG_TRACE, "CFilSpec::Apply postscripting if required\n");
    // A failed or aborted drawing leaves no vector file behind.
    if (bOk)
        m_Context.psOp.WriteTrailer();
    else
        m_Context.psOp.Reset();
    ZLog(LOG_TRACE, "CFilSpec::Apply ending, bOK=%d\n", bOk ? 1 : 0);
    return bOk;
}

bool CFilSpec::MixResult() {
    CDADC* pdcDrw = m_Context.pdcDrw;
    CDADC* pdcFil = m_Context.pdcFil;
    // The pixels are swapped instead of mixed only when unmixed output is wanted, outside plugin
    // mode, with geometry 0 and both surfaces present. If the swap fails, the mix runs as usual.
    if (m_bTakeUnmixedOutput && !g_bPluginMode && m_Mix.iGeom == 0 && pdcDrw && pdcFil &&
        pdcDrw->SwapPixels(*pdcFil))
        return true;
    return AAMixBlit(m_Context.pdcDrw, m_Context.pdcFil, m_Context.pdcIn, &m_Mix,
                     m_Context.progress);
}

void CFilSpec::ReleaseOutput() {
    // In plugin mode the output surface is kept rather than returned to the pool.
    if (!g_bPluginMode && m_Context.pdcFil) DadcPool().Release(m_Context.pdcFil);
}

void CFilSpec::NewSeed() {
    // After a settings dialog is confirmed, the next call keeps the seed once, so the picture
    // matches the settings just made.
    if (m_bKeepSeedOnce) {
        m_bKeepSeedOnce = false;
        return;
    }
    if (PFNSeedSource pfn = g_pfnSeedSource)
        m_uSeed = pfn();
    else
        m_uSeed = static_cast<unsigned>(std::time(nullptr) + std::clock());
}

bool CFilSpec::ZarfDecidesFilterParams() const {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::ZarfDecidesFilterParams, but NULL filter");
        return false;
    }
    return m_pFilter->m_bAutoParams;
}

void CFilSpec::LetZarfChooseParams() {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::LetZarfChooseParams, but NULL filter");
        return;
    }
    m_pFilter->m_bAutoParams = true;
}

void CFilSpec::SuppressNewParams() {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::SuppressNewParams, but NULL filter");
        return;
    }
    m_pFilter->m_bAutoParams = false;
}

void CFilSpec::AutoChooseFilterParams(SIZE szOriginal) {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::AutoChooseFilterParams, but NULL filter");
        return;
    }
    if (m_Locks.Empty()) {
        m_pFilter->AutoChoose(m_Hsv, szOriginal);
        return;
    }
    // The effect draws as it always does, so the unlocked values come out as
    // they would without locks; the locked ones are then put back.
    const std::unique_ptr<CFilter> pBefore = m_pFilter->Clone();
    const CHsvSelection hsvBefore = m_Hsv;
    m_pFilter->AutoChoose(m_Hsv, szOriginal);
    CopyLockedValues(*pBefore, *m_pFilter, m_Locks);
    if (m_Locks.IsLocked(LOCK_COLOURS)) m_Hsv = hsvBefore;
}

void CFilSpec::KeepLockedFrom(const CFilSpec& previous) {
    // Locks carry over only between two existing effects of the same type; in every other case
    // they are dropped.
    if (!m_pFilter || !previous.m_pFilter || previous.GetFilterType() != GetFilterType()) {
        m_Locks.Clear();
        return;
    }
    m_Locks = previous.m_Locks;
    CopyLockedValues(*previous.m_pFilter, *m_pFilter, m_Locks);
    if (m_Locks.IsLocked(LOCK_MIX)) m_Mix = previous.m_Mix;
    if (m_Locks.IsLocked(LOCK_COLOURS)) m_Hsv = previous.m_Hsv;
}

bool CFilSpec::DoChangeParamsDlg(const PFNParamsDialog& dialog) {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::DoChangeParamsDlg, but NULL filter");
        return false;
    }
    ZLog(LOG_TRACE, "DoChangeParamsDlg starting (%s)\n", m_pFilter->GetName());
    bool bDone = false;
    if (dialog) {
        // The dialog edits a clone, which replaces the effect only when the dialog reports
        // success, so a cancelled dialog leaves the effect untouched.
        std::unique_ptr<CFilter> pWorking = m_pFilter->Clone();
        bDone = dialog(*this, *pWorking);
        if (bDone) m_pFilter = std::move(pWorking);
    } else {
        Message("CFilSpec::DoChangeParamsDlg, Filter %s not\n(yet) supported",
                m_pFilter->GetName());
    }
    ZLog(LOG_TRACE, "DoChangeParamsDlg ending (%s)\n", m_pFilter->GetName());
    if (bDone) {
        // Confirmed settings stop the automatic choice of parameters and keep the current seed for
        // the next NewSeed.
        m_pFilter->m_bAutoParams = false;
        m_bKeepSeedOnce = true;
    }
    ZLog(LOG_TRACE, "DoChangeParamsDlg ending (%s, bDone=%d)\n", m_pFilter->GetName(),
         bDone ? 1 : 0);
    return bDone;
}

const char* CFilSpec::GetFilterName() const {
    if (!m_pFilter) {
        Message("***ERROR*** CFilSpec::GetFilterName, but NULL filter");
        return "NULL";
    }
    return m_pFilter->GetName();
}

int CFilSpec::GetFilterType() const {
    // Returns NULL_FILTER when there is no effect.
    return m_pFilter ? m_pFilter->GetType() : NULL_FILTER;
}

int CFilSpec::GetFilterRow() const {
    return m_pFilter ? GetFilterIndex(m_pFilter->GetType()) : NULL_FILTER;
}

bool CFilSpec::HasVectorOutput() const {
    return m_pFilter && m_pFilter->m_bHasVectorOutput;
}

void CFilSpec::ChooseMixForFilter() {
    ::ChooseMixForFilter(GetFilterType(), m_Mix);
}

void CFilSpec::ChooseVignetteMix() {
    ::ChooseVignetteMix(m_Mix);
}

bool CFilSpec::SavePreset(const char* pszFileName) const {
    if (!pszFileName) {
        Message("***ERROR*** CFilSpec::SavePreset, but NULL filenamem_pFilter=%X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pFilter.get())));
        return false;
    }
    if (!m_pFilter) return false;
    // The locks are saved with the preset.
    return SaveFilter(*m_pFilter, pszFileName, m_uSeed, m_Hsv, m_Mix, &m_Locks);
}

bool CFilSpec::RestorePreset(const char* pszFileName) {
    // The load works on copies that start from the current values, so a failed load leaves the
    // specification unchanged. The locks start empty and are filled only from what the file holds.
    unsigned uSeed = m_uSeed;
    CHsvSelection hsv = m_Hsv;
    CMixRecord mix = m_Mix;
    CParamLocks locks;
    std::unique_ptr<CFilter> pFilter = LoadFilter(pszFileName, uSeed, hsv, mix, &locks);
    if (!pFilter) return false;
    m_uSeed = uSeed;
    m_Hsv = hsv;
    m_Mix = mix;
    m_Locks = locks;
    m_pFilter = std::move(pFilter);
    return true;
}

void CFilSpec::MatchItsPreset() {
    if (m_pFilter) MatchPresetText(*m_pFilter, m_Hsv, m_Mix);
}

void CFilSpec::RestoreDefaultPreset() {
    const std::string szFile = DefaultPresetFile();
    ZLog(LOG_TRACE, "RestoreDefaultPreset from %s\n", szFile.c_str());
    if (!PathExists(szFile)) {
        // Written whole or not at all; another instance may write it meanwhile,
        // and its file is as good as ours.
        CAtomicFile file(szFile, ATOMIC_SYNC | ATOMIC_NO_REPLACE);
        const bool bOk = file.Open() &&
                         file.Write(DEFAULT_PRESET_LINES, std::strlen(DEFAULT_PRESET_LINES)) &&
                         file.Commit();
        // EEXIST means another writer created the file first, and that file is then restored. Any
        // other failure reports an error and restores nothing.
        if (!bOk && file.Error() != EEXIST) {
            Message("CFilSpec::RestoreDefaultPreset file open for write failed\n<%s>",
                    szFile.c_str());
            return;
        }
    }
    if (!RestorePreset(szFile.c_str()))
        Message("Could not restore the default preset:\n<%s>", szFile.c_str());
}

void CFilSpec::SaveAsDefaultPreset() const {
    const std::string szFile = DefaultPresetFile();
    // Failure is reported to the user, not returned to the caller.
    if (!SavePreset(szFile.c_str()))
        Message("Could not save the default preset:\n<%s>", szFile.c_str());
}
