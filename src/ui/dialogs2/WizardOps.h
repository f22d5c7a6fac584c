// The operations of the open-image wizard, one per step: brightness and
// contrast, rotation, cropping. Each applies to an image and gives a new one
// (the input is never changed); the list keeps one of each, in step order.
#pragma once

#include "base/WinTypes.h"

#include <array>
#include <memory>

class CDADC;

namespace ui {

// What a step dialog ends with (the wizard reads it instead of the modal result).
enum EWizCmd { ekCancelCmd = 1, ekNextCmd = 2, ekBackCmd = 3 };

enum EWizOpType { WIZOP_CROP = 1, WIZOP_ROTATE = 2, WIZOP_CLARIFY = 3 };

class CGrafWizOp {
public:
    virtual ~CGrafWizOp() = default;
    virtual int Type() const = 0;
    // A new image, or nullptr when there was no memory for it.
    virtual std::unique_ptr<CDADC> Apply(const CDADC& image) const = 0;
    virtual std::unique_ptr<CGrafWizOp> Clone() const = 0;
};

// Gamma by the brightness factor, then the contrast curve.
class CGrafWizOpClarify : public CGrafWizOp {
public:
    int Type() const override { return WIZOP_CLARIFY; }
    std::unique_ptr<CDADC> Apply(const CDADC& image) const override;
    std::unique_ptr<CGrafWizOp> Clone() const override;

    double m_dBrightness = 1.0;
    double m_dContrast = 1.0;
};

// Turns the image by the angle (positive: anticlockwise on screen); the
// uncovered corners take the background colour.
class CGrafWizOpRotate : public CGrafWizOp {
public:
    int Type() const override { return WIZOP_ROTATE; }
    std::unique_ptr<CDADC> Apply(const CDADC& image) const override;
    std::unique_ptr<CGrafWizOp> Clone() const override;

    double m_dAngle = 0.0;
    COLORREF m_colBackground = RGB(100, 100, 100);
};

// A copy of the image, or when enabled the part of it inside the rectangle
// (image pixels).
class CGrafWizOpCrop : public CGrafWizOp {
public:
    int Type() const override { return WIZOP_CROP; }
    std::unique_ptr<CDADC> Apply(const CDADC& image) const override;
    std::unique_ptr<CGrafWizOp> Clone() const override;

    bool m_bEnabled = false;
    RECT m_rc{0, 0, 4000, 4000};
};

// The three operations of one run of the wizard, created with their defaults.
class CGrafWizOpList {
public:
    static constexpr int NUM_STEPS = 3;
    CGrafWizOpList();
    std::unique_ptr<CGrafWizOp> GetWizOpCopy(int iStep) const;
    void SetWizOp(int iStep, const CGrafWizOp& op);

private:
    std::array<std::unique_ptr<CGrafWizOp>, NUM_STEPS> m_aOps;
};

} // namespace ui
