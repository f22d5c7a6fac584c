// The colour selection: what a force field measures. Neutral, it is the
// brightness of each pixel; otherwise the closeness of each pixel to one colour
// given in hue, saturation and value, optionally inverted, then smoothed or
// turned into an edge map by the smoothing value.
#pragma once

#include "base/WinTypes.h"

class CParamTable;

class CHsvSelection {
public:
    CHsvSelection() { UpdateRgb(); }
    explicit CHsvSelection(COLORREF col);
    CHsvSelection(double dHue, double dSat, double dVal);

    void SetDefault();
    void SetHsv(double dHue, double dSat, double dVal);
    void SetSat(double dSat);
    void SetVal(double dVal);
    void SetSmooth(int n);
    void SetInvert(bool b) { m_bInvert = b; }
    // Recomputes the colour from hue, saturation and value (hue brought into [0, 360)).
    void UpdateRgb();

    bool IsNeutral() const;
    int SelectionValue(int r, int g, int b) const;
    // Hue, saturation and value at random; inversion with the given chance in
    // percent; smoothing 0..8 when asked for. Draws in that order.
    void ChooseRandom(int iInvertPcent, bool bWithSmoothing);

    // The five preset rows "HSV_Invert", "HSV_Hue", "HSV_Sat", "HSV_Val",
    // "HSV_Smooth"; the colour is recomputed after they are read.
    void Describe(CParamTable& t);

    bool Invert() const { return m_bInvert; }
    double Hue() const { return m_Hue; }
    double Sat() const { return m_Sat; }
    double Val() const { return m_Val; }
    int Smooth() const { return m_iSmooth; }
    int Red() const { return m_iRed; }
    int Green() const { return m_iGreen; }
    int Blue() const { return m_iBlue; }
    COLORREF Colour() const { return RGB(m_iRed, m_iGreen, m_iBlue); }

    // Hue, saturation, value, inversion and smoothing; the derived colour is not compared.
    friend bool operator==(const CHsvSelection& a, const CHsvSelection& b) {
        return a.m_bInvert == b.m_bInvert && a.m_Hue == b.m_Hue && a.m_Sat == b.m_Sat &&
               a.m_Val == b.m_Val && a.m_iSmooth == b.m_iSmooth;
    }

private:
    bool m_bInvert = false;
    double m_Hue = 0.0;
    double m_Sat = 0.0;
    double m_Val = 1.0;
    int m_iRed = 255;
    int m_iGreen = 255;
    int m_iBlue = 255;
    int m_iSmooth = 0;
};
