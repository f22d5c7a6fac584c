/*
 * Binds each effect parameter to the member it reads and writes, and walks those rows for
 * defaults, preset reading and writing, comparison, random choice, text conversion and range
 * checks. Each row keeps an untyped pointer, and every operation casts it by the row's kind, so a
 * row's kind must match the member it was added with. Alias rows reach a member that another row
 * owns, so the operations that set values skip them and only reading and writing use them. Rows
 * are compared and snapshotted by position, so two tables line up only when they were built in the
 * same order. Callbacks registered with AfterRead run once the rows have been read.
 */
#include "ParamTable.h"

#include "Preset.h"
#include "base/ZrfMath.h"

#include "base/CLocale.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

// A deque keeps references to its rows valid when more rows are added, so the row returned here
// can still be chained (Limits, Caption…) after later Adds.
CParamRow& CParamTable::Add(const char* pszKey, EParamKind eKind, void* p) {
    CParamRow& row = m_Rows.emplace_back();
    row.pszKey = pszKey;
    row.eKind = eKind;
    row.pValue = p;
    return row;
}

CParamRow& CParamTable::Real(const char* pszKey, double& v, double dDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Real, &v);
    r.dDefault = dDefault;
    return r;
}

// Integer, unsigned, enumeration and flag defaults are all kept in dDefault as a double, which
// holds every int and unsigned value exactly.
CParamRow& CParamTable::Int(const char* pszKey, int& v, int iDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Int, &v);
    r.dDefault = iDefault;
    return r;
}

CParamRow& CParamTable::UInt(const char* pszKey, unsigned& v, unsigned uDefault) {
    CParamRow& r = Add(pszKey, EParamKind::UInt, &v);
    r.dDefault = uDefault;
    return r;
}

CParamRow& CParamTable::Enum(const char* pszKey, int& v, int iDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Enum, &v);
    r.dDefault = iDefault;
    return r;
}

CParamRow& CParamTable::Bool(const char* pszKey, bool& v, bool bDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Bool, &v);
    r.dDefault = bDefault ? 1 : 0;
    return r;
}

CParamRow& CParamTable::Colour(const char* pszKey, COLORREF& v, COLORREF colDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Colour, &v);
    r.colDefault = colDefault;
    return r;
}

// pColours must hold n entries. A null pDefaults makes SetDefaults leave the list as it is.
CParamRow& CParamTable::Colours(const char* pszKey, COLORREF* pColours, int n,
                                const COLORREF* pDefaults) {
    CParamRow& r = Add(pszKey, EParamKind::ColourList, pColours);
    r.nCount = n;
    r.pDefaults = pDefaults;
    return r;
}

// nBytes is the whole buffer, terminator included, and must be at least 1 because SetDefaults
// writes byte nBytes - 1.
CParamRow& CParamTable::Text(const char* pszKey, char* pszValue, int nBytes,
                             const char* pszDefault) {
    CParamRow& r = Add(pszKey, EParamKind::Text, pszValue);
    r.nCount = nBytes;
    r.pszDefault = pszDefault;
    return r;
}

// Aliases are skipped so that only the owning row sets a shared member.
void CParamTable::SetDefaults() {
    for (const CParamRow& r : m_Rows) {
        if (r.uFlags & PARAM_ALIAS) continue;
        switch (r.eKind) {
        case EParamKind::Real:
            *static_cast<double*>(r.pValue) = r.dDefault;
            break;
        case EParamKind::Int:
        case EParamKind::Enum:
            *static_cast<int*>(r.pValue) = static_cast<int>(r.dDefault);
            break;
        case EParamKind::UInt:
            *static_cast<unsigned*>(r.pValue) = static_cast<unsigned>(r.dDefault);
            break;
        case EParamKind::Bool:
            *static_cast<bool*>(r.pValue) = r.dDefault != 0.0;
            break;
        case EParamKind::Colour:
            *static_cast<COLORREF*>(r.pValue) = r.colDefault;
            break;
        case EParamKind::ColourList:
            if (r.pDefaults)
                std::memcpy(r.pValue, r.pDefaults, sizeof(COLORREF) * std::size_t(r.nCount));
            break;
        case EParamKind::Text: {
            char* psz = static_cast<char*>(r.pValue);
            // At most nCount - 1 bytes are copied and the next line ends the text. With nCount 8,
            // a default "Helvetica" becomes "Helveti".
            std::strncpy(psz, r.pszDefault ? r.pszDefault : "", std::size_t(r.nCount - 1));
            psz[r.nCount - 1] = '\0';
            break;
        }
        }
    }
}

