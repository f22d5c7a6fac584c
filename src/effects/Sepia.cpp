#include "Sepia.h"

#include "EffectHelpers.h"
#include "Frames.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/Enumerations.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

namespace {

const char* const STATUS_TEXTS[] = {"reminisce...", nullptr};
const char* const STAGE_TEXTS[] = {"Framing",          "Rectangling....", "Ellipsing....",
                                   "Octagonaling....", "Transing....",    nullptr};

constexpr COLORREF DEFAULT_COLORS[5] = {RGB(30, 12, 0), RGB(123, 91, 43), RGB(146, 123, 75),
                                        RGB(190, 175, 142), RGB(250, 235, 205)};
constexpr COLORREF DEFAULT_FRAME = RGB(253, 240, 210);

const CFilterInfo INFO = {.iDialogId = 272,
                          .pszDialogCaption = "Sepia Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CSepia::CSepia() {
    SetTableDefaults();
}

const CFilterInfo& CSepia::Info() const {
    return INFO;
}

void CSepia::Describe(CParamTable& t) {
    t.Colour("m_colFrame", m_colFrame, DEFAULT_FRAME)
        .Caption("Frame Color")
        .EnabledWhen("m_eFrameType", EEnableOp::NotEqual, 3);
    t.Colours("m_Colors", m_Colors, 5, DEFAULT_COLORS).Caption("Colors");
    t.Enum("m_eFrameType", m_eFrameType, 3).Labels(FRAME_TYPE_LABELS).Caption("Frame Type");
    t.Real("m_FrameWidthPcent", m_FrameWidthPcent, 10.0)
        .Limits(0, 30)
        .Caption("Frame Width %")
        .EnabledWhen("m_eFrameType", EEnableOp::NotEqual, 3);
}

void CSepia::AutoChoose(CHsvSelection& hsv, SIZE) {
    hsv.SetInvert(false);
    hsv.SetSmooth(0);
    m_FrameWidthPcent = RandomReal(0.0, 10.0);
    m_eFrameType = RandomInt(0, 3);
    for (int i = 0; i < 5; ++i)
        m_Colors[i] = WobbleColor(DEFAULT_COLORS[i], 0.025);
    m_colFrame = WobbleColor(DEFAULT_FRAME, 0.1);
}

bool CSepia::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "reminisce...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // Each pixel is its force value's colour on the ramp.
    COLORREF aRamp[256];
    for (int v = 0; v < 256; ++v)
        aRamp[v] = ColourFromRamp(v, m_Colors, 5);
    PaintFieldThroughTable(dst, pFF, src.Size(), aa, aRamp, ctx, 10, 100, nullptr);
    ReleaseForceFieldRam(pFF);
    // The frame is laid also after an abort, so a stopped picture still has one.
    // A shape number this build does not know (from a preset) draws none.
    bool bOk = true;
    if (m_eFrameType >= FRAME_RECTANGLE && m_eFrameType < FRAME_NONE) bOk = DrawFrame(ctx);
    SetPercent(ctx.progress, 0, 100, 101);
    return bOk && !ctx.AbortRequested();
}

bool CSepia::DrawFrame(FilterContext& ctx) {
    // The frame is the last stage: it shows its own progress from the start,
    // so the bar does not sit at the end while it runs.
    SetPercent(ctx.progress, 0, 100, 0, "Framing");
    static constexpr CFrameTexts TEXTS = {"Rectangling....", "Octagonaling....", "Ellipsing....",
                                          "Transing...."};
    const int fw = BorderSizeFromPercent(m_FrameWidthPcent, ctx.pdcFil->Size());
    return DrawShapeFrame(ctx, m_eFrameType, fw, m_colFrame, TEXTS, 0, 100);
}
