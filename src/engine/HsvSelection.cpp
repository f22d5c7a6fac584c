/*
 * Keeps a colour selection as hue, saturation and value, and derives the 0..255 red, green and
 * blue it is matched against. Every setter that changes hue, saturation or value ends in
 * UpdateRgb, so the two stay in step. SelectionValue scores a pixel by its distance from that
 * colour. Describe ties the fields to preset rows and re-clamps them after a read.
 */
#include "HsvSelection.h"

#include "ParamTable.h"
#include "base/ZrfMath.h"

#include <algorithm>
#include <cstdlib>

CHsvSelection::CHsvSelection(COLORREF col) {
    double h, s, v;
    RgbToHsv(GetRValue(col) / 255.0, GetGValue(col) / 255.0, GetBValue(col) / 255.0, h, s, v);
    // The stored channels are rederived through UpdateRgb rather than copied from col, so
    // truncation there decides them.
    m_Hue = h, m_Sat = s, m_Val = v;
    UpdateRgb();
}

CHsvSelection::CHsvSelection(double dHue, double dSat, double dVal) {
    SetHsv(dHue, dSat, dVal);
}

void CHsvSelection::SetDefault() {
    *this = CHsvSelection();
}

void CHsvSelection::SetHsv(double dHue, double dSat, double dVal) {
    m_Hue = dHue;
    m_Sat = std::clamp(dSat, 0.0, 1.0);
    m_Val = std::clamp(dVal, 0.0, 1.0);
    UpdateRgb();
}

void CHsvSelection::SetSat(double dSat) {
    m_Sat = KeepWithinRange(dSat, 0.0, 1.0);
    UpdateRgb();
}

void CHsvSelection::SetVal(double dVal) {
    m_Val = KeepWithinRange(dVal, 0.0, 1.0);
    UpdateRgb();
}

void CHsvSelection::SetSmooth(int n) {
    m_iSmooth = std::clamp(n, -1, 8);
}

void CHsvSelection::UpdateRgb() {
    // Bring the hue into [0, 360); a hue too large to step down is taken as 0.
    if (!(std::abs(m_Hue) < 1e9)) m_Hue = 0.0;
    while (m_Hue < 0.0)
        m_Hue += 360.0;
    while (m_Hue >= 360.0)
        m_Hue -= 360.0;
    // A NaN fails every comparison, and x == x picks it out: saturation then falls back to 0 and
    // value to 1, the neutral defaults.
    if (!(m_Sat >= 0.0 && m_Sat <= 1.0)) m_Sat = std::clamp(m_Sat == m_Sat ? m_Sat : 0.0, 0.0, 1.0);
    if (!(m_Val >= 0.0 && m_Val <= 1.0)) m_Val = std::clamp(m_Val == m_Val ? m_Val : 1.0, 0.0, 1.0);
    double r, g, b;
    HsvToRgb(m_Hue, m_Sat, m_Val, r, g, b);
    // Truncation, not rounding: 0.999 gives 254, and only exactly 1.0 gives 255.
    m_iRed = static_cast<int>(255.0 * r);
    m_iGreen = static_cast<int>(255.0 * g);
    m_iBlue = static_cast<int>(255.0 * b);
}

bool CHsvSelection::IsNeutral() const {
    // After UpdateRgb the hue lies in [0, 360), so the first test holds only for hue 0.
    return m_Hue <= 0.0 && m_Sat <= 0.0 && m_Val >= 1.0 && !m_bInvert && m_iSmooth == 0;
}

int CHsvSelection::SelectionValue(int r, int g, int b) const {
    const int d = std::abs(r - m_iRed) + std::abs(g - m_iGreen) + std::abs(b - m_iBlue);
    // d runs 0..765, so a is 0..255 whether inverted or not.
    const int a = m_bInvert ? d / 3 : (765 - d) / 3;
    // Without positive smoothing, a is squared and scaled back, which steepens the falloff: d =
    // 382 gives a = 127, then 127 * 127 / 255 = 63.
    return m_iSmooth > 0 ? a : a * a / 255;
}

void CHsvSelection::ChooseRandom(int iInvertPcent, bool bWithSmoothing) {
    m_Hue = RandomReal(0, 359);
    m_Sat = RandomReal(0, 1);
    m_Val = RandomReal(0, 1);
    m_bInvert = RandomInt(0, 100) < iInvertPcent;
    m_iSmooth = bWithSmoothing ? RandomInt(0, 8) : 0;
    UpdateRgb();
}

void CHsvSelection::Describe(CParamTable& t) {
    t.Bool("HSV_Invert", m_bInvert, false).Caption("Invert Selection");
    t.Real("HSV_Hue", m_Hue, 0.0).Caption("Hue").UiRange(0, 360);
    t.Real("HSV_Sat", m_Sat, 0.0).Caption("Saturation").UiRange(0, 1);
    t.Real("HSV_Val", m_Val, 1.0).Caption("Value").UiRange(0, 1);
    t.Int("HSV_Smooth", m_iSmooth, 0).Caption("Smoothing").UiRange(0, 8);
    // A damaged preset must not leave values the record never holds otherwise.
    t.AfterRead([this] {
        m_Sat = std::clamp(m_Sat, 0.0, 1.0);
        m_Val = std::clamp(m_Val, 0.0, 1.0);
        // SetSmooth accepts -1, below the row's UI range of 0..8.
        SetSmooth(m_iSmooth);
        UpdateRgb();
    });
}
