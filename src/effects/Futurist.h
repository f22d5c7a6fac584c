// The Futurist effect, type 35.
#pragma once

#include "engine/Filter.h"

class CFuturist : public CFilterOf<CFuturist, 35> {
public:
    CFuturist();
    const char* GetName() const override { return "Futurist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    double m_ColFreedom = 0.0;
    double m_FeatureSize = 0.0;
    double m_Triangles = 0.0;
};
