// The Text Print effect, type 97.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

#include <utility>
#include <vector>

class CTextPrint : public CFilterOf<CTextPrint, 97> {
public:
    CTextPrint();
    const char* GetName() const override { return "Text Print"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colFore = 0;
    int m_eReact = 0;
    unsigned m_iNumXTiles = 0;
    char m_FaceName[260] = {};
    char m_szPhrase[256] = {};
    unsigned m_iCharSet = 0;
};

// The phrases the random choice picks from.
constexpr int TEXT_PRINT_PHRASES = 18;
extern const char* const TEXT_PRINT_PHRASE[TEXT_PRINT_PHRASES];

// The characters of a phrase as (first byte, byte count): one code point each
// when the phrase is valid UTF-8, else one byte each (read as Windows-1252).
std::vector<std::pair<int, int>> SplitPhrase(const char* pszPhrase);
