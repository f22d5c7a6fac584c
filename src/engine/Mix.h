// Mixing with the original: the effect's output, drawn at 1, 2 or 4 times the
// original size, is reduced back by averaging square blocks and blended with
// the original pixel by pixel with a weight that depends on the position and
// the mix record.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>

class CDADC;
class CParamTable;
class CRenderContext;
class CFilSpec;

struct CMixRecord {
    int iGeom = 0;    // "MIX_Geom": 0 off, 1 even, 2..11 by position (see GetMixTypeDesc)
    int iSharp = 50;  // "MIX_Sharp", percent
    int iMargin = 50; // "MIX_Margin", percent
    friend bool operator==(const CMixRecord&, const CMixRecord&) = default;
    // The three preset rows, in the order "MIX_Sharp", "MIX_Margin", "MIX_Geom".
    void Describe(CParamTable& t);
};

constexpr int MIX_GEOMETRIES = 12;
const char* GetMixTypeDesc(int iGeom);
int GetMixTypeFromDesc(const char* pszDesc);

// The weight of the original and of the effect at destination pixel (x, y).
void ComputeMixWeights(int x, int y, int w, int h, const CMixRecord& mix, double dHalfDiagonal,
                       double& dOriginal, double& dEffect);

// Reduces pdcFil by the anti-alias level into pdcDrw and, when mixing is on,
// blends with pdcIn. Problems are pending errors; returns false on them.
bool AAMixBlit(CDADC* pdcDrw, const CDADC* pdcFil, const CDADC* pdcIn, const CMixRecord* pMix,
               CRenderContext* pProgress);

// How the wizard draws a mix for an effect; each effect names its rule.
enum class EMixRule : std::uint8_t {
    Default,        // mostly none, else a soft ellipse or an edge gradient
    None,           // the effect's picture alone
    NoneOrGradient, // none, or a gradient from one edge
    WideVignette,   // a wide, sharp ellipse or rectangle
    VignetteOrNone, // a softer ellipse or rectangle, now and then none
    TopToBottom,    // a gradient from the top
    Vignette,       // the random vignette
    EllipseOrFrame, // a middling ellipse or rectangle
};

// Random mix settings for an effect (by its rule, or by its type through the
// registry), and the random vignette, drawn from the calling thread's
// generator in a fixed order.
void ChooseMixForRule(EMixRule eRule, CMixRecord& mix);
void ChooseMixForFilter(int iFilterType, CMixRecord& mix);
void ChooseVignetteMix(CMixRecord& mix);