// One function both saves and reads, chosen by bSave, with one line per row in row order. Alias
// rows take part, so a shared member is written twice and read from both lines.
void CParamTable::Serialize(std::FILE* pFile, bool bSave) {
    for (const CParamRow& r : m_Rows) {
        if (r.uFlags & PARAM_NOT_WRITTEN) continue;
        switch (r.eKind) {
        case EParamKind::Real:
            SerializeReal(pFile, r.pszKey, *static_cast<double*>(r.pValue), bSave);
            break;
        case EParamKind::Int:
        case EParamKind::Enum:
            SerializeInt(pFile, r.pszKey, *static_cast<int*>(r.pValue), bSave);
            break;
        case EParamKind::UInt:
            SerializeUInt(pFile, r.pszKey, *static_cast<unsigned*>(r.pValue), bSave);
            break;
        case EParamKind::Bool:
            SerializeFlag(pFile, r.pszKey, *static_cast<bool*>(r.pValue), bSave);
            break;
        case EParamKind::Colour:
            SerializeColour(pFile, r.pszKey, *static_cast<COLORREF*>(r.pValue), bSave);
            break;
        case EParamKind::ColourList:
            SerializeColourList(pFile, r.pszKey, static_cast<COLORREF*>(r.pValue), r.nCount, bSave);
            break;
        case EParamKind::Text:
            SerializeText(pFile, r.pszKey, static_cast<char*>(r.pValue), r.nCount, bSave);
            break;
        }
    }
    // The callbacks run only after reading, and in the order they were added, so values derived
    // from the rows are recomputed from what was just read.
    if (!bSave)
        for (const auto& fn : m_vAfterRead)
            fn();
}

// Rows are matched by position, so tables of different effects or layouts compare unequal as soon
// as a row's kind or count differs.
bool CParamTable::Equal(const CParamTable& other, EParamEquality eRule) const {
    if (m_Rows.size() != other.m_Rows.size()) return false;
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const CParamRow& a = m_Rows[i];
        const CParamRow& b = other.m_Rows[i];
        if (a.eKind != b.eKind || a.nCount != b.nCount) return false;
        if (eRule == EParamEquality::Preset && (a.uFlags & (PARAM_NOT_COMPARED | PARAM_ALIAS)))
            continue;
        bool bSame = true;
        switch (a.eKind) {
        // Reals compare by value rather than by bytes, so 0.0 and -0.0 count as the same.
        case EParamKind::Real:
            bSame = a.RealRef() == b.RealRef();
            break;
        case EParamKind::Bool:
            bSame = a.BoolRef() == b.BoolRef();
            break;
        case EParamKind::Text:
            // strncmp stops at the terminator, so bytes left after it by an earlier, longer text
            // do not count.
            bSame = std::strncmp(a.TextBuffer(), b.TextBuffer(), std::size_t(a.nCount)) == 0;
            break;
        default:
            // Integers, unsigned values, enumerations, colours and colour lists compare as the raw
            // bytes of the whole member.
            bSame = std::memcmp(a.pValue, b.pValue, a.ValueBytes()) == 0;
            break;
        }
        if (!bSame) return false;
    }
    return true;
}

