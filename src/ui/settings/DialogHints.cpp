/*
 * Holds the fixed tables, keyed by effect type number, that tune each effect's settings dialog,
 * together with the lookups and text helpers that read them. FindRowHint, OkCheck, FindPaletteRule
 * and FindSeedButtons search their tables one row at a time and return a pointer or null.
 * EnableRules hands out the whole rule list. NumericRange picks a slider range from a hint, from
 * the row's own limits or from the key's wording, then widens it to hold the current value, and
 * RealFormat chooses decimals for that range. CaptionFromKey turns a parameter key into a readable
 * caption, and IsDirectionRow recognises nine-label direction enums.
 */
#include "DialogHints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace settings {

namespace {

// The dialogs whose preview renders at the thumbnail's own size.
constexpr int LEVEL_ONE_TYPES[] = {3,  5,  8,  9,  13, 20, 25, 27, 28, 38, 39, 41,  45,  49,  50,
                                   54, 75, 77, 81, 83, 84, 85, 86, 91, 98, 99, 101, 102, 103, 107};

// Label lists end with nullptr, the same end mark that IsDirectionRow counts up to.
const char* const COLOUR_SOURCE_TWO[] = {"From image", "Random", nullptr};
const char* const MOSAIC_GEOMETRY[] = {"Rectangular", "Circular", "Mosaic", nullptr};
const char* const TEXT_REACTION[] = {"Darker prints more", "Colors from image", nullptr};
const char* const BKG_GEOMETRY[] = {"Flat",     "Horizontal gradient", "Vertical gradient",
                                    "Circular", "Elliptical",          nullptr};
const char* const SOURCE_GEOMETRY[] = {"Circle", nullptr};
const int DECORATION_ORDER[] = {0, 2, 1, 3, -1};

// NumericRange clamps integer ranges to plus and minus this value.
constexpr double INT_SLIDER_LIMIT = 32000.0;

// Rows of the effects' tables that need more than the row says. Types:
// 0 Abstract, 7 Captioned Photo, 8 Charcoal Sketch, 9 Clouds, 13 Color Reduction,
// 25 Emboss, 32 Fallen Letters, 44 Lightning, 47 Mad Painter, 53 Mosaic,
// 54 Motion Blur, 56 Newsprint, 65 Pixelize, 77 Relief Map, 95 Swarm,
// 97 Text Print, 98 Textured, 108 Warhol, 109 Wood; -1 for every effect.
const CRowHint ROW_HINTS[] = {
    // Shared records.
    {-1, "BKG_Geom", 0, EShowAs::Auto, true, 0, 4, "Background", BKG_GEOMETRY},
    {-1, "BKG_Col1", 0, EShowAs::Auto, false, 0, 0, "First Color"},
    {-1, "BKG_Col2", 0, EShowAs::Auto, false, 0, 0, "Second Color"},
    {-1, "BKG_Image", 0, EShowAs::Auto, false, 0, 0, "Use the image as background"},
    {-1, "BKG_RippleFreq", 0, EShowAs::Auto, true, 0, 50, "Ripple Frequency"},
    {-1, "EFFSRC_m_eSrcGeom", 0, EShowAs::Auto, false, 0, 0, "Source Shape", SOURCE_GEOMETRY},
    {-1, "EFFSRC_m_iNumSides", 0, EShowAs::Auto, true, 3, 12, "Source Sides"},
    {-1, "EFFSRC_m_DegsAngle", 0, EShowAs::Auto, true, 0, 360, "Source Angle (deg)"},
    {-1, "EFFSRC_m_RadiusPcent", 0, EShowAs::Auto, false, 0, 0, "Source Radius %"},
    {-1, "EFFSRC_m_Posx", 0, EShowAs::Auto, true, -1, 1, "Source X"},
    {-1, "EFFSRC_m_Posy", 0, EShowAs::Auto, true, -1, 1, "Source Y"},
    {-1, "Fleck_Angle", 0, EShowAs::Auto, true, 0, 6.2832, "Stroke Angle (rad)"},
    {-1, "Fleck_iType", 0, EShowAs::Auto, true, 0, 3, "Stroke Direction Type"},
    {-1, "HSV_Hue", 0, EShowAs::Auto, true, 0, 360},
    {-1, "HSV_Smooth", 0, EShowAs::Auto, true, 0, 8},
    {-1, "WALL_m_GeomRegularity", 0, EShowAs::Auto, true, 0, 1, "Brick Regularity"},
    {-1, "WALL_m_ColorRegularity", 0, EShowAs::Auto, true, 0, 1, "Brick Color Regularity"},
    {-1, "m_iCharSet", 0, EShowAs::Hidden},
    {6, "m_eDir", 0, EShowAs::DirectionGrid, false, 0, 0, "Direction"},
    {10, "m_eHiliteDir", 0, EShowAs::DirectionGrid, false, 0, 0, "Highlight"},
    {40, "m_eDecoration", 0, EShowAs::Auto, false, 0, 0, "Decoration", nullptr, nullptr,
     DECORATION_ORDER},
    // Fonts and textures.
    {7, "m_szFaceName", 0, EShowAs::FontList, false, 0, 0, "Font"},
    {32, "m_szFontname", 0, EShowAs::FontList, false, 0, 0, "Font"},
    {97, "m_FaceName", 0, EShowAs::FontList, false, 0, 0, "Font"},
    {8, "m_szTexture", 0, EShowAs::TextureList, false, 0, 0, "Texture", nullptr, "Charcoal"},
    {98, "m_szTexture", 0, EShowAs::TextureList, false, 0, 0, "Texture", nullptr, "Texture"},
    // The effects that are drawn, with the ranges their pictures need.
    {0, "m_eColSource", 0, EShowAs::Auto, false, 0, 0, "Colors", COLOUR_SOURCE_TWO},
    {0, "m_iFramePcent", 0, EShowAs::Auto, false, 0, 0, "Frame %"},
    {9, "m_Horiz", 0, EShowAs::Auto, true, 0, 1, "Horizon"},
    {9, "m_iAreaPcent", 0, EShowAs::Auto, false, 0, 0, "Cloud Cover %"},
    {9, "m_iNumSines", 0, EShowAs::Auto, false, 0, 0, "Turbulence"},
    {13, "m_iNumColors", 0, EShowAs::Auto, true, 2, 36, "Number of Colors"},
    {13, "m_EdgeWidthPcent", 0, EShowAs::Auto, false, 0, 0, "Edge Width %"},
    {25, "m_iEmbossWidth1", 0, EShowAs::Auto, true, 1, 20, "Width of Light 1"},
    {25, "m_iEmbossWidth2", 0, EShowAs::Auto, true, 1, 20, "Width of Light 2"},
    {25, "m_eLightDir1", 0, EShowAs::Auto, false, 0, 0, "Light 1"},
    {25, "m_eLightDir2", 0, EShowAs::Auto, false, 0, 0, "Light 2"},
    {44, "m_iNumSources", 0, EShowAs::Auto, true, 1, 40, "Number of Bolts"},
    {47, "m_Madness", 0, EShowAs::Auto, true, 0, 1},
    {53, "m_eGeom", 0, EShowAs::Auto, false, 0, 0, "Layout", MOSAIC_GEOMETRY},
    {53, "m_eDir", 0, EShowAs::DirectionGrid, false, 0, 0, "Highlight"},
    {53, "m_TileSide", 0, EShowAs::Auto, false, 0, 0, "Tile Size %"},
    {53, "m_BordWide", 0, EShowAs::Auto, false, 0, 0, "Grout Width %"},
    {53, "m_colHilite", 0, EShowAs::Auto, false, 0, 0, "Highlight Color"},
    {54, "m_Speed", 0, EShowAs::Auto, true, 0, 30, "Speed"},
    {54, "m_eDir", 0, EShowAs::DirectionGrid, false, 0, 0, "Direction"},
    {56, "m_iHorizDots", 0, EShowAs::Auto, true, 10, 200, "Dots Across"},
    {56, "m_DotSizePcent", 0, EShowAs::Auto, true, 10, 200, "Dot Size %"},
    {56, "m_colPrint", 0, EShowAs::Auto, false, 0, 0, "Ink Color"},
    {65, "m_iNumXTiles", 0, EShowAs::Auto, true, 2, 200, "Pixels Across"},
    {77, "m_iSeaLevel", 0, EShowAs::Auto, true, 0, 255, "Sea Level"},
    {77, "m_iHillStart", 0, EShowAs::Auto, true, 0, 255, "Hills Start"},
    {77, "m_iBarrenStart", 0, EShowAs::Auto, true, 0, 255, "Barren Start"},
    {77, "m_iSnowLine", 0, EShowAs::Auto, true, 0, 255, "Snow Line"},
    {95, "m_iNumInsects", 0, EShowAs::Auto, true, 10, 10000, "Number of Insects"},
    {95, "m_bColFromOrig", 0, EShowAs::Auto, false, 0, 0, "Colors from Image"},
    {97, "m_eReact", 0, EShowAs::Auto, false, 0, 0, "Printing", TEXT_REACTION},
    {97, "m_iNumXTiles", 0, EShowAs::Auto, true, 5, 300, "Prints Across"},
    {97, "m_szPhrase", 0, EShowAs::Auto, false, 0, 0, "Phrases"},
    {97, "m_colFore", 0, EShowAs::Auto, false, 0, 0, "Text Color"},
    {108, "m_iHandStr", 0, EShowAs::Auto, true, 0, 24, "Hand Strength"},
    {108, "m_inColors", 0, EShowAs::Auto, true, 2, 6, "Number of Colors"},
    {108, "m_iSplodge", 0, EShowAs::Auto, true, 1, 10, "Splodge"},
    {108, "m_ixTiles", 0, EShowAs::Auto, true, 1, 12, "Tiles Across"},
    {108, "m_iyTiles", 0, EShowAs::Auto, true, 1, 12, "Tiles Down"},
};

// EnableRules returns only a pointer, so the closing row with type -2 and null keys is what marks
// the end of the list.
const CEnableRule ENABLE_RULES[] = {
    {0, "m_colFrame", "m_iFramePcent", EEnableOp::Greater, 0},
    {25, "m_colEmboss1", "m_eLightDir1", EEnableOp::NotEqual, 0},
    {25, "m_iEmbossWidth1", "m_eLightDir1", EEnableOp::NotEqual, 0},
    {25, "m_colEmboss2", "m_eLightDir2", EEnableOp::NotEqual, 0},
    {25, "m_iEmbossWidth2", "m_eLightDir2", EEnableOp::NotEqual, 0},
    {51, "m_colOutline", "m_bOutline", EEnableOp::NotEqual, 0},
    {53, "m_colHilite", "m_eDir", EEnableOp::NotEqual, 0},
    {74, "m_iJaggedness", "m_bJaggedEdges", EEnableOp::NotEqual, 0},
    {74, "m_iHairyness", "m_bHairyEdges", EEnableOp::NotEqual, 0},
    {84, "m_colFrame", "m_eFrameType", EEnableOp::NotEqual, 3},
    {84, "m_FrameWidthPcent", "m_eFrameType", EEnableOp::NotEqual, 3},
    {88, "m_ColOutline", "m_bOutlines", EEnableOp::NotEqual, 0},
    {97, "m_colFore", "m_eReact", EEnableOp::Equal, 0},
    {-2, nullptr, nullptr, EEnableOp::Equal, 0},
};

// True for an empty string as well, which is why the Letters check tests for empty first and so
// gives an empty box its own message.
bool OnlyBlanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

struct COkCheckRow {
    int iType;
    PFNOkCheck pfn;
};

// Each check returns the message to show, or nullptr when the values pass.
const COkCheckRow OK_CHECKS[] = {
    {82,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_iStrokes0") == 0 && v.Number("m_iStrokes1") == 0
                    ? "You need at least some strokes!"
                    : nullptr;
     }},
    {25,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_eLightDir1") == 0 && v.Number("m_eLightDir2") == 0
                    ? "Both lights are set to None\nAt least one should be active"
                    : nullptr;
     }},
    {32,
     [](const IRowValues& v) -> const char* {
         const std::string s = v.Text("m_szLetters");
         if (s.empty()) return "You must type at least one character\nin the \"Letters\" box";
         if (OnlyBlanks(s))
             return "You must type at least one (non space) character\nin the \"Letters\" box";
         return nullptr;
     }},
    {31,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_bPiling") == 0 && v.Number("m_bShading") == 0 &&
                        v.Number("m_bAngling") == 0
                    ? "You should choose at least one of\nPiling, Shading, Angling"
                    : nullptr;
     }},
    {68,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_iLineDotDen") == 0 && v.Number("m_iFillDotDen") == 0
                    ? "Please select a line density or\nfill density greater than zero, else\n"
                      "there is not going to be much to draw"
                    : nullptr;
     }},
    {69,
     [](const IRowValues& v) -> const char* {
         // Here values at or below zero count as off, where the other checks test for exactly
         // zero.
         return v.Number("m_DotDiamPcent") <= 0 && v.Number("m_StripeWidthPcent") <= 0
                    ? "Either the dots or the stripes or both\nmust be bigger than zero."
                    : nullptr;
     }},
    {74,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_bJaggedEdges") == 0 && v.Number("m_bHairyEdges") == 0
                    ? "Select Jagged Edges or Rough Edges or both"
                    : nullptr;
     }},
    {95,
     [](const IRowValues& v) -> const char* {
         return v.Number("m_bAngle") == 0 && v.Number("m_bIntensity") == 0 &&
                        v.Number("m_bSize") == 0
                    ? "Choose at least one of:\nAngle, Intensity, Size"
                    : nullptr;
     }},
    {97,
     [](const IRowValues& v) -> const char* {
         // The limit is on the phrase text's length: 255 characters pass, 256 fail.
         return v.Text("m_szPhrase").size() >= 256 ? "Too many characters in the phrases" : nullptr;
     }},
};

