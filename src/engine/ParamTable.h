// An effect's parameters, declared once: one row per preset line, in file
// order, binding the member it reads and writes, with its kind, default and
// limits. Serialize (both ways), Equals, the defaults of a new object, the
// random choice within limits, the settings dialogs and the command line's
// settings all walk the same rows.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

enum class EParamKind : std::uint8_t { Real, Int, UInt, Enum, Bool, Colour, ColourList, Text };

enum : std::uint8_t {
    // Equals does not look at it.
    PARAM_NOT_COMPARED = 1,
    // Kept, defaulted and compared, but not part of presets.
    PARAM_NOT_WRITTEN = 2,
    // A second preset line for a member that another row owns: written from it
    // and read into it, but never defaulted, drawn or compared on its own.
    PARAM_ALIAS = 4,
};

struct CParamRow {
    const char* pszKey = "";
    EParamKind eKind = EParamKind::Int;
    void* pValue = nullptr;
    int nCount = 1;                       // colours in a list; bytes of a text buffer
    double dDefault = 0.0;                // reals, integers, enumerations, flags
    COLORREF colDefault = 0;
    const COLORREF* pDefaults = nullptr;  // a list's defaults; nullptr: set by the constructor
    const char* pszDefault = nullptr;     // a text's default
    bool bLimits = false;
    double dLo = 0.0;
    double dHi = 0.0;
    std::uint8_t uFlags = 0;
    const char* const* ppszLabels = nullptr; // enumeration labels, null-terminated

    CParamRow& Limits(double lo, double hi) {
        bLimits = true, dLo = lo, dHi = hi;
        return *this;
    }
    CParamRow& Flags(std::uint8_t u) {
        uFlags |= u;
        return *this;
    }
    CParamRow& Labels(const char* const* pp) {
        ppszLabels = pp;
        return *this;
    }
};

class CParamTable {
public:
    CParamRow& Real(const char* pszKey, double& v, double dDefault);
    CParamRow& Int(const char* pszKey, int& v, int iDefault);
    CParamRow& UInt(const char* pszKey, unsigned& v, unsigned uDefault);
    CParamRow& Enum(const char* pszKey, int& v, int iDefault);
    CParamRow& Bool(const char* pszKey, bool& v, bool bDefault);
    CParamRow& Colour(const char* pszKey, COLORREF& v, COLORREF colDefault);
    CParamRow& Colours(const char* pszKey, COLORREF* pColours, int n, const COLORREF* pDefaults);
    CParamRow& Text(const char* pszKey, char* pszValue, int nBytes, const char* pszDefault);
    // Runs after the rows have been read from a preset (a record that derives
    // values from what it read recomputes them here).
    void AfterRead(std::function<void()> fn) { m_vAfterRead.push_back(std::move(fn)); }

    const std::deque<CParamRow>& Rows() const { return m_Rows; }
    std::deque<CParamRow>& Rows() { return m_Rows; }

    void SetDefaults();
    void Serialize(std::FILE* pFile, bool bSave);
    // Same rows, same values (reals exactly, lists entry by entry).
    bool Equal(const CParamTable& other) const;
    // Each row with limits gets a random value within them, in row order.
    void ChooseWithinLimits();

private:
    CParamRow& Add(const char* pszKey, EParamKind eKind, void* p);

    std::deque<CParamRow> m_Rows;
    std::vector<std::function<void()>> m_vAfterRead;
};
