// What the settings dialogs need beyond an effect's parameter table: the
// preview level of each dialog, and for some rows a range, labels, a caption
// or a special control; the rules that enable one control from another; the
// checks that refuse OK; and the dialogs with seed buttons. Rows the table
// does not mention get their control from the parameter row alone.
#pragma once

#include "engine/ParamTable.h"

#include <string>

class CFilter;

enum class EShowAs : std::uint8_t {
    Auto,          // from the row's kind
    Hidden,        // kept by the effect, never shown
    DirectionGrid, // a 3 x 3 block of radio buttons
    TextureList,   // the texture files with the hint's prefix
    FontList,      // the font families; the row after it keeps the character set
};

struct CRowHint {
    int iType;
    const char* pszKey;
    int iOccurrence = 0; // rows sharing a key are counted from 0 in table order
    EShowAs eShow = EShowAs::Auto;
    bool bRange = false;
    double dLo = 0.0;
    double dHi = 0.0;
    const char* pszCaption = nullptr;
    const char* const* ppszLabels = nullptr;
    const char* pszPrefix = nullptr; // textures
    const int* piOrder = nullptr;    // the order a combo lists the values in, ended by -1
};

enum class EEnableOp : std::uint8_t { NotEqual, Equal, Greater };

// The control of the target row is enabled when the source row's value
// compares with the value as the operation says.
struct CEnableRule {
    int iType;
    const char* pszTarget;
    const char* pszSource;
    EEnableOp eOp;
    double dValue;
};

// Reads the values a check needs: a row's number (reals, integers, flags) and
// a row's text, by key; the dialog answers with what its controls hold.
class IRowValues {
public:
    virtual ~IRowValues() = default;
    virtual double Number(const char* pszKey) const = 0;
    virtual std::string Text(const char* pszKey) const = 0;
};

// The message that refuses OK, or nullptr when the settings may be accepted.
using PFNOkCheck = const char* (*)(const IRowValues& values);

// How a palette grid limits the cells the user may edit: only the first
// (value of the count row) colours are in use.
struct CPaletteRule {
    int iType;
    const char* pszList;
    const char* pszCountRow;
};

struct CSeedButtons {
    int iType;
    const char* pszText;
    int nEntries;
};

namespace settings {

// 1: the preview renders at the thumbnail's size; 2: at twice that size and
// is then reduced by the mix.
int PreviewLevel(int iType);
// The hint for the row with this key and occurrence, or nullptr.
const CRowHint* FindRowHint(int iType, const char* pszKey, int iOccurrence);
// The rules of a dialog, ended by a rule with a null target.
const CEnableRule* EnableRules();
PFNOkCheck OkCheck(int iType);
const CPaletteRule* FindPaletteRule(int iType, const char* pszList);
const CSeedButtons* FindSeedButtons(int iType);

// The slider range of a numeric row: the hint's, else the row's limits, else
// one chosen from the key and the default; then widened so that the current
// value lies inside. Integer ranges stay within -32000..32000.
void NumericRange(const CParamRow& row, const CRowHint* pHint, double dCurrent, double& dLo,
                  double& dHi);
// The printf format of a real's edit box for its range.
const char* RealFormat(double dLo, double dHi);
// A caption made from a preset key ("m_FrameWidthPcent" -> "Frame Width %").
std::string CaptionFromKey(const char* pszKey);
// The row shows the direction enumeration (nine values from "None").
bool IsDirectionRow(const CParamRow& row);

} // namespace settings
