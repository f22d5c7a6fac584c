/*
 * Implements the three wizard operations, each making a new image from a const input or returning
 * nullptr on failure, plus the list that holds one operation for each step. Every Apply turns
 * std::bad_alloc into nullptr. Clone makes a heap copy of the concrete operation. The list uses
 * Clone both to hand out copies and to store what a step sets, so no caller shares an object with
 * the list.
 */
#include "WizardOps.h"

#include "base/Log.h"
#include "engine/DrawingHelpers.h"
#include "imaging/DADC.h"

#include <new>

namespace ui {

namespace {

// A copy that is not valid after construction is reported as nullptr, the same failure signal that
// Apply uses.
std::unique_ptr<CDADC> CopyOf(const CDADC& image) {
    auto p = std::make_unique<CDADC>(image);
    if (!p->IsValid()) return nullptr;
    return p;
}

} // namespace

std::unique_ptr<CDADC> CGrafWizOpClarify::Apply(const CDADC& image) const {
    try {
        std::unique_ptr<CDADC> p = CopyOf(image);
        if (!p) return nullptr;
        // Gamma and then contrast are applied to the copy p, never to the input.
        ApplyGamma(p.get(), m_dBrightness);
        ApplyContrast(p.get(), m_dContrast);
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<CGrafWizOp> CGrafWizOpClarify::Clone() const {
    return std::make_unique<CGrafWizOpClarify>(*this);
}

std::unique_ptr<CDADC> CGrafWizOpRotate::Apply(const CDADC& image) const {
    try {
        // The rotation is requested with the negated angle.
        return CreateRotatedDADC(&image, -m_dAngle, m_colBackground);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<CGrafWizOp> CGrafWizOpRotate::Clone() const {
    return std::make_unique<CGrafWizOpRotate>(*this);
}

std::unique_ptr<CDADC> CGrafWizOpCrop::Apply(const CDADC& image) const {
    try {
        // A disabled crop returns an unchanged copy.
        if (!m_bEnabled) return CopyOf(image);
        const RECT& r = m_rc;
        // right and bottom must lie strictly inside the image and exceed left and top. For
        // example, in a 640x480 image, right can be at most 639. A rectangle that breaks these
        // rules is logged and the whole image is copied instead of failing.
        if (r.left >= 0 && r.top >= 0 && r.right < image.Width() && r.bottom < image.Height() &&
            r.right > r.left && r.bottom > r.top) {
            auto p = std::make_unique<CDADC>(image, r.left, r.top, r.right, r.bottom);
            if (!p->IsValid()) return nullptr;
            return p;
        }
        ZLog(LOG_ERROR,
             "CGrafWizOpCrop, cropping rectangle out of range\nImage= %d by %d, cropping to "
             "left=%d right=%d -- top=%d bottom=%d ",
             image.Width(), image.Height(), r.left, r.right, r.top, r.bottom);
        return CopyOf(image);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<CGrafWizOp> CGrafWizOpCrop::Clone() const {
    return std::make_unique<CGrafWizOpCrop>(*this);
}

// Steps are indexed in this fixed order: clarify 0, rotate 1, crop 2.
CGrafWizOpList::CGrafWizOpList() {
    m_aOps[0] = std::make_unique<CGrafWizOpClarify>();
    m_aOps[1] = std::make_unique<CGrafWizOpRotate>();
    m_aOps[2] = std::make_unique<CGrafWizOpCrop>();
}

std::unique_ptr<CGrafWizOp> CGrafWizOpList::GetWizOpCopy(int iStep) const {
    // An out-of-range step is logged and served as step 0, so callers always get an operation.
    if (iStep < 0 || iStep >= NUM_STEPS) {
        ZLog(LOG_ERROR, "GetWizOpCopy %d out of range", iStep);
        iStep = 0;
    }
    return m_aOps[iStep]->Clone();
}

void CGrafWizOpList::SetWizOp(int iStep, const CGrafWizOp& op) {
    // An out-of-range step is logged and ignored. Otherwise a clone is stored, so the caller keeps
    // ownership of op.
    if (iStep < 0 || iStep >= NUM_STEPS) {
        ZLog(LOG_ERROR, "SetWizOp %d out of range", iStep);
        return;
    }
    m_aOps[iStep] = op.Clone();
}

} // namespace ui
