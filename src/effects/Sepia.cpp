#include "Sepia.h"

#include "EffectHelpers.h"
#include "Frames.h"
#include "base/Log.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/Enumerations.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <atomic>
#include <cstring>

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
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 10, 100, "reminisce...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The ramp colour of every force value, as bytes blue, green, red.
    std::uint8_t aRamp[256][3];
    for (int v = 0; v < 256; ++v) {
        const COLORREF c = ColourFromRamp(v, m_Colors, 5);
        aRamp[v][0] = GetBValue(c), aRamp[v][1] = GetGValue(c), aRamp[v][2] = GetRValue(c);
    }
    // Every pixel depends on its own force value only, so bands of rows run on
    // every core and give the picture painting column by column gives; abort
    // and progress are checked per row.
    std::atomic<int> nRowsDone{0};
    ForEachRowBand(h, [&](int y0, int y1) {
        for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
            const std::uint8_t* pV = pFF + std::size_t(y) * w;
            std::uint8_t* pFirst = dst.Row(y * aa);
            std::uint8_t* p = pFirst;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* c = aRamp[pV[x]];
                for (int i = 0; i < aa; ++i, p += 3)
                    p[0] = c[0], p[1] = c[1], p[2] = c[2];
            }
            for (int j = 1; j < aa; ++j)
                std::memcpy(dst.Row(y * aa + j), pFirst, std::size_t(w) * aa * 3);
            SetPercent(ctx.progress, 10, 100, nRowsDone.fetch_add(1) * 100 / h);
        }
    });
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
