// The Motion Blur effect, type 54.
#pragma once

#include "engine/Filter.h"

#include <cstdint>
#include <vector>

class CMotionBlur : public CFilterOf<CMotionBlur, 54> {
public:
    CMotionBlur();
    const char* GetName() const override { return "Motion Blur"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_Speed = 0.0;
    int m_eDir = 0;
};

// The blur of a whole image: each pixel the mean of every fourth pixel along
// the step (dx, dy) while the offset is below n, as BGR bytes w * 3 per row,
// rows from the top. The plain way samples each pixel's line; the running way
// keeps sums along each line, the same bytes at a constant cost per pixel.
void MotionBlurPlain(const CDADC& src, int dx, int dy, int n, std::vector<std::uint8_t>& out);
bool MotionBlurRunning(const CDADC& src, int dx, int dy, int n, std::vector<std::uint8_t>& out,
                       const FilterContext* pCtx);
