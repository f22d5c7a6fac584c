#include "FilterRegistry.h"

#include "base/Log.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace {

// The effect types in row order: the rows are sorted by the effects' names.
constexpr std::array<int, FILTER_COUNT> ROW_TYPES = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 14, 10, 11, 12,  15, 16, 17, 18,  19, 20, 21,
    22, 23, 25, 26, 27, 24, 28, 29, 31, 32, 30, 33, 34, 35, 36,  37, 38, 39, 40,  41, 42, 43,
    44, 46, 45, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,  59, 60, 61, 62,  66, 63, 67,
    64, 65, 68, 69, 70, 71, 72, 73, 106, 76, 74, 75, 77, 78, 79, 80, 81, 82, 83, 84, 85, 90,
    91, 86, 87, 88, 89, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 108, 105, 107,
    109};

constexpr int SEPIA = 84;
constexpr int SEGMENTED_IMAGE = 83;

PFNCreateFilter g_apfnCreate[FILTER_COUNT] = {};
CFilterRow g_aRows[FILTER_COUNT + 1];

std::unique_ptr<CFilter> MakeFilter(int iType) {
    if (iType < 0 || iType >= FILTER_COUNT || !g_apfnCreate[iType]) return nullptr;
    return g_apfnCreate[iType]();
}

} // namespace

void SetFilterCreators(const CFilterCreator* pCreators, int n) {
    for (int i = 0; i < n; ++i)
        if (pCreators[i].iType >= 0 && pCreators[i].iType < FILTER_COUNT)
            g_apfnCreate[pCreators[i].iType] = pCreators[i].pfnCreate;
}

void BuildFilterTable() {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        CFilterRow& row = g_aRows[iRow];
        row.iType = ROW_TYPES[iRow];
        if (auto p = MakeFilter(row.iType)) {
            row.pszName = p->GetName();
            row.bHasVectorOutput = p->m_bHasVectorOutput;
            row.bAvailable = p->IsAvailable();
        } else {
            row.pszName = "Unknown Filter";
            row.bHasVectorOutput = false;
            row.bAvailable = false;
        }
    }
    g_aRows[FILTER_COUNT] = CFilterRow{};
}

void CheckFilterOrder() {
    for (int iRow = 1; iRow < FILTER_COUNT; ++iRow)
        if (std::strcmp(g_aRows[iRow - 1].pszName, g_aRows[iRow].pszName) >= 0)
            ZLog(LOG_ERROR, "Filters out of order:\n<%s> and <%s>", g_aRows[iRow - 1].pszName,
                 g_aRows[iRow].pszName);
}

const CFilterRow& GetFilterRow(int iRow) {
    return g_aRows[(iRow >= 0 && iRow <= FILTER_COUNT) ? iRow : FILTER_COUNT];
}

int SmoothingPresetForType(int iType) {
    switch (iType) {
    case 4: return 1;  // Blue China
    case 9:            // Clouds
    case 13:           // Color Reduction
    case 12:           // Colored Contours
    case 73:           // Psychedelic
    case 77:           // Relief Map
    case SEGMENTED_IMAGE: return 2;
    case 28: return 3; // Ethnic
    default: return 0;
    }
}

std::unique_ptr<CFilter> CreateDefaultFilter(int iType, CHsvSelection& hsv) {
    std::unique_ptr<CFilter> p;
    if (iType >= 0 && iType < FILTER_COUNT && g_apfnCreate[iType]) {
        if (SmoothingPresetForType(iType) && iType != SEGMENTED_IMAGE)
            hsv.SetSmooth(SmoothingPresetForType(iType));
        p = MakeFilter(iType);
        if (iType == SEGMENTED_IMAGE) hsv.SetSmooth(2);
    } else {
        ZLog(LOG_ERROR, "CFilter::CreateDefaultFilter(%d) not handled", iType);
        p = MakeFilter(SEPIA);
    }
    if (!p) {
        ZLog(LOG_ERROR, "Error in CreateDefaultFilter");
        return nullptr;
    }
    if (p->GetType() != iType)
        ZLog(LOG_ERROR, "Error in CreateDefaultFilter, eFilter(%d) != pFilter->GetType()(%d)",
             iType, p->GetType());
    return p;
}

std::unique_ptr<CFilter> CreateDefaultFilter(const char* pszName, CHsvSelection& hsv) {
    if (!pszName || std::strlen(pszName) >= 64) {
        ZLog(LOG_ERROR, "CreateDefaultFilter, bad text name\n");
        return nullptr;
    }
    ZLog(LOG_TRACE, "CreateDefaultFilter(%s) starting\n", pszName);
    for (int iRow = 0; iRow <= FILTER_COUNT; ++iRow)
        if (strcasecmp(g_aRows[iRow].pszName, pszName) == 0)
            return CreateDefaultFilter(g_aRows[iRow].iType, hsv);
    ZLog(LOG_ERROR, "CreateDefaultFilter(%s) failed\n", pszName);
    return CreateDefaultFilter(SEPIA, hsv);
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