const CPaletteRule PALETTE_RULES[] = {{13, "m_Colors", "m_iNumColors"}};

const CSeedButtons SEED_BUTTONS[] = {{44, "Randomise", 8}, {108, "Color Randomise", 12}};

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least d.
double NiceAbove(double d) {
    // Zero and negative input, which has no logarithm, gives 1.
    if (d <= 0) return 1.0;
    // p is the power of ten at or below d. For 37, p = 10 and the loop returns 50, since 10, 20
    // and 25 are too small. For 100, p = 100 and 100 itself comes back. For 0.3, p = 0.1 and the
    // result is 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(d)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= d) return m * p;
    return 10.0 * p;
}

} // namespace

int PreviewLevel(int iType) {
    // Types in LEVEL_ONE_TYPES give 1, and every other type gives 2.
    return std::find(std::begin(LEVEL_ONE_TYPES), std::end(LEVEL_ONE_TYPES), iType) !=
                   std::end(LEVEL_ONE_TYPES)
               ? 1
               : 2;
}

const CRowHint* FindRowHint(int iType, const char* pszKey, int iOccurrence) {
    const CRowHint* pShared = nullptr;
    // Key and occurrence must both match. A row for the exact type wins wherever it stands in the
    // table, and a shared row of type -1 is kept as the fallback, the last one if several match.
    // Type 53 with m_eDir finds its own Highlight grid and type 6 its Direction grid, while a type
    // with neither its own row nor a shared row gets null.
    for (const CRowHint& h : ROW_HINTS) {
        if (std::strcmp(h.pszKey, pszKey) != 0 || h.iOccurrence != iOccurrence) continue;
        if (h.iType == iType) return &h;
        if (h.iType == -1) pShared = &h;
    }
    return pShared;
}

