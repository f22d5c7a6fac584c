#include "Generation.h"

#include "base/Log.h"
#include "base/MessageBox.h"
#include "engine/Filter.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <new>
#include <system_error>
#include <utility>

namespace {

constexpr std::int64_t ENOUGH_MEMORY_BYTES = 250000;

// Clears the flags asked for. Called by whichever thread is the flag's only
// writer at that moment.
void ClearFlags(CRenderContext& ctx, bool bClearAbort, bool bClearDone) {
    if (bClearAbort) ctx.ClearAbort();
    if (bClearDone) ctx.ClearDone();
}

} // namespace

CGenerationThread::CGenerationThread() {
    m_Context.SetPercent(101);
}

CGenerationThread::~CGenerationThread() {
    if (m_Thread.joinable()) {
        m_Context.RequestAbort();
        m_Thread.join();
    }
    if (m_pSpec && m_pSpec->Context().pdcDrw == m_pResult.get())
        m_pSpec->Context().pdcDrw = nullptr;
}

CDADC* CGenerationThread::ResultSurface(SIZE sz) {
    if (m_pResult && m_pResult->IsValid() && m_pResult->Size() == sz) return m_pResult.get();
    m_pResult.reset();
    try {
        auto p = std::make_unique<CDADC>(sz);
        if (p->IsValid()) m_pResult = std::move(p);
    } catch (const std::bad_alloc&) {}
    return m_pResult.get();
}

bool CGenerationThread::StartGeneration(IGenerationClient& client, CFilSpec& spec, CDADC* pdcOrg,
                                        int iAALevel, const CVectorSettings* pVector) {
    // Refused before anything is borrowed or the specification is touched: the
    // running worker may be reading this very specification.
    if (IsRunning()) {
        Message("BFT:A thread is already running");
        return false;
    }
    if (!pdcOrg || !pdcOrg->IsValid()) {
        ZLog(LOG_ERROR, "ERROR, RFIT:\nmissing DCs, Org=%p Drw=%p", static_cast<void*>(pdcOrg),
             static_cast<void*>(m_pResult.get()));
        return false;
    }
    const SIZE szWork{pdcOrg->Width() * iAALevel, pdcOrg->Height() * iAALevel};
    CDADC* pdcWork = nullptr;
    try {
        pdcWork = DadcPool().AcquireBySize(szWork);
    } catch (const std::bad_alloc&) {}
    if (!pdcWork || !pdcWork->IsValid()) {
        ZLog(LOG_ERROR, "RFIT:GetDADC= %p , a bad pointer.", static_cast<void*>(pdcWork));
        if (pdcWork) DadcPool().Release(pdcWork);
        return false;
    }
    CDADC* pdcResult = ResultSurface(pdcOrg->Size());
    if (!pdcResult) {
        ZLog(LOG_ERROR, "RFIT:GetDADC= %p , a bad pointer.", static_cast<void*>(pdcResult));
        DadcPool().Release(pdcWork);
        return false;
    }
    if (!spec.SetDCs(pdcResult, pdcWork, pdcOrg, pVector)) {
        DadcPool().Release(pdcWork);
        return false;
    }
    spec.SetProgress(&m_Context);
    return Begin(client, spec);
}

bool CGenerationThread::Begin(IGenerationClient& client, CFilSpec& spec) {
    if (IsRunning()) {
        Message("BFT:A thread is already running");
        return false;
    }
    FilterContext& ctx = spec.Context();
    // The worker writes only into a surface of the generation's own.
    if (ctx.pdcDrw != m_pResult.get() || !m_pResult) {
        const CDADC* pdcSize = ctx.pdcDrw ? ctx.pdcDrw : ctx.pdcIn;
        CDADC* pdcResult = pdcSize ? ResultSurface(pdcSize->Size()) : nullptr;
        if (pdcSize && !pdcResult) {
            ZLog(LOG_ERROR, "RFIT:GetDADC= %p , a bad pointer.", static_cast<void*>(pdcResult));
            spec.ReleaseOutput();
            return false;
        }
        ctx.pdcDrw = pdcResult;
    }
    spec.SetProgress(&m_Context);
    // The done flag is cleared here, before the worker exists, so that clearing it
    // can never overwrite the worker's final act.
    ClearFlags(m_Context, false, true);
    m_Context.SetPercent(0);
    m_bMixed = false;
    try {
        m_Thread = std::thread(&CGenerationThread::ThreadBody, this, &spec);
    } catch (const std::system_error&) {
        Message("BFT:Could not create second thread RAM");
        spec.ReleaseOutput();
        return false;
    }
    m_pClient = &client;
    m_pSpec = &spec;
    return true;
}

