// The registry of effects: one row per effect in byte-wise order of the names,
// then the "Null" row; the factory that makes an effect with its defaults from
// a type or a name; and the look-ups between types, names and rows. The effect
// classes live above the engine: the program hands their creators over once at
// start-up (SetFilterCreators) before the table is built.
#pragma once

#include "Filter.h"

#include <memory>

constexpr int FILTER_COUNT = 110;
constexpr int NULL_FILTER = 110; // the type and row of "no effect"

struct CFilterRow {
    int iType = NULL_FILTER;
    const char* pszName = "Null";
    bool bHasVectorOutput = false;
    bool bAvailable = false; // the effect can render (IsAvailable)
    const CFilterInfo* pInfo = nullptr;
};

using PFNCreateFilter = std::unique_ptr<CFilter> (*)();
struct CFilterCreator {
    int iType;
    PFNCreateFilter pfnCreate;
};

// The creators of all effects, any order, one per type; the rows follow the
// byte-wise order of the effects' names.
void SetFilterCreators(const CFilterCreator* pCreators, int n);
// Builds the table from one object of each effect (once, before any look-up).
void BuildFilterTable();
void CheckFilterOrder();
const CFilterRow& GetFilterRow(int iRow);

// What the effect of this type is beyond its parameters, or nullptr.
const CFilterInfo* GetFilterInfo(int iType);
std::unique_ptr<CFilter> CreateDefaultFilter(int iType, CHsvSelection& hsv);
std::unique_ptr<CFilter> CreateDefaultFilter(const char* pszName, CHsvSelection& hsv);
const char* GetFilterNameFromType(int iType);
int GetFilterIndex(int iType);
int GetFilterTypeFromName(const char* pszName);
bool IsFilterType(int iType);
