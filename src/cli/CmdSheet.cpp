// zarfex-cli sheet: every effect (or a chosen few) on one contact sheet, each
// thumbnail labelled with its effect's name.
#include "CliUtil.h"
#include "base/ZrfMath.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace cli {

namespace {

// This text goes to stdout for --help and to stderr when the arguments are incomplete. It states
// the same layout numbers that MakeSheet computes, so the two must change together.
constexpr const char* SHEET_USAGE =
    "Usage: zarfex-cli sheet IN -o SHEET [--effects all|LIST] [--tile N] [--aa 1|2|4]\n"
    "                        [--random] [--seed N] [--force]\n"
    "\n"
    "Renders each effect with its default parameters on IN, scaled so that its longer\n"
    "side is N pixels, and lays the thumbnails out in a grid (as many columns as the\n"
    "square root of their number, rounded up), each with the effect's name under\n"
    "it. A cell is N + 8 pixels wide and N + max(16, N / 8) + 8 high, with 8 more\n"
    "pixels on the right and at the bottom. Each cell is the picture that 'render'\n"
    "gives on the scaled copy with the same level, seed and --random.\n"
    "\n"
    "  -o, --output SHEET     the sheet to write (.bmp, .tga, .jpg, .pcx or .png)\n"
    "  -e, --effects all|LIST all the built effects (default), or names separated by\n"
    "                         commas, any case\n"
    "  -t, --tile N           the longer side of a thumbnail, 16..1024 (default 256)\n"
    "  -a, --aa 1|2|4         anti-alias level (default 1)\n"
    "  -r, --random           draw a mix and parameters for each effect as the wizard\n"
    "                         does, from a generator seeded with the seed\n"
    "  -s, --seed N           the seed of every effect (default 0)\n"
    "  -f, --force            replace SHEET when it exists\n"
    "      --threads N        threads each render uses (default 0: one per core)\n"
    "\n"
    "On a terminal a progress bar shows each effect's status. Ctrl-C stops after the\n"
    "current thumbnail and writes no sheet (exit status 130). When an effect fails,\n"
    "its cell stays grey, the sheet is still written and the exit status is 1.\n";

// How every cell is rendered.
struct CSheetRender {
    // The longer side of each thumbnail in pixels. RunSheet only passes values from 16 to 1024.
    int iTile = 256;
    // Can be 1, 2 or 4. RenderThumbnail makes its working surface this many times the thumbnail's
    // width and height.
    int iAA = 1;
    // Set on every cell's specification. When bRandom is set, it also seeds the generator before
    // the random choices are made.
    unsigned uSeed = 0;
    bool bRandom = false;
};

// The margin in pixels between cells and around the whole sheet.
constexpr int GAP = 8;
constexpr COLORREF SHEET_BACKGROUND = RGB(255, 255, 255);
// The fill for the thumbnail square of an effect that failed.
constexpr COLORREF FAILED_CELL = RGB(192, 192, 192);

// The rows of the effects asked for; false after saying which name is wrong.
bool ChooseEffects(const std::string& szList, std::vector<int>& vRows) {
    // "all" picks only the built rows, in table order. A name given explicitly for an unbuilt
    // effect is an error instead.
    if (szList == "all") {
        for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
            if (IsBuilt(iRow)) vRows.push_back(iRow);
        return true;
    }
    std::size_t nStart = 0;
    // The <= lets a trailing comma reach one more, empty name. "blur," yields "blur" and then "",
    // which fails, and an empty list fails the same way. A name given twice is added twice and
    // gets two cells.
    while (nStart <= szList.size()) {
        std::size_t nComma = szList.find(',', nStart);
        if (nComma == std::string::npos) nComma = szList.size();
        const std::string szName = szList.substr(nStart, nComma - nStart);
        // After the last name, nComma equals the size, so nStart passes it and the loop ends.
        nStart = nComma + 1;
        if (szName.empty()) return Fail("--effects: an empty name in '" + szList + "'"), false;
        const int iRow = RowOfName(szName);
        if (iRow < 0) return UnknownEffect(szName), false;
        if (!IsBuilt(iRow))
            return Fail(std::string(GetFilterRow(iRow).pszName) +
                        " is not available in this build"),
                   false;
        vRows.push_back(iRow);
    }
    return true;
}

// One effect on the thumbnail, into result, as 'render' draws it on that
// image; false when it failed or was interrupted.
bool RenderThumbnail(int iRow, const CSheetRender& how, CDADC& thumb, CDADC& result,
                     const std::string& szLabel) {
    CFilSpec spec;
    spec.SetFilter(GetFilterRow(iRow).iType, true);
    spec.m_uSeed = how.uSeed;
    // SeedRandom is called again for every effect with the same seed. The mix and parameters are
    // then chosen for the thumbnail's size.
    if (how.bRandom) {
        SeedRandom(spec.m_uSeed);
        spec.ChooseMixForFilter();
        spec.AutoChooseFilterParams(thumb.Size());
    }
    // The working surface is the anti-alias level times the thumbnail: a 256x171 thumbnail at
    // level 2 gives 512x342. The result stays at the thumbnail's size.
    CDADC output(SIZE{thumb.Width() * how.iAA, thumb.Height() * how.iAA});
    CRenderContext progress;
    spec.SetProgress(&progress);
    // The surfaces are given as result, working surface and original, with no vector writer. A
    // failure here counts as a failed effect.
    if (!output.IsValid() || !spec.SetDCs(&result, &output, &thumb, nullptr)) return false;
    const CRenderOutcome outcome = RunRenderThread(spec, progress, szLabel);
    // The output is released after the run, whatever the outcome.
    spec.ReleaseOutput();
    // An interrupt makes the cell count as not rendered even when the render finished, so
    // MakeSheet takes its interrupt branch.
    return outcome.bApplied && outcome.bMixed && !Interrupted();
}

// The name under a cell, centred, clipped to the cell when it is wider.
void DrawLabel(gdi::CDC& dc, const RECT& rcBand, const char* pszName) {
    const int n = static_cast<int>(std::strlen(pszName));
    SIZE sz{};
    dc.GetTextExtentPoint32(pszName, n, sz);
    const int cx = rcBand.right - rcBand.left;
    // The name is centred when it fits; otherwise it starts at the band's left edge and the clip
    // cuts off the right. For example, 100-pixel text in a 256-pixel band starts 78 pixels in.
    const int x = sz.cx <= cx ? rcBand.left + (cx - sz.cx) / 2 : rcBand.left;
    // With a 32-pixel band and 20-pixel text, the text sits 6 pixels down. Text taller than the
    // band starts at the top.
    const int y = rcBand.top + std::max(0, (rcBand.bottom - rcBand.top - sz.cy) / 2);
    dc.SetClipRect(rcBand);
    dc.TextOut(x, y, pszName, n);
    dc.SetClipRect(RECT{0, 0, 0, 0});
}

// Reads IN and scales it once, then renders every chosen effect on that copy into its cell. It
// writes the sheet through a temporary name and returns the exit status; failed cells make it a
// failure, but the sheet is still written.
int MakeSheet(const std::string& szIn, const std::string& szOut, const std::vector<int>& vRows,
              const CSheetRender& how) {
    const int iTile = how.iTile;
    if (!IsReadableFile(szIn)) return EXIT_FAILURE;
    bool bRefused = false;
    const CDADC original = OpenPicture(szIn, 0, bRefused);
    // A refused open returns the failure status with no message of its own here, unlike an
    // unreadable picture.
    if (bRefused) return EXIT_FAILURE;
    if (!original.IsValid()) return Fail("cannot read " + szIn);
    WarnIfIncomplete(szIn);
    // Every effect works on the small copy: the sheet is for looking, fast.
    std::unique_ptr<CDADC> pThumb = CDADC::CreateThumbnailCDADC(&original, iTile);
    if (!pThumb || !pThumb->IsValid()) return Fail("cannot scale " + szIn);

    const int n = static_cast<int>(vRows.size());
    // n is at least 1 because RunSheet rejects an empty list, so nColumns is never zero. With 10
    // effects there are 4 columns and (10 + 3) / 4 = 3 rows.
    const int nColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int nRows = (n + nColumns - 1) / nColumns;
    // The label band is 32 pixels high for the default 256 tile and never below 16.
    const int iBand = std::max(16, iTile / 8);
    const int cxCell = iTile + GAP, cyCell = iTile + iBand + GAP;
    // With the default tile and 10 effects, the sheet is 4 * 264 + 8 = 1064 pixels wide and 3 *
    // 296 + 8 = 896 pixels high.
    CDADC sheet(nColumns * cxCell + GAP, nRows * cyCell + GAP, SHEET_BACKGROUND);
    if (!sheet.IsValid()) return Fail("not enough memory for the sheet");

    gdi::CDC& dc = *sheet.GetDC();
    gdi::LOGFONT lf;
    // The font height comes from the band: 32 * 5 / 8 = 20 for the default tile, and 10 for the
    // smallest bands. It is given as a negative number.
    lf.lfHeight = -std::max(10, iBand * 5 / 8);
    std::strcpy(lf.lfFaceName, "Arial");
    const gdi::CFont font = gdi::CFont::CreateFontIndirect(lf);
    // When the font cannot be made, the labels use whatever font the DC already has.
    if (font.IsValid()) dc.SelectFont(font);
    // A transparent background keeps the white sheet around the glyphs.
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));

    std::vector<std::string> vFailed;
    for (int i = 0; i < n; ++i) {
        const int iRow = vRows[static_cast<std::size_t>(i)];
        const char* pszName = GetFilterRow(iRow).pszName;
        const int x = GAP + (i % nColumns) * cxCell, y = GAP + (i / nColumns) * cyCell;
        // The thumbnail is centred in its square.
        const int xImage = x + (iTile - pThumb->Width()) / 2;
        const int yImage = y + (iTile - pThumb->Height()) / 2;
        CDADC result(pThumb->Size());
        // This is the text RunRenderThread is given for this render, such as "[3/10] " followed by
        // the effect's name.
        const std::string szLabel =
            "[" + std::to_string(i + 1) + "/" + std::to_string(n) + "] " + pszName;
        if (result.IsValid() && RenderThumbnail(iRow, how, *pThumb, result, szLabel)) {
            dc.BitBlt(xImage, yImage, pThumb->Width(), pThumb->Height(), result.GetDC(), 0, 0,
                      gdi::SRCCOPY);
        } else if (Interrupted()) {
            return FailInterrupted();
        } else {
            dc.FillSolidRect(xImage, yImage, pThumb->Width(), pThumb->Height(), FAILED_CELL);
            // The parentheses turn ": " plus the error into a std::string first, because pszName +
            // ": " alone would add two pointers. Each failure line gets the effect's name and the
            // text from TakePendingError.
            vFailed.push_back(pszName + (": " + TakePendingError("the effect failed")));
        }
        // The label is drawn for failed cells too, so a grey square still shows which effect it
        // was.
        DrawLabel(dc, RECT{x, y + iTile, x + iTile, y + iTile + iBand}, pszName);
    }

    CPendingOutput out(szOut);
    // The sheet is written under a temporary name first; SHEET itself only changes at Commit.
    if (!sheet.WriteImageFile(out.TempName().c_str())) return Fail("cannot write " + szOut);
    // An interrupt that arrives during the write still stops before Commit, so SHEET is left as it
    // was.
    if (Interrupted()) return FailInterrupted();
    if (!out.Commit()) return Fail("cannot write " + szOut);
    // Failures are listed only after the sheet is committed, one line per effect, and the status
    // becomes whatever Fail returns.
    if (vFailed.empty()) return EXIT_SUCCESS;
    std::string s = "the sheet was written, but these effects failed (grey cells):";
    for (const std::string& sz : vFailed)
        s += "\n  " + sz;
    return Fail(s);
}

} // namespace

