/*
 * Prints a phrase over a grid of cells, one character per print, on top of a drawn background.
 * Apply first builds a force field from the source and the HSV selection and draws the background.
 * It then makes one font sized to the column count and walks the cells row by row. In the first
 * mode, lower field values stack more characters in a cell; in the second, each cell gets one
 * character coloured from its source pixel. SplitPhrase cuts the phrase into characters, and a
 * single counter cycles through them across all cells. Describe declares the settings, AutoChoose
 * randomises them, and CheckSettings rejects overlong phrases.
 */
#include "TextPrint.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "gdi/TextCodec.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Labels for m_eReact: index 0 stacks prints by darkness, index 1 takes colours from the image.
// The nullptr ends the list.
const char* const TEXT_REACTION[] = {"Darker prints more", "Colors from image", nullptr};

const char* const STATUS_TEXTS[] = {"Composing...", "Looking for some ink...", nullptr};
const char* const STAGE_TEXTS[] = {"Compositing...", nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    // m_szPhrase holds 256 bytes including the terminator, so a phrase of 256 or more characters
    // cannot fit and OK is refused.
    return v.Text("m_szPhrase").size() >= 256 ? "Too many characters in the phrases" : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 221,
                          .pszDialogCaption = "Text Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

// The number of entries must equal TEXT_PRINT_PHRASES, because AutoChoose indexes this array from
// 0 to TEXT_PRINT_PHRASES - 1.
const char* const TEXT_PRINT_PHRASE[TEXT_PRINT_PHRASES] = {
    "Double click to change this phrase.",
    "Right click and select properties to change this phrase.",
    "We shall be changed,",
    "Light at the end of the tunnel,",
    "The cold earth slept below, above the cold sky shone ",
    "We are such stuff as dreams are made on,",
    "And our tiny life is rounded with a sleep,",
    "He grasps the crag with crooked hands,",
    "Close to the sun in lonely lands,",
    "Ringed by an azure world he stands,",
    "It was a dark and stormy night,",
    "The time has come, the walrus said,",
    "Slow rivers carry the evening to the sea,",
    "Look on my works, you mighty, and despair.",
    "Mary Mary quite contrary,",
    "Hello from Zarfex.",
    "The long and the short of it...",
    "Caves of ice and fields of snow.",
};

CTextPrint::CTextPrint() {
    SetTableDefaults();
}

const CFilterInfo& CTextPrint::Info() const {
    return INFO;
}

void CTextPrint::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // The colour is enabled only in mode 0, since mode 1 sets the text colour per cell from the
    // image.
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255))
        .Caption("Text Color")
        .EnabledWhen("m_eReact", EEnableOp::Equal, 0);
    t.Enum("m_eReact", m_eReact, 0).Caption("Printing").Labels(TEXT_REACTION);
    t.UInt("m_iNumXTiles", m_iNumXTiles, 105).Caption("Prints Across").UiRange(5, 300);
    t.Text("m_FaceName", m_FaceName, 260, "Arial").Caption("Font").Show(EShowAs::FontList);
    t.Text("m_szPhrase", m_szPhrase, 256, "Double click to change this phrase.").Caption("Phrases");
    t.UInt("m_iCharSet", m_iCharSet, 0).Show(EShowAs::Hidden);
}

void CTextPrint::AutoChoose(CHsvSelection&, SIZE szImage) {
    m_Bkg.ChooseRandomBkg(0.25, 10, 45);
    if (m_Bkg.m_bImage) {
        m_eReact = 0;
        m_colFore = RandomColour();
    } else {
        // About three draws in four pick colours from the image when the background is plain.
        m_eReact = RandomInt(0, 100) <= 74 ? 1 : 0;
    }
    // An image background or image colours get a random text colour. A plain background in mode 0
    // gets either a contrasting pair or black on white.
    if (m_eReact != 0 || m_Bkg.m_bImage) {
        m_colFore = RandomColour();
    } else if (RandomBool()) {
        m_colFore = ScaleColour(RandomColour(), 1.2);
        // The ground becomes the contrast of the first colour, then the ink is brightened and the
        // ground halved so the two move further apart.
        m_Bkg.m_col1 = ContrastColour(m_colFore);
        m_colFore = ScaleColour(m_colFore, 3);
        m_Bkg.m_col1 = ScaleColour(m_Bkg.m_col1, 0.5);
    } else {
        m_colFore = RGB(0, 0, 0);
        m_Bkg.m_col1 = RGB(255, 255, 255);
    }
    // Images narrower than 450 get only 10 or 11 columns, which keeps each character large. Wider
    // images get 10 to 200.
    m_iNumXTiles = static_cast<unsigned>(szImage.cx < 450 ? RandomInt(10, 11) : RandomInt(10, 200));
    const int iPhrase = RandomInt(0, TEXT_PRINT_PHRASES - 1);
    // strncpy leaves no terminator when it fills the buffer, so the next line adds one.
    std::strncpy(m_szPhrase, TEXT_PRINT_PHRASE[iPhrase], sizeof(m_szPhrase) - 1);
    m_szPhrase[sizeof(m_szPhrase) - 1] = '\0';
}

