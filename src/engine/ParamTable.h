// An effect's parameters, declared once: one row per preset line, in file
// order, binding the member it reads and writes, with its kind, default and
// limits, and what the user sees of it: caption, the range in which the effect
// gives a picture, labels, how it is shown and when it is enabled. Serialize
// (both ways), Equals, the defaults of a new object, the random choice within
// limits, range checks, the settings dialogs and the command line's settings
// all walk the same rows through the operations below.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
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

// How a row is shown in a settings dialog; Auto takes the control from the kind.
enum class EShowAs : std::uint8_t {
    Auto,
    Hidden,        // kept by the effect, never shown
    DirectionGrid, // a 3 x 3 block of radio buttons for the nine directions
    TextureList,   // the texture files whose names start with the row's prefix
    FontList,      // the installed font families
};

// The row is enabled when the other row's value compares with a value so.
enum class EEnableOp : std::uint8_t { Always, NotEqual, Equal, Greater };

struct CParamRow {
    const char* pszKey = "";
    EParamKind eKind = EParamKind::Int;
    void* pValue = nullptr;
    int nCount = 1;        // colours in a list; bytes of a text buffer
    double dDefault = 0.0; // reals, integers, enumerations, flags
    COLORREF colDefault = 0;
    const COLORREF* pDefaults = nullptr; // a list's defaults; nullptr: set by the constructor
    const char* pszDefault = nullptr;    // a text's default
    bool bLimits = false;                // the catalogue's limits: the random choice's range
    double dLo = 0.0;
    double dHi = 0.0;
    std::uint8_t uFlags = 0;
    const char* const* ppszLabels = nullptr; // enumeration labels, null-terminated

    // What the user sees.
    const char* pszCaption = nullptr;
    bool bUiRange = false; // where the effect gives a picture, when wider or other than the limits
    double dUiLo = 0.0;
    double dUiHi = 0.0;
    EShowAs eShow = EShowAs::Auto;
    const char* pszPrefix = nullptr; // texture lists: the file name prefix
    const int* piOrder = nullptr;    // the order a list shows the labels in, ended by -1
    EEnableOp eEnableOp = EEnableOp::Always;
    const char* pszEnableKey = nullptr;
    double dEnableValue = 0.0;
    const char* pszInUseKey = nullptr; // colour lists: the row that counts the entries in use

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
    CParamRow& Caption(const char* psz) {
        pszCaption = psz;
        return *this;
    }
    CParamRow& UiRange(double lo, double hi) {
        bUiRange = true, dUiLo = lo, dUiHi = hi;
        return *this;
    }
    CParamRow& Show(EShowAs e, const char* pszFilePrefix = nullptr) {
        eShow = e, pszPrefix = pszFilePrefix;
        return *this;
    }
    CParamRow& Order(const int* pi) {
        piOrder = pi;
        return *this;
    }
    CParamRow& EnabledWhen(const char* pszOtherKey, EEnableOp eOp, double dValue) {
        pszEnableKey = pszOtherKey, eEnableOp = eOp, dEnableValue = dValue;
        return *this;
    }
    CParamRow& InUseFrom(const char* pszCountKey) {
        pszInUseKey = pszCountKey;
        return *this;
    }

    bool IsNumber() const; // real, integer, enumeration or flag
    // The values a user may set: the UI range, else the limits, else the
    // labels of an enumeration; 0..1 for flags. False for colours and texts.
    bool Range(double& dLoOut, double& dHiOut) const;
    int LabelCount() const;
    // The label of a value, or nullptr.
    const char* Label(int iValue) const;
    // Shown in the settings dialogs and set by --set: not an alias, not kept
    // out of presets, not hidden.
    bool IsUserSetting() const;

    // Numbers: reals, integers, enumerations and flags (0/1); colours as COLORREF.
    double Number() const;
    void SetNumber(double d) const;
    // The value as text (numbers in the C locale, colours "R,G,B", texts as
    // they are) and back, refused with a message naming the allowed values
    // when the text is not of the row's kind or lies outside its range.
    std::string ToText() const;
    bool FromText(const std::string& szText, std::string& szError) const;
    // Brings a number into its range; true when it changed.
    bool Clamp() const;

    // The bound member, by kind.
    double& RealRef() const;
    int& IntRef() const; // integers and enumerations
    unsigned& UIntRef() const;
    bool& BoolRef() const;
    COLORREF& ColourRef() const;
    COLORREF* ColourList() const;
    char* TextBuffer() const;
    // The bytes of the bound member.
    std::size_t ValueBytes() const;
};

// The values of a table's rows, kept to put back later.
class CParamSnapshot {
public:
    std::vector<std::vector<unsigned char>> m_vValues;
};

// How two tables are compared.
enum class EParamEquality : std::uint8_t {
    Preset, // what Equals looks at: not the aliases, not the rows kept out of comparisons
    All,    // every row's bytes (has anything changed at all?)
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

    // The row with this key that is not an alias (the n-th of a shared key), or nullptr.
    const CParamRow* Find(const char* pszKey, int iOccurrence = 0) const;
    // Rows before this one with the same key (records repeated in an effect).
    int Occurrence(const CParamRow& row) const;
    // The caption a dialog shows: the row's own, numbered when its record repeats.
    std::string CaptionOf(const CParamRow& row) const;
    // The row's enabling rule holds for the values the table holds now.
    bool IsEnabled(const CParamRow& row) const;

    void SetDefaults();
    void Serialize(std::FILE* pFile, bool bSave);
    // Same rows, same values (reals exactly, lists entry by entry).
    bool Equal(const CParamTable& other, EParamEquality eRule = EParamEquality::Preset) const;
    // Each row with limits gets a random value within them, in row order.
    void ChooseWithinLimits();
    // Brings every number into its range; the number of rows changed.
    int ClampToRanges();

    CParamSnapshot Snapshot() const;
    void Restore(const CParamSnapshot& snapshot);

private:
    CParamRow& Add(const char* pszKey, EParamKind eKind, void* p);

    std::deque<CParamRow> m_Rows;
    std::vector<std::function<void()>> m_vAfterRead;
};
