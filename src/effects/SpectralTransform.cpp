/*
 * Defines the Spectral Transform filter's dialog and status-text block, a constructor that calls
 * SetTableDefaults and then spaces ten source hues 40 degrees apart, and a parameter table of two
 * inversion switches plus the first nine target hues.
 */
#include "SpectralTransform.h"

namespace {

const char* const STATUS_TEXTS[] = {"Rose colored lenses...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 259,
                          .pszDialogCaption = "Spectral Transform Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSpectralTransform::CSpectralTransform() {
    SetTableDefaults();
    // For i = 0..9 this gives 0, 40, ..., 360, so the last source hue closes the hue circle.
    for (int i = 0; i < 10; ++i)
        m_SourceHue[i] = 40.0 * i;
    // Index 9 is not in Describe's table, so it is set here and keeps 360.
    m_TransHue[9] = 360.0;
}

const CFilterInfo& CSpectralTransform::Info() const {
    return INFO;
}

void CSpectralTransform::Describe(CParamTable& t) {
    t.Bool("m_bInvertBrightness", m_bInvertBrightness, false).Caption("Invert Brightness");
    t.Bool("m_bInvertSaturation", m_bInvertSaturation, false).Caption("Invert Saturation");
    // The closing target hue (360) is fixed and not part of presets.
    for (int i = 0; i < 9; ++i)
        t.Real("m_TransHue", m_TransHue[i], 40.0 * i).Caption("Trans Hue").UiRange(0, 360);
}