void CGenerationThread::ThreadBody(CFilSpec* pSpec) {
    try {
        // Effects draw into the working surface, report progress and watch the
        // abort flag.
        if (pSpec->Apply() && !m_Context.AbortRequested()) {
            SetStatusText(&m_Context, "Mixing...");
            if (m_fnBeforeMix) m_fnBeforeMix();
            m_bMixed = pSpec->MixResult();
            // A stop asked for during the mix comes too late: the mixed image
            // counts as finished.
            ClearFlags(m_Context, true, false);
        }
    } catch (const std::exception& e) {
        m_bMixed = false;
        ZLog(LOG_PENDING, "Generation stopped by an unexpected error:\n%s", e.what());
    } catch (...) {
        m_bMixed = false;
        ZLog(LOG_PENDING, "Generation stopped by an unexpected error");
    }
    // In plug-in mode the host still needs the working surface.
    pSpec->ReleaseOutput();
    m_Context.SetDone(); // the very last act: the UI thread may now take over
}

bool CGenerationThread::Poll() {
    if (m_bInEndAction) return false;
    if (!m_Thread.joinable() || !m_Context.Done()) return false;
    m_Thread.join();
    IGenerationClient* pClient = std::exchange(m_pClient, nullptr);
    CFilSpec* pSpec = std::exchange(m_pSpec, nullptr);
    const bool bAborted = m_Context.AbortRequested();
    // The state is made ready for the next generation before the end processing,
    // which may begin one (a multiple-image run, a nested event loop). A stop
    // asked for meanwhile is cleared afterwards unless a new worker watches it.
    ClearFlags(m_Context, true, true);
    m_Context.SetPercent(101);
    if (pSpec && pSpec->Context().pdcDrw == m_pResult.get()) pSpec->Context().pdcDrw = nullptr;
    if (m_bMixed && !bAborted) pClient->TakeResult(std::move(m_pResult));
    m_bInEndAction = true;
    pClient->DoGenerationEndedAction(bAborted);
    m_bInEndAction = false;
    if (!IsRunning()) ClearFlags(m_Context, true, false);
    return true;
}

void CGenerationThread::RequestStop(bool bMultipleRunUnderway) {
    if (IsRunning() || bMultipleRunUnderway)
        m_Context.RequestAbort();
    else
        ClearFlags(m_Context, true, false);
}

CGenerationThread& TheGenerationThread() {
    static CGenerationThread generation;
    return generation;
}

std::int64_t AvailablePhysicalMemory(const char* pszMeminfo) {
    std::FILE* pFile = std::fopen(pszMeminfo, "r");
    if (!pFile) return -1;
    char szLine[256];
    std::int64_t iAvailable = -1, iFree = -1;
    while (std::fgets(szLine, sizeof szLine, pFile)) {
        std::int64_t* pTarget = nullptr;
        const char* pszValue = nullptr;
        if (std::strncmp(szLine, "MemAvailable:", 13) == 0) {
            pTarget = &iAvailable;
            pszValue = szLine + 13;
        } else if (std::strncmp(szLine, "MemFree:", 8) == 0) {
            pTarget = &iFree;
            pszValue = szLine + 8;
        }
        if (!pTarget) continue;
        char* pEnd = nullptr;
        const long long kb = std::strtoll(pszValue, &pEnd, 10);
        if (pEnd != pszValue && kb >= 0 && kb < (1LL << 52)) *pTarget = kb * 1024;
    }
    std::fclose(pFile);
    // Kernels before 3.14 have no "MemAvailable": take the free memory then.
    return iAvailable >= 0 ? iAvailable : iFree;
}

bool EnoughMemory(const char* pszMeminfo) {
    std::int64_t iAvailable = AvailablePhysicalMemory(pszMeminfo);
    if (iAvailable < 0 || iAvailable >= ENOUGH_MEMORY_BYTES) return true;
    // Give the heap's free memory back to the system and look again.
    ::malloc_trim(0);
    iAvailable = AvailablePhysicalMemory(pszMeminfo);
    if (iAvailable < 0 || iAvailable >= ENOUGH_MEMORY_BYTES) return true;
    ZLog(LOG_ERROR, "You are running low on memory. Close some image \nsequencies (or close other "
                    "applications) in order\nto free up some memory.\n");
    return false;
}
