/*
 * Keeps the effect registry: creators indexed by type, and a table of rows built from one
 * temporary object of each type, sorted by name and closed by a default "Null" row.
 * SetFilterCreators must run before BuildFilterTable. Every look-up reads the sorted rows, so a
 * row's index is not its type, and searches by type walk the table. Requests for unknown types or
 * names fall back to the effect named by FALLBACK_EFFECT.
 */
#include "FilterRegistry.h"

#include "base/Log.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// The factory's effect when it is asked for one it does not know.
constexpr const char* FALLBACK_EFFECT = "Sepia";

// Indexed by type; a null entry means the type has no effect to make.
PFNCreateFilter g_apfnCreate[FILTER_COUNT] = {};
// One row per type, plus the closing "Null" row at index FILTER_COUNT, which keeps its defaults.
CFilterRow g_aRows[FILTER_COUNT + 1];

std::unique_ptr<CFilter> MakeFilter(int iType) {
    if (iType < 0 || iType >= FILTER_COUNT || !g_apfnCreate[iType]) return nullptr;
    return g_apfnCreate[iType]();
}

// Builds each effect in turn until one has the fallback name; if none does, type 0 is used.
int FallbackType() {
    for (int iType = 0; iType < FILTER_COUNT; ++iType)
        if (auto p = MakeFilter(iType); p && std::strcmp(p->GetName(), FALLBACK_EFFECT) == 0)
            return iType;
    return 0;
}

} // namespace

void SetFilterCreators(const CFilterCreator* pCreators, int n) {
    // Types outside 0..FILTER_COUNT-1 are ignored, and a later creator for the same type replaces
    // an earlier one.
    for (int i = 0; i < n; ++i)
        if (pCreators[i].iType >= 0 && pCreators[i].iType < FILTER_COUNT)
            g_apfnCreate[pCreators[i].iType] = pCreators[i].pfnCreate;
}

void BuildFilterTable() {
    int n = 0;
    for (int iType = 0; iType < FILTER_COUNT; ++iType) {
        CFilterRow& row = g_aRows[n++];
        row.iType = iType;
        // The object is destroyed at the end of this block while the row keeps only the pointers,
        // so the name and info it returns must outlive it.
        if (auto p = MakeFilter(iType)) {
            row.pszName = p->GetName();
            row.bHasVectorOutput = p->m_bHasVectorOutput;
            row.bAvailable = p->IsAvailable();
            row.pInfo = &p->Info();
        } else {
            // A type with no creator still gets a row, named "Unknown Filter", with no info and
            // not available.
            row = CFilterRow{};
            row.iType = iType;
            row.pszName = "Unknown Filter";
        }
    }
    // Rows are in byte-wise order of the effects' names.
    std::stable_sort(g_aRows, g_aRows + FILTER_COUNT, [](const CFilterRow& a, const CFilterRow& b) {
        // stable_sort keeps rows with equal names, such as several "Unknown Filter" rows, in type
        // order.
        return std::strcmp(a.pszName, b.pszName) < 0;
    });
    g_aRows[FILTER_COUNT] = CFilterRow{};
}

void CheckFilterOrder() {
    // Equal neighbouring names also count as out of order, so duplicate names are logged.
    for (int iRow = 1; iRow < FILTER_COUNT; ++iRow)
        if (std::strcmp(g_aRows[iRow - 1].pszName, g_aRows[iRow].pszName) >= 0)
            ZLog(LOG_ERROR, "Filters out of order:\n<%s> and <%s>", g_aRows[iRow - 1].pszName,
                 g_aRows[iRow].pszName);
}

const CFilterRow& GetFilterRow(int iRow) {
    // Any index outside 0..FILTER_COUNT gives the "Null" row.
    return g_aRows[(iRow >= 0 && iRow <= FILTER_COUNT) ? iRow : FILTER_COUNT];
}

const CFilterInfo* GetFilterInfo(int iType) {
    // Only effect rows are searched, so NULL_FILTER and unknown types give nullptr, as does a type
    // without a creator.
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (g_aRows[iRow].iType == iType) return g_aRows[iRow].pInfo;
    return nullptr;
}

std::unique_ptr<CFilter> CreateDefaultFilter(int iType, CHsvSelection& hsv) {
    std::unique_ptr<CFilter> p;
    if (iType >= 0 && iType < FILTER_COUNT && g_apfnCreate[iType]) {
        p = MakeFilter(iType);
        // Only an effect made for a known type sets the selection's smoothing; the fallback path
        // leaves it alone.
        if (p && p->Info().iSmoothing) hsv.SetSmooth(p->Info().iSmoothing);
    } else {
        ZLog(LOG_ERROR, "CFilter::CreateDefaultFilter(%d) not handled", iType);
        p = MakeFilter(FallbackType());
    }
    if (!p) {
        ZLog(LOG_ERROR, "Error in CreateDefaultFilter");
        return nullptr;
    }
    // After a fallback, the type made differs from the one asked for; this is logged, but the
    // effect is still returned.
    if (p->GetType() != iType)
        ZLog(LOG_ERROR, "Error in CreateDefaultFilter, eFilter(%d) != pFilter->GetType()(%d)",
             iType, p->GetType());
    return p;
}

std::unique_ptr<CFilter> CreateDefaultFilter(const char* pszName, CHsvSelection& hsv) {
    // Names of 64 bytes or more are refused before any search.
    if (!pszName || std::strlen(pszName) >= 64) {
        ZLog(LOG_ERROR, "CreateDefaultFilter, bad text name\n");
        return nullptr;
    }
    ZLog(LOG_TRACE, "CreateDefaultFilter(%s) starting\n", pszName);
    // The search ignores case and includes the "Null" row. That row's NULL_FILTER type lies
    // outside the creators, so it reaches the fallback.
    for (int iRow = 0; iRow <= FILTER_COUNT; ++iRow)
        if (strcasecmp(g_aRows[iRow].pszName, pszName) == 0)
            return CreateDefaultFilter(g_aRows[iRow].iType, hsv);
    ZLog(LOG_ERROR, "CreateDefaultFilter(%s) failed\n", pszName);
    return CreateDefaultFilter(FallbackType(), hsv);
}

const char* GetFilterNameFromType(int iType) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (g_aRows[iRow].iType == iType) return g_aRows[iRow].pszName;
    return "Unknown Filter";
}

int GetFilterIndex(int iType) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (g_aRows[iRow].iType == iType) return iRow;
    ZLog(LOG_ERROR, "Unknown filter name: %d", iType);
    // An unknown type gives row 0, the first name in byte-wise order.
    return 0;
}

int GetFilterTypeFromName(const char* pszName) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (pszName && strcasecmp(g_aRows[iRow].pszName, pszName) == 0) return g_aRows[iRow].iType;
    ZLog(LOG_ERROR, "GFFTN:Unknown filter name:\n<%s>", pszName ? pszName : "");
    return g_aRows[1].iType;
}

bool IsFilterType(int iType) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (g_aRows[iRow].iType == iType) return true;
    return false;
}
