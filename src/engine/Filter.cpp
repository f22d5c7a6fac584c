/*
 * Implements the shared plumbing that effects run on: the render context's locked status text and
 * its reset, progress helpers that map a stage's percent into a band of the whole render, checks
 * on the surfaces an Apply receives, and CFilter's defaults. Each table-based default builds a
 * fresh CParamTable through Describe on every call, then hands the work to that table.
 */
#include "Filter.h"

#include "RenderContext.h"
#include "base/Log.h"
#include "imaging/DADC.h"

#include <cstring>

void CRenderContext::SetStatus(const char* pszText) {
    // Status reads the text from other threads, so both sides hold m_Mutex. A null text clears it,
    // and longer text is cut to STATUS_TEXT_CHARS.
    std::lock_guard lock(m_Mutex);
    m_szStatus.assign(pszText ? pszText : "");
    if (m_szStatus.size() > STATUS_TEXT_CHARS) m_szStatus.resize(STATUS_TEXT_CHARS);
}

std::string CRenderContext::Status() const {
    std::lock_guard lock(m_Mutex);
    // Returns a copy, so the caller's string stays stable after the lock is released.
    return m_szStatus;
}

void CRenderContext::Reset() {
    m_iPercent = 0;
    m_bAbort = false;
    m_bDone = false;
    SetStatus("");
}

void SetPercent(CRenderContext* pProgress, int iLow, int iHigh, int iPercent,
                const char* pszStatus) {
    if (!pProgress) return;
    // A reversed band is logged and leaves both the percent and the status untouched.
    if (iHigh < iLow) {
        ZLog(LOG_PENDING, "SetPercent (ptr,%d,%d,%d)", iLow, iHigh, iPercent);
        return;
    }
    // Maps the stage's 0..100 into the band with integer division: low 20, high 60, percent 50
    // gives 20 + 50 * 40 / 100 = 40.
    pProgress->SetPercent(iLow + iPercent * (iHigh - iLow) / 100);
    if (pszStatus) pProgress->SetStatus(pszStatus);
}

void SetStatusText(CRenderContext* pProgress, const char* pszText) {
    if (pProgress) pProgress->SetStatus(pszText);
}

bool FilterContext::AbortRequested() const {
    return progress && progress->AbortRequested();
}

bool FilterContext::CheckContext() const {
    if (!pdcIn || !pdcIn->IsValid()) return ZLog(LOG_PENDING, "COK: bad pdcIn\n"), false;
    if (!pdcFil || !pdcFil->IsValid()) return ZLog(LOG_PENDING, "COK: bad pdcFil\n"), false;
    if (!pdcDrw || !pdcDrw->IsValid()) return ZLog(LOG_PENDING, "COK: bad pdcDrw\n"), false;
    // The anti-alias level is the integer ratio of the sizes: an 800 by 600 output over a 400 by
    // 300 original gives 2 in both directions.
    const int iaax = pdcFil->Width() / pdcIn->Width();
    const int iaay = pdcFil->Height() / pdcIn->Height();
    if (iaax != iaay) {
        ZLog(LOG_PENDING, "COK: Bad aa setting,iaax(%d) != iaay(%d)\n", iaax, iaay);
        return false;
    }
    if (iaax != 1 && iaax != 2 && iaax != 4) {
        ZLog(LOG_PENDING, "COK: Bad iAALevelx (%d)", iaax);
        return false;
    }
    return true;
}

int FilterContext::GetAALevel() const {
    // Unlike CheckContext, this never refuses: missing surfaces, or any ratio other than an equal
    // 1, 2 or 4, give 1.
    if (!pdcIn || !pdcFil || !pdcIn->IsValid() || !pdcFil->IsValid()) return 1;
    const int x = pdcFil->Width() / pdcIn->Width();
    const int y = pdcFil->Height() / pdcIn->Height();
    if (x != y) {
        ZLog(LOG_ERROR, "***GAAL*** (x=%d,y=%d)\n", x, y);
        return 1;
    }
    if (x != 1 && x != 2 && x != 4) {
        ZLog(LOG_ERROR, "***GAAL*** (iaa=%d)\n", x);
        return 1;
    }
    return x;
}

void CFilter::AutoChoose(CHsvSelection&, SIZE) {
    // The default ignores both the selection and the image size.
    Table().ChooseWithinLimits();
}

bool CFilter::Apply(FilterContext&) {
    ZLog(LOG_PENDING, "%s is not available in this build", GetName());
    return false;
}

CParamTable CFilter::Table() const {
    CParamTable t;
    // The rows bind this object's members; reading through them from a const
    // object is what Equals does, writing is left to the non-const callers.
    const_cast<CFilter*>(this)->Describe(t);
    return t;
}

void CFilter::Serialize(std::FILE* pFile, bool bSave) {
    Table().Serialize(pFile, bSave);
}

bool CFilter::Equals(const CFilter& other) const {
    // Types are compared first, so tables are built only for two effects of the same type.
    return other.GetType() == GetType() && Table().Equal(other.Table());
}

void CFilter::SetTableDefaults() {
    Table().SetDefaults();
}