// Only rows with limits draw a value, and flags, colours and texts are left alone even when they
// have limits. Rows draw in row order, so that order decides which random number each row
// receives.
void CParamTable::ChooseWithinLimits() {
    for (const CParamRow& r : m_Rows) {
        if (!r.bLimits || (r.uFlags & PARAM_ALIAS)) continue;
        switch (r.eKind) {
        case EParamKind::Real:
            *static_cast<double*>(r.pValue) = RandomReal(r.dLo, r.dHi);
            break;
        case EParamKind::Int:
        case EParamKind::Enum:
            *static_cast<int*>(r.pValue) =
                RandomInt(static_cast<int>(r.dLo), static_cast<int>(r.dHi));
            break;
        case EParamKind::UInt:
            *static_cast<unsigned*>(r.pValue) =
                static_cast<unsigned>(RandomInt(static_cast<int>(r.dLo), static_cast<int>(r.dHi)));
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// One row

namespace {

// Integers go through a cast that truncates toward zero. Reals use up to ten significant digits,
// so 0.1 gives "0.1" and 12345678901.5 gives "1.23456789e+10".
std::string FormatNumber(double d, bool bInteger) {
    return bInteger ? CFormatString("%lld", static_cast<long long>(d)) : CFormatString("%.10g", d);
}

// from_chars does not depend on the locale and accepts no leading '+' or whitespace. The text must
// be used up entirely ("1.5x" is refused), and infinities, NaN and out-of-range values are
// refused.
bool ParseReal(const std::string& s, double& d) {
    const char* pEnd = s.data() + s.size();
    const auto res = std::from_chars(s.data(), pEnd, d);
    return !s.empty() && res.ec == std::errc() && res.ptr == pEnd && std::isfinite(d);
}

// "3.0" is refused because parsing stops at the '.', which leaves text behind. Values beyond long
// long are refused as well.
bool ParseWhole(const std::string& s, long long& ll) {
    const char* pEnd = s.data() + s.size();
    const auto res = std::from_chars(s.data(), pEnd, ll);
    return !s.empty() && res.ec == std::errc() && res.ptr == pEnd;
}

bool ParseColour(const std::string& s, COLORREF& col) {
    int r, g, b, nUsed = 0;
    // %n records how many characters were consumed, so trailing text such as "10,20,30x" is
    // refused. %d skips leading whitespace, so "10, 20, 30" is accepted.
    if (std::sscanf(s.c_str(), "%d,%d,%d%n", &r, &g, &b, &nUsed) != 3 ||
        nUsed != static_cast<int>(s.size()))
        return false;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
    col = RGB(r, g, b);
    return true;
}

} // namespace

bool CParamRow::IsNumber() const {
    return eKind == EParamKind::Real || eKind == EParamKind::Int || eKind == EParamKind::UInt ||
           eKind == EParamKind::Enum || eKind == EParamKind::Bool;
}

// A null label array counts as zero labels. The count is recomputed on every call.
int CParamRow::LabelCount() const {
    int n = 0;
    if (ppszLabels)
        while (ppszLabels[n])
            ++n;
    return n;
}

const char* CParamRow::Label(int iValue) const {
    return iValue >= 0 && iValue < LabelCount() ? ppszLabels[iValue] : nullptr;
}

// The UI range wins over the labels, and the labels win over the limits. An enumeration with four
// labels and limits 0..2 therefore allows 0..3.
bool CParamRow::Range(double& dLoOut, double& dHiOut) const {
    if (eKind == EParamKind::Bool) return dLoOut = 0, dHiOut = 1, true;
    if (!IsNumber()) return false;
    if (bUiRange) return dLoOut = dUiLo, dHiOut = dUiHi, true;
    if (LabelCount() > 0) return dLoOut = 0, dHiOut = LabelCount() - 1, true;
    if (bLimits) return dLoOut = dLo, dHiOut = dHi, true;
    return false;
}

bool CParamRow::IsUserSetting() const {
    return !(uFlags & (PARAM_ALIAS | PARAM_NOT_WRITTEN)) && eShow != EShowAs::Hidden;
}

// These accessors check the kind only through assert, in builds where assertions are enabled.
double& CParamRow::RealRef() const {
    assert(eKind == EParamKind::Real);
    return *static_cast<double*>(pValue);
}
int& CParamRow::IntRef() const {
    assert(eKind == EParamKind::Int || eKind == EParamKind::Enum);
    return *static_cast<int*>(pValue);
}
unsigned& CParamRow::UIntRef() const {
    assert(eKind == EParamKind::UInt);
    return *static_cast<unsigned*>(pValue);
}
bool& CParamRow::BoolRef() const {
    assert(eKind == EParamKind::Bool);
    return *static_cast<bool*>(pValue);
}
COLORREF& CParamRow::ColourRef() const {
    assert(eKind == EParamKind::Colour);
    return *static_cast<COLORREF*>(pValue);
}
COLORREF* CParamRow::ColourList() const {
    assert(eKind == EParamKind::ColourList);
    return static_cast<COLORREF*>(pValue);
}
char* CParamRow::TextBuffer() const {
    assert(eKind == EParamKind::Text);
    return static_cast<char*>(pValue);
}

// These sizes drive Equal's byte comparison, Snapshot and Restore. A text counts its whole buffer,
// not just its length.
std::size_t CParamRow::ValueBytes() const {
    switch (eKind) {
    case EParamKind::Real:
        return sizeof(double);
    case EParamKind::Int:
    case EParamKind::Enum:
        return sizeof(int);
    case EParamKind::UInt:
        return sizeof(unsigned);
    case EParamKind::Bool:
        return sizeof(bool);
    case EParamKind::Colour:
        return sizeof(COLORREF);
    case EParamKind::ColourList:
        return sizeof(COLORREF) * std::size_t(nCount);
    case EParamKind::Text:
        return std::size_t(nCount);
    }
    return 0;
}

// A colour returns its COLORREF as an integer, and lists and texts return 0.
double CParamRow::Number() const {
    switch (eKind) {
    case EParamKind::Real:
        return RealRef();
    case EParamKind::Int:
    case EParamKind::Enum:
        return IntRef();
    case EParamKind::UInt:
        return UIntRef();
    case EParamKind::Bool:
        return BoolRef() ? 1.0 : 0.0;
    case EParamKind::Colour:
        return ColourRef();
    default:
        return 0.0;
    }
}

void CParamRow::SetNumber(double d) const {
    if (std::isnan(d)) return;
    switch (eKind) {
    case EParamKind::Real:
        RealRef() = d;
        break;
    case EParamKind::Int:
    case EParamKind::Enum:
        IntRef() = static_cast<int>(std::clamp(std::round(d), double(INT_MIN), double(INT_MAX)));
        break;
    case EParamKind::UInt:
        UIntRef() = static_cast<unsigned>(std::clamp(std::round(d), 0.0, double(UINT_MAX)));
        break;
    case EParamKind::Bool:
        BoolRef() = d != 0.0;
        break;
    case EParamKind::Colour:
        ColourRef() = static_cast<COLORREF>(std::clamp(d, 0.0, double(0xFFFFFF)));
        break;
    default:
        break;
    }
}

// Integer kinds go through Number and %lld. Lists are written "R,G,B R,G,B". strnlen stops a text
// at nCount bytes even when its buffer has no terminator.
std::string CParamRow::ToText() const {
    switch (eKind) {
    case EParamKind::Real:
        return FormatNumber(RealRef(), false);
    case EParamKind::Int:
    case EParamKind::Enum:
    case EParamKind::UInt:
        return FormatNumber(Number(), true);
    case EParamKind::Bool:
        return BoolRef() ? "1" : "0";
    case EParamKind::Colour: {
        const COLORREF c = ColourRef();
        return CFormatString("%d,%d,%d", GetRValue(c), GetGValue(c), GetBValue(c));
    }
    case EParamKind::ColourList: {
        std::string s;
        for (int i = 0; i < nCount; ++i) {
            const COLORREF c = ColourList()[i];
            s +=
                CFormatString("%s%d,%d,%d", i ? " " : "", GetRValue(c), GetGValue(c), GetBValue(c));
        }
        return s;
    }
    case EParamKind::Text:
        return std::string(TextBuffer(), strnlen(TextBuffer(), nCount));
    }
    return {};
}

// The allowed values are worked out first, so every refusal names them. An enumeration labelled
// Off and On, with no UI range, gives "0..1: 0 Off, 1 On".
bool CParamRow::FromText(const std::string& szText, std::string& szError) const {
    const std::string szWhat = std::string(pszKey);
    double dRangeLo = 0, dRangeHi = 0;
    const bool bRange = Range(dRangeLo, dRangeHi);
    const bool bInteger = eKind != EParamKind::Real;
    std::string szRange =
        bRange ? FormatNumber(dRangeLo, bInteger) + ".." + FormatNumber(dRangeHi, bInteger)
               : std::string("any number");
    if (LabelCount() > 0) {
        szRange += ":";
        for (int i = 0; i < LabelCount(); ++i)
            szRange += CFormatString("%s %d %s", i ? "," : "", i, ppszLabels[i]);
    }
    switch (eKind) {
    case EParamKind::Real:
    case EParamKind::Int:
    case EParamKind::UInt:
    case EParamKind::Enum: {
        double d = 0;
        long long ll = 0;
        // Integer kinds accept only whole numbers, so "2.5" for an Int is refused rather than
        // rounded.
        if (eKind == EParamKind::Real ? !ParseReal(szText, d) : !ParseWhole(szText, ll)) {
            szError = szWhat + " takes " + (bInteger ? "a whole number" : "a number") + " (" +
                      szRange + "), not '" + szText + "'";
            return false;
        }
        if (bInteger) d = static_cast<double>(ll);
        // Without a range any number passes here, and SetNumber then clamps integers to their
        // type. For example, "-5" for an unsigned row becomes 0.
        if (bRange && (d < dRangeLo || d > dRangeHi)) {
            szError = szWhat + " must be within " + szRange + ", not " + szText;
            return false;
        }
        SetNumber(d);
        return true;
    }
    case EParamKind::Bool:
        // Flags take 1, 0, true or false, the words in any case. "yes" is refused.
        if (szText == "1" || strcasecmp(szText.c_str(), "true") == 0) return BoolRef() = true, true;
        if (szText == "0" || strcasecmp(szText.c_str(), "false") == 0)
            return BoolRef() = false, true;
        szError = szWhat + " takes 0, 1, true or false, not '" + szText + "'";
        return false;
    case EParamKind::Colour: {
        COLORREF col;
        if (!ParseColour(szText, col)) {
            szError = szWhat + " takes a colour R,G,B with each 0..255, not '" + szText + "'";
            return false;
        }
        ColourRef() = col;
        return true;
    }
    case EParamKind::ColourList: {
        std::vector<COLORREF> v;
        std::size_t i = 0;
        // The text is split at spaces, and the empty pieces left by repeated spaces are skipped.
        // In "1,2,3  4,5,6", i goes 0, 6, 7 and then 13, giving two colours. A bad piece stops the
        // loop with i still inside the text.
        while (i < szText.size()) {
            const std::size_t j = std::min(szText.find(' ', i), szText.size());
            COLORREF col;
            if (j > i) {
                if (!ParseColour(szText.substr(i, j - i), col)) break;
                v.push_back(col);
            }
            i = j + 1;
        }
        // The list is written only when every piece parsed and the count matches nCount exactly,
        // so a refusal leaves the old colours in place.
        if (i < szText.size() || v.size() != std::size_t(nCount)) {
            szError = szWhat + CFormatString(" takes %d colours R,G,B separated by spaces", nCount);
            return false;
        }
        std::copy(v.begin(), v.end(), ColourList());
        return true;
    }
    case EParamKind::Text:
        // The text needs room for its terminator, and it must be a single line because each value
        // is one preset line.
        if (szText.size() + 1 > std::size_t(nCount) || szText.find('\n') != std::string::npos) {
            szError = szWhat + CFormatString(" takes one line of at most %d bytes", nCount - 1);
            return false;
        }
        std::memcpy(TextBuffer(), szText.c_str(), szText.size() + 1);
        return true;
    }
    return false;
}

// Flags and rows without a range are never changed.
bool CParamRow::Clamp() const {
    double dRangeLo, dRangeHi;
    if (eKind == EParamKind::Bool || !Range(dRangeLo, dRangeHi)) return false;
    const double d = Number();
    // NaN and the infinities a preset may hold come back to a number of the range.
    const double dClamped = std::isnan(d) ? dRangeLo : std::clamp(d, dRangeLo, dRangeHi);
    // An unchanged value returns false, so ClampToRanges counts only the rows it actually moved.
    if (dClamped == d) return false;
    // Integer kinds are truncated toward zero so that a fractional bound is not rounded outward.
    // With a range of 0..2.5, a value of 7 is clamped to 2.5 and floored to 2, whereas rounding
    // would give 3.
    SetNumber(eKind == EParamKind::Real ? dClamped
              : dClamped >= 0           ? std::floor(dClamped)
                                        : std::ceil(dClamped));
    return true;
}

// ---------------------------------------------------------------------------
// The table's operations on its rows

const CParamRow* CParamTable::Find(const char* pszKey, int iOccurrence) const {
    // Each matching non-alias row counts iOccurrence down, so Find("Fleck_Angle", 1) returns the
    // second such row.
    for (const CParamRow& r : m_Rows)
        if (!(r.uFlags & PARAM_ALIAS) && std::strcmp(r.pszKey, pszKey) == 0 && iOccurrence-- == 0)
            return &r;
    return nullptr;
}

// Only non-alias rows are counted, even when the row passed in is an alias.
int CParamTable::Occurrence(const CParamRow& row) const {
    int n = 0;
    for (const CParamRow& r : m_Rows) {
        if (&r == &row) break;
        if (!(r.uFlags & PARAM_ALIAS) && std::strcmp(r.pszKey, row.pszKey) == 0) ++n;
    }
    return n;
}

std::string CParamTable::CaptionOf(const CParamRow& row) const {
    std::string s = row.pszCaption ? row.pszCaption : row.pszKey;
    // Records repeated in one effect share their keys: number them.
    const int iOccurrence = Occurrence(row);
    // A record is numbered when it is the second or later, or when a second one exists. Two rows
    // captioned "Angle" become "1: Angle" and "2: Angle", while a unique row stays unnumbered.
    if (iOccurrence > 0 || Find(row.pszKey, 1)) s = std::to_string(iOccurrence + 1) + ": " + s;
    return s;
}

bool CParamTable::IsEnabled(const CParamRow& row) const {
    if (row.eEnableOp == EEnableOp::Always || !row.pszEnableKey) return true;
    // The source is always the first row with the enable key. A missing source leaves the row
    // enabled.
    const CParamRow* pSource = Find(row.pszEnableKey);
    if (!pSource) return true;
    const double v = pSource->Number();
    switch (row.eEnableOp) {
    case EEnableOp::NotEqual:
        return v != row.dEnableValue;
    case EEnableOp::Equal:
        return v == row.dEnableValue;
    case EEnableOp::Greater:
        return v > row.dEnableValue;
    case EEnableOp::Always:
        break;
    }
    return true;
}

int CParamTable::ClampToRanges() {
    int n = 0;
    for (const CParamRow& r : m_Rows)
        if (!(r.uFlags & PARAM_ALIAS) && r.Clamp()) ++n;
    return n;
}

// Alias rows are captured too, so a shared member's bytes appear once per row that reaches it.
CParamSnapshot CParamTable::Snapshot() const {
    CParamSnapshot s;
    for (const CParamRow& r : m_Rows) {
        const auto* pb = static_cast<const unsigned char*>(r.pValue);
        s.m_vValues.emplace_back(pb, pb + r.ValueBytes());
    }
    return s;
}

void CParamTable::Restore(const CParamSnapshot& snapshot) {
    // A snapshot is put back only when the row count matches. Any row whose size differs is
    // skipped and keeps its current value.
    if (snapshot.m_vValues.size() != m_Rows.size()) return;
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (snapshot.m_vValues[i].size() == m_Rows[i].ValueBytes())
            std::memcpy(m_Rows[i].pValue, snapshot.m_vValues[i].data(), m_Rows[i].ValueBytes());
}
