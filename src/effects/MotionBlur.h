// The Motion Blur effect, type 54.
#pragma once

#include "engine/Filter.h"

class CMotionBlur : public CFilterOf<CMotionBlur, 54> {
public:
    CMotionBlur();
    const char* GetName() const override { return "Motion Blur"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    double m_Speed = 0.0;
    int m_eDir = 0;
};