const CEnableRule* EnableRules() {
    return ENABLE_RULES;
}

PFNOkCheck OkCheck(int iType) {
    // The first row with the type wins, and a type without a row gets nullptr, meaning no check.
    for (const COkCheckRow& r : OK_CHECKS)
        if (r.iType == iType) return r.pfn;
    return nullptr;
}

const CPaletteRule* FindPaletteRule(int iType, const char* pszList) {
    for (const CPaletteRule& r : PALETTE_RULES)
        if (r.iType == iType && std::strcmp(r.pszList, pszList) == 0) return &r;
    return nullptr;
}

const CSeedButtons* FindSeedButtons(int iType) {
    // Only types 44 and 108 have seed buttons; every other type gets nullptr.
    for (const CSeedButtons& s : SEED_BUTTONS)
        if (s.iType == iType) return &s;
    return nullptr;
}

void NumericRange(const CParamRow& row, const CRowHint* pHint, double dCurrent, double& dLo,
                  double& dHi) {
    // Every kind but Real counts as integer, UInt included.
    const bool bInteger = row.eKind != EParamKind::Real;
    // The range comes from the first source that applies: a hint with bRange, then the row's own
    // limits, and only then a guess from the lower-cased key and the default value.
    if (pHint && pHint->bRange) {
        dLo = pHint->dLo, dHi = pHint->dHi;
    } else if (row.bLimits) {
        dLo = row.dLo, dHi = row.dHi;
    } else {
        std::string szKey(row.pszKey);
        std::transform(szKey.begin(), szKey.end(), szKey.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        const double d = row.dDefault;
        // The first matching wording decides, so a key containing posx is a -1..1 position even if
        // it also contains angle.
        if (Contains(szKey, "posx") || Contains(szKey, "posy") || Contains(szKey, "centerx") ||
            Contains(szKey, "centery")) {
            dLo = -1.0, dHi = 1.0;
        } else if (Contains(szKey, "degs") || Contains(szKey, "angle")) {
            // An angle whose default is negative is taken as signed, -180..180; otherwise the
            // range is 0..360.
            dLo = d < 0 ? -180.0 : 0.0, dHi = d < 0 ? 180.0 : 360.0;
        } else if (Contains(szKey, "hue")) {
            dLo = 0.0, dHi = 360.0;
        } else {
            // Counts start at 1: no effect draws anything from zero tiles or lines.
            const bool bCount = bInteger && (Contains(szKey, "num") || Contains(szKey, "tiles") ||
                                             Contains(szKey, "grids"));
            // The top is the nice value above twice the default, at least 10 for integers and 1
            // for reals, and a negative default mirrors it below zero. An integer key containing
            // num with default 20 gives 1..50, a real with default 0.3 gives 0..1, and an integer
            // with default -3 gives -10..10.
            dHi = NiceAbove(std::max(2.0 * std::fabs(d), bInteger ? 10.0 : 1.0));
            dLo = d < 0 ? -dHi : (bCount ? 1.0 : 0.0);
        }
    }
    // A value the user or a preset gave is never cut by opening the dialog.
    if (dCurrent > dHi) dHi = bInteger ? std::ceil(dCurrent) : NiceAbove(dCurrent);
    if (dCurrent < dLo) dLo = bInteger ? std::floor(dCurrent) : -NiceAbove(-dCurrent);
    // Unsigned rows never go below zero, even when the current value is negative.
    if (row.eKind == EParamKind::UInt) dLo = std::max(dLo, 0.0);
    if (bInteger) {
        // Integer bounds are rounded inward and kept within the slider limit, with the top at
        // least one above the bottom: 1..1 becomes 1..2.
        dLo = std::clamp(std::ceil(dLo), -INT_SLIDER_LIMIT, INT_SLIDER_LIMIT - 1);
        dHi = std::clamp(std::floor(dHi), dLo + 1, INT_SLIDER_LIMIT);
    } else if (dHi <= dLo) {
        dHi = dLo + 1.0;
    }
}

const char* RealFormat(double dLo, double dHi) {
    // Wider spans get fewer decimals: 0..360 shows one, 0..1 three and 0..0.5 four.
    const double dSpan = dHi - dLo;
    if (dSpan >= 100) return "%.1f";
    if (dSpan >= 10) return "%.2f";
    if (dSpan >= 1) return "%.3f";
    return "%.4f";
}

std::string CaptionFromKey(const char* pszKey) {
    std::string_view s(pszKey);
    // At most one known prefix is stripped, the first match in this order, so WALL_m_ and
    // EFFSRC_m_ are tested before the bare m_.
    for (std::string_view p : {"WALL_m_", "EFFSRC_m_", "Fleck_", "BKG_", "HSV_", "m_"})
        if (s.substr(0, p.size()) == p) {
            s.remove_prefix(p.size());
            break;
        }
    bool bColour = false;
    // Type prefixes: a lower-case run before the first capital.
    std::size_t nLower = 0;
    while (nLower < s.size() && std::islower(static_cast<unsigned char>(s[nLower])))
        ++nLower;
    // A lower-case run of one to three letters followed by more text is a type marker. col is
    // dropped and marks the caption as a color, and the other listed markers are dropped; for ix
    // and iy only the i goes, leaving the axis letter. A key that is all lower case keeps its
    // letters.
    if (nLower < s.size() && nLower > 0 && nLower <= 3) {
        const std::string_view p = s.substr(0, nLower);
        if (p == "col")
            bColour = true, s.remove_prefix(3);
        else if (p == "i" || p == "e" || p == "b" || p == "sz" || p == "n" || p == "k" || p == "d")
            s.remove_prefix(nLower);
        else if (p == "in")
            s.remove_prefix(2), bColour = false;
        else if (p == "ix" || p == "iy")
            s.remove_prefix(1);
    }
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_') {
            out += ' ';
            continue;
        }
        const bool bUpper = std::isupper(static_cast<unsigned char>(c));
        const bool bDigit = std::isdigit(static_cast<unsigned char>(c));
        // A space goes before a capital that follows a non-capital and before the start of a digit
        // run, never doubled and never at the start, and underscores become single spaces. Only
        // the first character is upper-cased.
        if (i > 0 && !out.empty() && out.back() != ' ' &&
            ((bUpper && !std::isupper(static_cast<unsigned char>(s[i - 1]))) ||
             (bDigit && !std::isdigit(static_cast<unsigned char>(s[i - 1])))))
            out += ' ';
        out += (i == 0) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    // Handles replacements inside words and runs after the whole-word pass. The search restarts
    // past the inserted text, so a replacement is not matched again.
    auto replace = [&out](std::string_view from, std::string_view to) {
        for (std::size_t n = out.find(from); n != std::string::npos;
             n = out.find(from, n + to.size()))
            out.replace(n, from.size(), to);
    };
    // Whole words the keys shorten.
    std::string padded = " " + out + " ";
    // Padding with spaces lets the whole-word table match at the start and the end, so Bot becomes
    // Bottom but a word such as Bottle is left alone.
    for (auto [from, to] : {std::pair<std::string_view, std::string_view>{" Bot ", " Bottom "},
                            {" Cld ", " Cloud "},
                            {" Drk ", " Dark "},
                            {" Bkg ", " Background "},
                            {" Back ", " Background "},
                            {" Hilite ", " Highlight "},
                            {" Diam ", " Diameter "},
                            {" Col ", " Color "},
                            {" Var ", " Variation "},
                            {" Geom ", " Shape "}})
        for (std::size_t n = padded.find(from); n != std::string::npos;
             n = padded.find(from, n + 1))
            padded.replace(n, from.size(), to);
    out = padded.substr(1, padded.size() - 2);
    replace("Pcent", "%");
    replace("Degs", "Angle");
    replace("Num ", "Number of ");
    if (bColour) out += " Color";
    // Traced: m_iNumColors loses m_ and i, becomes Num Colors and then Number of Colors;
    // m_colHilite loses col, becomes Highlight and ends as Highlight Color; m_RadiusPcent ends as
    // Radius %. An empty result falls back to the raw key.
    return out.empty() ? std::string(pszKey) : out;
}

bool IsDirectionRow(const CParamRow& row) {
    if (row.eKind != EParamKind::Enum || !row.ppszLabels) return false;
    int n = 0;
    while (row.ppszLabels[n])
        ++n;
    // A direction enum has exactly nine labels, counted up to the null end, with None first and
    // Upper Left second.
    return n == 9 && std::strcmp(row.ppszLabels[0], "None") == 0 &&
           std::strcmp(row.ppszLabels[1], "Upper Left") == 0;
}

} // namespace settings