std::vector<std::pair<int, int>> SplitPhrase(const char* pszPhrase) {
    std::vector<std::pair<int, int>> v;
    // Reads at most 256 bytes, matching the buffer even if it holds no terminator.
    const int n = static_cast<int>(strnlen(pszPhrase, 256));
    if (!gdi::IsValidUtf8(pszPhrase, std::size_t(n))) {
        for (int i = 0; i < n; ++i)
            v.emplace_back(i, 1);
        return v;
    }
    // Each lead byte starts a pair and takes in the continuation bytes after it. For example, "é!"
    // in UTF-8 gives (0,2) and (2,1).
    for (int i = 0; i < n;) {
        int iLen = 1; // continuation bytes are 10xxxxxx
        while (i + iLen < n && (static_cast<unsigned char>(pszPhrase[i + iLen]) & 0xC0) == 0x80)
            ++iLen;
        v.emplace_back(i, iLen);
        i += iLen;
    }
    return v;
}

bool CTextPrint::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    gdi::CDC& dc = *dst.GetDC();
    const int aa = ctx.GetAALevel();

    SetPercent(ctx.progress, 0, 5, 100, "Composing...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;

    SetPercent(ctx.progress, 0, 10, 100, "Looking for some ink...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    SetStatusText(ctx.progress, "Compositing...");

    // Both grids get the same requested column count, capped at 100000. The rows take the smaller
    // count so every drawn row has a source row.
    const CSquareGrid gridSrc(src.Size(), static_cast<int>(std::min(m_iNumXTiles, 100000u)));
    const CSquareGrid gridDst(dst.Size(), static_cast<int>(std::min(m_iNumXTiles, 100000u)));
    // The grid keeps the column count within its limits; the font follows the
    // columns actually drawn.
    const int nx = static_cast<int>(gridDst.Nx());
    const int ny = static_cast<int>(std::min(gridSrc.Ny(), gridDst.Ny()));

    gdi::LOGFONT lf{};
    const int W = dst.Width();
    // Level 1's height scaled by the level: a relatively larger font at the
    // higher levels would print a darker, busier picture than level 1's.
    lf.lfHeight = aa * std::max(1, W / aa * 4 / (nx * 3));
    lf.lfCharSet = static_cast<BYTE>(m_iCharSet);
    // Face names longer than the request holds are cut, as the request would.
    const std::size_t nFace = strnlen(m_FaceName, sizeof(lf.lfFaceName) - 1);
    // lf is zero-filled and nFace leaves room for the last byte, so the copied name stays
    // terminated.
    std::memcpy(lf.lfFaceName, m_FaceName, nFace);
    // Made once: its glyphs are rendered once and reused for every cell.
    const gdi::CFont font = gdi::CFont::CreateFontIndirect(lf);
    if (!font.IsValid()) {
        ZLog(LOG_PENDING, "Text Print: could not create the font \"%s\"", lf.lfFaceName);
        // The field must be released on this early return, since the normal release comes after
        // the loop.
        ReleaseForceFieldRam(pFF);
        return false;
    }
    const gdi::CFont fontOld = dc.SelectFont(font);
    SIZE szO{};
    dc.GetTextExtentPoint32("O", 1, szO);
    // Half the height of "O". With top alignment, shifting each print up by this centres the text
    // on the cell centre.
    const int o = szO.cy / 2;

    const COLORREF colOldText = dc.SetTextColor(m_colFore);
    const int iOldBkMode = dc.SetBkMode(gdi::TRANSPARENT);
    const int iOldAlign = dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);

    std::vector<std::pair<int, int>> vChars;
    // If allocation fails the list is empty, n is 0 and the inner loop never runs, so printNext
    // never takes a modulo by zero.
    try {
        vChars = SplitPhrase(m_szPhrase);
    } catch (const std::bad_alloc&) {
        vChars.clear();
    }
    const std::size_t n = vChars.size();
    std::size_t p = 0;
    // p is shared by every cell, so the phrase carries on from cell to cell and row to row instead
    // of restarting.
    auto printNext = [&](int tx, int ty) {
        dc.TextOut(tx, ty, m_szPhrase + vChars[p].first, vChars[p].second);
        p = (p + 1) % n;
    };
    for (int j = 0; j < ny; ++j) {
        for (int k = 0; k < nx && n > 0; ++k) {
            const POINT s = gridSrc.GetCellCentre(k, j);
            POINT t = gridDst.GetCellCentre(k, j);
            t.y -= o;
            const int v = GetFFValue(pFF, s.x, s.y, src.Size());
            if (m_eReact == 0) {
                // v 0 gives r 10 and so 11 prints, v 128 gives 4 and so 5 prints, and v 255 gives
                // a single print. Each print moves on to the next character, so different
                // characters pile up on one point.
                const int r = (255 - v) * 10 / 255;
                for (int i = 0; i <= r; ++i)
                    printNext(t.x, t.y);
            } else {
                // The pixel bytes are in B,G,R order and are reordered for RGB, then the colour is
                // brightened 1.5 times.
                const std::uint8_t* px = src.Row(s.y) + std::size_t(s.x) * 3;
                dc.SetTextColor(ScaleColour(RGB(px[2], px[1], px[0]), 1.5));
                printNext(t.x, t.y);
            }
        }
        // Rows map onto 10 to 100 percent. An abort stops after the current row.
        SetPercent(ctx.progress, 10, 100, j * 100 / ny);
        if (ctx.AbortRequested()) break;
    }

    // The DC's text colour, background mode, alignment and font are put back as they were before
    // the loop.
    dc.SetTextColor(colOldText);
    dc.SetBkMode(iOldBkMode);
    dc.SetTextAlign(iOldAlign);
    ReleaseForceFieldRam(pFF);
    SetStatusText(ctx.progress, "");
    dc.SelectFont(fontOld);
    // An aborted run reports failure even though part of the text was drawn.
    return !ctx.AbortRequested();
}