// Parses the options in any order, checks their ranges, then renders. main has already taken
// --threads out of vArgs, so it never reaches the unknown-option branch.
int RunSheet(const std::vector<std::string>& vArgs) {
    // Help goes to stdout with success, unlike a usage error.
    if (WantsHelp(vArgs)) return std::fputs(SHEET_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vFiles;
    std::string szOut, szEffects = "all", szValue;
    // Numbers are parsed as long long and range-checked before narrowing, so 4294967295 still fits
    // the unsigned seed and an out-of-range tile cannot wrap.
    long long llTile = 256, llAA = 1, llSeed = 0;
    bool bForce = false, bRandom = false;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        // An option given twice keeps its last value.
        if (s == "-o" || s == "--output") {
            if (!TakeOptionValue(vArgs, i, szOut)) return EXIT_USAGE;
        } else if (s == "-e" || s == "--effects") {
            if (!TakeOptionValue(vArgs, i, szEffects)) return EXIT_USAGE;
        } else if (s == "-t" || s == "--tile") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llTile) || llTile < 16 || llTile > 1024)
                return Fail("the tile size must be a whole number 16..1024");
        } else if (s == "-a" || s == "--aa") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llAA) || (llAA != 1 && llAA != 2 && llAA != 4))
                return Fail("the anti-alias level must be 1, 2 or 4");
        } else if (s == "-s" || s == "--seed") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llSeed) || llSeed < 0 || llSeed > 4294967295LL)
                return Fail("the seed must be a whole number 0..4294967295");
        } else if (s == "-r" || s == "--random") {
            bRandom = true;
        } else if (s == "-f" || s == "--force") {
            bForce = true;
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli sheet: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFiles.push_back(s);
        }
    }
    // Exactly one input and an output are required; otherwise the usage goes to stderr.
    if (vFiles.size() != 1 || szOut.empty()) return std::fputs(SHEET_USAGE, stderr), EXIT_USAGE;
    // The handler is installed before any rendering, so Ctrl-C during a thumbnail is seen by
    // Interrupted.
    InstallInterruptHandler();
    std::vector<int> vRows;
    if (!ChooseEffects(szEffects, vRows)) return EXIT_FAILURE;
    if (vRows.empty()) return Fail("no effect is built, so there is nothing to show");
    // The overwrite check comes before any rendering, so a refusal costs no render time.
    if (!MayWriteOutput(szOut, vFiles[0], bForce)) return EXIT_FAILURE;
    // An allocation failure anywhere while building the sheet ends as one message and a failure
    // status.
    try {
        const CSheetRender how{static_cast<int>(llTile), static_cast<int>(llAA),
                               static_cast<unsigned>(llSeed), bRandom};
        return MakeSheet(vFiles[0], szOut, vRows, how);
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for the sheet");
    }
}

} // namespace cli
