// The Fallen Leaves effect, type 31.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the fallen leaves effect, type 31: a background group, three switches for piling,
// shading and angling, colour wobble, area percentage, two colour schemes, leaf count, size and
// shape scheme, all read by Apply in FallenLeaves.cpp.
class CFallenLeaves : public CFilterOf<CFallenLeaves, 31> {
public:
    CFallenLeaves();
    const char* GetName() const override { return "Fallen Leaves"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bAngling = false;
    bool m_bShading = false;
    bool m_bPiling = false;
    double m_ColorWobble = 0.0;
    unsigned m_iAreaPcent = 0;
    unsigned m_iColScheme1 = 0;
    unsigned m_iColScheme2 = 0;
    unsigned m_iNumFleaves = 0;
    double m_LeafSizePcent = 0.0;
    unsigned m_iLeafShapeScheme = 0;
};
