// zarfex-cli list, preset and render: the effect engine from the command line.
#include "CliUtil.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/Preset.h"
#include "engine/Recipe.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace cli {

namespace {

constexpr const char* LIST_USAGE =
    "Usage: zarfex-cli list [--built] [--names]\n"
    "\n"
    "Prints one line per effect in the registry's order: row, type, name, 'V' when\n"
    "the effect also writes vector files, and 'built' when its drawing is built.\n"
    "\n"
    "  --built   only the effects that are built\n"
    "  --names   only the names, one a line (for scripts)\n";

constexpr const char* PRESET_USAGE =
    "Usage: zarfex-cli preset --effect NAME [--seed N] [--force] -o FILE\n"
    "\n"
    "Writes a preset with the effect's default parameters.\n"
    "\n"
    "  -e, --effect NAME   the effect (see 'zarfex-cli list'; any case)\n"
    "  -s, --seed N        the seed stored in the preset (default 0)\n"
    "  -o, --output FILE   the preset file to write\n"
    "      --set KEY=VALUE set a parameter (repeatable; see 'render --help')\n"
    "  -f, --force         replace FILE when it exists\n";

constexpr const char* RENDER_USAGE =
    "Usage: zarfex-cli render IN OUT (--effect NAME | --preset FILE) [OPTIONS]\n"
    "\n"
    "Renders an effect on the image IN and writes the picture to OUT (.bmp, .tga,\n"
    ".jpg, .pcx, .png, .webp, .tif, .heic or .avif). Same command line, same\n"
    "picture.\n"
    "\n"
    "  -e, --effect NAME      the effect with its default parameters\n"
    "  -p, --preset FILE      a preset: its effect, seed, colour selection and mix\n"
    "  -s, --seed N           the seed (default: the preset's, else 0)\n"
    "  -a, --aa 1|2|4         anti-alias level (default 1)\n"
    "  -m, --mix G,S,M        mix geometry 0..11, sharpness and margin in percent\n"
    "  -r, --random           draw a mix and parameters as the wizard does, from a\n"
    "                         generator seeded with the seed\n"
    "  -v, --vector FILE      also write the drawing as FILE.ps, FILE.eps or FILE.svg\n"
    "      --set KEY=VALUE    set one of the effect's parameters (repeatable), after\n"
    "                         --preset, --effect and --random. KEY is a preset key\n"
    "                         (exact, else any case; KEY#2 for the second of a key\n"
    "                         that repeats); VALUE is a number, 0/1/true/\n"
    "                         false, R,G,B for a colour, or text. Values outside the\n"
    "                         parameter's range are refused with the range. The keys\n"
    "                         HSV_Invert, HSV_Hue, HSV_Sat, HSV_Val and HSV_Smooth\n"
    "                         set the colour selection, unless the effect has keys\n"
    "                         of those names\n"
    "  -f, --force            replace OUT (and the vector file) when it exists\n"
    "      --threads N        threads the render uses (default 0: one per core); the\n"
    "                         picture is the same for any number\n"
    "\n"
    "On a terminal a progress bar shows the effect's status. Ctrl-C stops the render\n"
    "and writes nothing (exit status 130).\n";

// The parameter row KEY names: exactly first, then in any case. Alias rows are
// second names for members other rows own, so they are never looked up.
CParamRow* FindRow(CParamTable& table, const std::string& szKey) {
    // Shared with the recipe reader: a key of Windows bytes may also come as
    // the UTF-8 text a terminal shows, and "KEY#2" names a repeated record's row.
    return const_cast<CParamRow*>(FindSettingRow(table, szKey));
}

// Parses the text with the row's own FromText. On failure it reports the row's reason prefixed
// with the effect's name and returns false; the comma operator discards Fail's result.
bool SetRow(const CParamRow& r, const std::string& szValue, const char* pszEffect) {
    std::string szError;
    if (r.FromText(szValue, szError)) return true;
    return Fail(std::string(pszEffect) + " " + szError), false;
}

// The trailing %c makes sscanf return 4 when anything follows the third number, so only exactly
// three numbers count. "3,50,10" is taken, "3,50,10x" gives 4 and "3,50" gives 2, and both are
// refused. On refusal mix is left as it was.
bool ParseMix(const std::string& s, CMixRecord& mix) {
    int g, sh, m;
    char cEnd;
    if (std::sscanf(s.c_str(), "%d,%d,%d%c", &g, &sh, &m, &cEnd) != 3) return false;
    // Geometry runs from 0 to MIX_GEOMETRIES - 1; sharpness and margin run from 0 to 100
    // inclusive.
    if (g < 0 || g >= MIX_GEOMETRIES || sh < 0 || sh > 100 || m < 0 || m > 100) return false;
    mix = {g, sh, m};
    return true;
}

// While one lives, the preset reader's complaints (a key where another was
// expected) are printed as warnings naming the file: presets of other layouts
// load partly by design, so they do not stop the command.
class CPresetWarnings : public IMessageSink {
public:
    // Remembers the sink in place before installing itself, so instances must end in the reverse
    // order they began for each to restore the right one.
    explicit CPresetWarnings(std::string szFile)
        : m_szFile(std::move(szFile)), m_pPrevious(&GetMessageSink()) {
        SetMessageSink(this);
    }
    // Puts back the sink that was current at construction.
    ~CPresetWarnings() override { SetMessageSink(m_pPrevious); }
    // Copying is refused because two copies would each restore the previous sink.
    CPresetWarnings(const CPresetWarnings&) = delete;
    CPresetWarnings& operator=(const CPresetWarnings&) = delete;
    // Flattens line breaks to spaces and drops trailing spaces so each complaint is one stderr
    // line, e.g. "Bad key\nWidth\n" becomes "Bad key Width". Answering IDOK lets the reader carry
    // on.
    int ShowBox(const CBoxRequest& box) override {
        std::string s = box.szText;
        std::replace(s.begin(), s.end(), '\n', ' ');
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        std::fprintf(stderr, "zarfex-cli: warning: %s: %s\n", m_szFile.c_str(), s.c_str());
        return IDOK;
    }

private:
    std::string m_szFile;
    IMessageSink* m_pPrevious;
};

// What the effect factory says of a name it does not know.
std::string FactoryRefusal(const std::string& szName) {
    // The recording sink catches whatever the factory shows while it tries the unknown name. The
    // previous sink is back in place before the boxes are read.
    CRecordingSink record;
    IMessageSink* pPrevious = &GetMessageSink();
    SetMessageSink(&record);
    CHsvSelection scratch;
    (void)CreateDefaultFilter(szName.c_str(), scratch);
    SetMessageSink(pPrevious);
    std::string szWhy;
    // Only the last box's text survives the loop.
    for (const CBoxRequest& box : record.TakeBoxes())
        szWhy = box.szText;
    // Trailing line breaks and spaces are cut; when nothing is left, a plain sentence naming the
    // effect is used instead.
    while (!szWhy.empty() && (szWhy.back() == '\n' || szWhy.back() == ' '))
        szWhy.pop_back();
    return szWhy.empty() ? "no effect is named '" + szName + "'" : szWhy;
}

} // namespace

// Checks in order: the file is readable, the effect name can be read from it, and the name matches
// a registry row in any case. Each step reports its own failure and returns false.
bool CheckPreset(const std::string& szPreset) {
    if (!IsReadableFile(szPreset, "preset ")) return false;
    // The desktop program falls back to Sepia for a name it does not know; the
    // command line promises the same picture for the same command, so it
    // refuses a preset whose effect is missing or unreadable.
    std::string szName;
    if (!ReadPresetName(szPreset.c_str(), szName))
        return Fail("cannot read preset " + szPreset), false;
    // The reason given is the factory's own message for that name, through FactoryRefusal.
    if (RowOfName(szName) < 0)
        return Fail("cannot load preset " + szPreset + ": " + FactoryRefusal(szName)), false;
    return true;
}

// The warnings sink lives only while RestorePreset runs. It is installed after CheckPreset, so
// that check's failures go through Fail, not as warnings.
bool LoadPreset(CFilSpec& spec, const std::string& szPreset) {
    if (!CheckPreset(szPreset)) return false;
    CPresetWarnings warnings(szPreset);
    if (!spec.RestorePreset(szPreset.c_str())) return Fail("cannot load preset " + szPreset), false;
    return true;
}

// The row of an effect named (any case), or -1.
int RowOfName(const std::string& szName) {
    // Linear scan with strcasecmp: "SEPIA" and "sepia" find the same row, and the first matching
    // row wins.
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (strcasecmp(GetFilterRow(iRow).pszName, szName.c_str()) == 0) return iRow;
    return -1;
}

// Builds a default filter with a scratch colour selection just to ask IsAvailable; a null filter
// counts as not built.
bool IsBuilt(int iRow) {
    CHsvSelection hsv;
    auto p = CreateDefaultFilter(GetFilterRow(iRow).iType, hsv);
    return p && p->IsAvailable();
}

// Each registry name is indented on its own line. pop_back drops the last line break so the
// message ends cleanly. Returns Fail's result as the command's exit status.
int UnknownEffect(const std::string& szName) {
    std::string s = "unknown effect '" + szName + "'. The effects are:\n";
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        s += std::string("  ") + GetFilterRow(iRow).pszName + "\n";
    s.pop_back();
    return Fail(s);
}

// Settings are applied in the order given and stop at the first bad one; settings before it are
// already applied. The key is split at the first '=', so "Text=a=b" sets Text to "a=b", while "=5"
// or "Width" alone are refused.
bool ApplySettings(CFilter& filter, const std::vector<std::string>& vSettings) {
    CParamTable table = filter.Table();
    for (const std::string& szSetting : vSettings) {
        const std::size_t nEq = szSetting.find('=');
        if (nEq == std::string::npos || nEq == 0)
            return Fail("--set takes KEY=VALUE, not '" + szSetting + "'"), false;
        const std::string szKey = szSetting.substr(0, nEq);
        const CParamRow* pRow = FindRow(table, szKey);
        if (!pRow) {
            std::string s = std::string(filter.GetName()) + " has no parameter '" + szKey + "'.";
            std::string szKeys;
            // Alias rows are skipped here too, so the list shows each parameter once under the key
            // that owns it.
            for (const CParamRow& r : table.Rows())
                if (!(r.uFlags & PARAM_ALIAS)) szKeys += std::string(" ") + r.pszKey;
            s += szKeys.empty() ? " It has no parameters." : " Its parameters are:" + szKeys;
            return Fail(s), false;
        }
        // Everything after the first '=' is the value; it may be empty, and the row's FromText
        // decides whether that is allowed.
        if (!SetRow(*pRow, szSetting.substr(nEq + 1), filter.GetName())) return false;
    }
    return true;
}

// The worker thread runs Apply, then MixResult only when Apply succeeded and no abort was asked.
// It then marks the context done and fulfils the promise. The calling thread polls every 50 ms,
// turns Ctrl-C into an abort request and redraws the bar. out is read only after join, so the two
// threads never touch it at once.
CRenderOutcome RunRenderThread(CFilSpec& spec, CRenderContext& progress,
                               const std::string& szLabel) {
    CRenderOutcome out;
    // The watcher wakes as soon as the render ends, not at its next tick: a
    // small picture takes less than one.
    std::promise<void> finished;
    std::future<void> ended = finished.get_future();
    // Captures by reference: spec, progress, out and the promise must outlive the thread, which
    // holds because join comes before return.
    std::thread worker([&] {
        out.bApplied = spec.Apply();
        if (out.bApplied && !progress.AbortRequested()) out.bMixed = spec.MixResult();
        progress.SetDone();
        finished.set_value();
    });
    // Without a terminal on stderr the loop still polls and forwards Ctrl-C but draws nothing.
    const bool bTerminal = ::isatty(STDERR_FILENO);
    constexpr int BAR = 20;
    while (!progress.Done()) {
        // wait_for returns as soon as the worker fulfils the promise, so a render shorter than one
        // tick ends the loop at once.
        if (ended.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) break;
        if (Interrupted()) progress.RequestAbort();
        if (!bTerminal) continue;
        const int iPercent = std::clamp(progress.Percent(), 0, 100);
        // With BAR 20, 37 % gives 37 * 20 / 100 = 7 '#' and 13 '.'. Percent is clamped first so
        // the bar never overflows.
        const int nFull = iPercent * BAR / 100;
        // The label is cut to 28 characters and the status padded or cut to 40, so each redraw
        // covers the one before from the carriage return.
        std::fprintf(stderr, "\r%-.28s [%s%s] %3d%% %-40.40s", szLabel.c_str(),
                     std::string(static_cast<std::size_t>(nFull), '#').c_str(),
                     std::string(static_cast<std::size_t>(BAR - nFull), '.').c_str(), iPercent,
                     progress.Status().c_str());
    }
    worker.join();
    // One hundred spaces then a carriage return wipe the bar before anything else is printed.
    if (bTerminal) std::fprintf(stderr, "\r%100s\r", "");
    return out;
}

int RunList(const std::vector<std::string>& vArgs) {
    // Help goes to stdout with success; any unknown word prints the same text to stderr with
    // EXIT_USAGE.
    if (WantsHelp(vArgs)) return std::fputs(LIST_USAGE, stdout), EXIT_SUCCESS;
    bool bOnlyBuilt = false, bNames = false;
    for (const std::string& s : vArgs) {
        if (s == "--built")
            bOnlyBuilt = true;
        else if (s == "--names")
            bNames = true;
        else
            return std::fputs(LIST_USAGE, stderr), EXIT_USAGE;
    }
    // Loops through index FILTER_COUNT inclusive. That last row is printed but never counted as
    // built, so --built leaves it out.
    for (int iRow = 0; iRow <= FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        // The index test comes first, so IsBuilt is only called for rows below FILTER_COUNT.
        const bool bBuilt = iRow < FILTER_COUNT && IsBuilt(iRow);
        if (bOnlyBuilt && !bBuilt) continue;
        if (bNames)
            std::printf("%s\n", row.pszName);
        else
            std::printf("%3d %3d  %-24s %s  %s\n", iRow, row.iType, row.pszName,
                        row.bHasVectorOutput ? "V" : "-", bBuilt ? "built" : "-");
    }
    return EXIT_SUCCESS;
}

int RunPreset(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(PRESET_USAGE, stdout), EXIT_SUCCESS;
    std::string szEffect, szOut, szValue;
    std::vector<std::string> vSettings;
    long long llSeed = 0;
    bool bForce = false;
    // Options may come in any order. A repeated --effect, --output or --seed keeps its last value,
    // while --set values gather in order.
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-e" || s == "--effect") {
            if (!TakeOptionValue(vArgs, i, szEffect)) return EXIT_USAGE;
        } else if (s == "--set") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            vSettings.push_back(szValue);
        } else if (s == "-o" || s == "--output") {
            if (!TakeOptionValue(vArgs, i, szOut)) return EXIT_USAGE;
        } else if (s == "-s" || s == "--seed") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            // The seed is held as long long and bounded to 0..0xFFFFFFFF before it is narrowed to
            // unsigned when stored.
            if (!ParseInt(szValue, llSeed) || llSeed < 0 || llSeed > 0xFFFFFFFFLL)
                return Fail("the seed must be a whole number 0..4294967295");
        } else if (s == "-f" || s == "--force") {
            bForce = true;
        } else {
            std::fprintf(stderr, "zarfex-cli preset: unexpected argument %s\n", s.c_str());
            return EXIT_USAGE;
        }
    }
    // Both the effect and the output file are required.
    if (szEffect.empty() || szOut.empty()) return std::fputs(PRESET_USAGE, stderr), EXIT_USAGE;
    const int iRow = RowOfName(szEffect);
    // The effect is looked up before the output is checked, so a misspelt name is reported even
    // when the file exists.
    if (iRow < 0) return UnknownEffect(szEffect);
    if (!MayWriteOutput(szOut, "", bForce)) return EXIT_FAILURE;
    CFilSpec spec;
    spec.SetFilter(GetFilterRow(iRow).iType, true);
    spec.m_uSeed = static_cast<unsigned>(llSeed);
    // Settings are applied before saving, so a refused setting leaves no preset file behind.
    if (!ApplySettings(*spec.Filter(), vSettings)) return EXIT_FAILURE;
    if (!spec.SavePreset(szOut.c_str())) return Fail("cannot write " + szOut);
    return EXIT_SUCCESS;
}

std::string RenderSpec(CFilSpec& spec, const CDADC& original, int iAA, CDADC& result,
                       const CVectorSettings* pVector) {
    // The output surface is the picture scaled by the anti-alias level: 1000 x 800 at level 4 asks
    // for 4000 x 3200.
    CDADC* pOutput = DadcPool().AcquireBySize({original.Width() * iAA, original.Height() * iAA});
    if (!pOutput || !pOutput->IsValid()) {
        // A surface that came back invalid is still returned to the pool.
        if (pOutput) DadcPool().Release(pOutput);
        return "not enough memory for a picture of " + std::to_string(original.Width() * iAA) +
               " x " + std::to_string(original.Height() * iAA) + " pixels";
    }
    CRenderContext progress;
    // progress is local to this function, so every path below clears it from spec before
    // returning.
    spec.SetProgress(&progress);
    spec.TakeUnmixedOutput(true);
    // A result that is not valid is refused here, together with any SetDCs failure.
    if (!result.IsValid() ||
        !spec.SetDCs(&result, pOutput, const_cast<CDADC*>(&original), pVector)) {
        DadcPool().Release(pOutput);
        spec.SetProgress(nullptr);
        return "cannot prepare the render";
    }
    // The render runs on its own thread; a terminal sees its progress.
    const CRenderOutcome outcome = RunRenderThread(spec, progress, spec.GetFilterName());
    spec.ReleaseOutput();
    spec.SetProgress(nullptr);
    // Checked first so a render stopped by Ctrl-C reports "interrupted" rather than the effect's
    // or the mix's failure. Returns an empty string on success, otherwise the reason.
    if (Interrupted()) return "interrupted";
    if (!outcome.bApplied) return TakePendingError("the effect failed");
    if (!outcome.bMixed) return TakePendingError("mixing failed");
    return {};
}

// Options are read first. Files are then checked before anything heavy: preset, input, output,
// vector file. Then the effect is set up, the picture read, random choice, mix and settings
// applied, and finally the render is written to temporary names and committed.
int RunRender(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(RENDER_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vFiles, vSettings;
    std::string szEffect, szPreset, szVector, szValue;
    long long llSeed = 0, llAA = 1;
    bool bSeed = false, bRandom = false, bForce = false, bMix = false;
    CMixRecord mixGiven;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-e" || s == "--effect") {
            if (!TakeOptionValue(vArgs, i, szEffect)) return EXIT_USAGE;
        } else if (s == "-p" || s == "--preset") {
            if (!TakeOptionValue(vArgs, i, szPreset)) return EXIT_USAGE;
        } else if (s == "-s" || s == "--seed") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llSeed) || llSeed < 0 || llSeed > 0xFFFFFFFFLL)
                return Fail("the seed must be a whole number 0..4294967295");
            bSeed = true;
        } else if (s == "-a" || s == "--aa") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llAA) || (llAA != 1 && llAA != 2 && llAA != 4))
                return Fail("the anti-alias level must be 1, 2 or 4");
        } else if (s == "-m" || s == "--mix") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseMix(szValue, mixGiven))
                return Fail("--mix takes GEOMETRY,SHARPNESS,MARGIN: 0..11,0..100,0..100");
            bMix = true;
        } else if (s == "-v" || s == "--vector") {
            if (!TakeOptionValue(vArgs, i, szVector)) return EXIT_USAGE;
        } else if (s == "--set") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            vSettings.push_back(szValue);
        } else if (s == "-r" || s == "--random") {
            bRandom = true;
        } else if (s == "-f" || s == "--force") {
            bForce = true;
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli render: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFiles.push_back(s);
        }
    }
    // equal emptiness means both --effect and --preset, or neither; exactly one is required, with
    // exactly two files.
    if (vFiles.size() != 2 || szEffect.empty() == szPreset.empty())
        return std::fputs(RENDER_USAGE, stderr), EXIT_USAGE;
    const std::string& szIn = vFiles[0];
    const std::string& szOut = vFiles[1];
    // Installed before any slow step so Ctrl-C can stop the command from here on.
    InstallInterruptHandler();
    // The preset is checked before the input is read, so a bad preset fails without decoding a
    // picture.
    if (!szPreset.empty() && !CheckPreset(szPreset)) return EXIT_FAILURE;
    if (!IsReadableFile(szIn)) return EXIT_FAILURE;
    if (!MayWriteOutput(szOut, szIn, bForce)) return EXIT_FAILURE;
    // The drawing goes to the name the vector writer would use (".PS" added
    // when there is no extension); it must be as safe to write as OUT.
    std::string szVectorFile = szVector;
    // "-v drawing" is checked and written as "drawing.PS". "-v out.SVG" is accepted in any case,
    // and "-v out.pdf" is refused.
    if (!szVector.empty()) {
        const char* pszExt = FileExtension(szVector.c_str());
        if (!pszExt)
            szVectorFile += ".PS";
        else if (strcasecmp(pszExt, "ps") != 0 && strcasecmp(pszExt, "eps") != 0 &&
                 strcasecmp(pszExt, "svg") != 0)
            return Fail("the vector file must end in .ps, .eps or .svg: " + szVector);
        if (!MayWriteOutput(szVectorFile, szIn, bForce)) return EXIT_FAILURE;
    }

    CFilSpec spec;
    if (!szEffect.empty()) {
        const int iRow = RowOfName(szEffect);
        if (iRow < 0) return UnknownEffect(szEffect);
        spec.SetFilter(GetFilterRow(iRow).iType, true);
    } else {
        if (!LoadPreset(spec, szPreset)) return EXIT_FAILURE;
    }
    // Without --seed the seed stays as the preset or SetFilter left it.
    if (bSeed) spec.m_uSeed = static_cast<unsigned>(llSeed);

    // Read once: the decoders refuse sizes beyond their budget before allocating
    // (and say so when memory runs out), and the surfaces the level needs are
    // checked before the pixels take any memory.
    bool bRefused = false;
    // When bRefused is set the reason has already been printed, so the command just fails.
    const CDADC original = OpenPicture(szIn, static_cast<int>(llAA), bRefused);
    if (bRefused) return EXIT_FAILURE;
    if (!original.IsValid()) return Fail("cannot read " + szIn);
    WarnIfIncomplete(szIn);
    // Runs after the seed override, so --seed changes the random choice and the same seed repeats
    // it.
    if (bRandom) {
        // As a new wizard image: the mix for the effect, then its parameters,
        // from a generator seeded with the seed.
        SeedRandom(spec.m_uSeed);
        spec.ChooseMixForFilter();
        spec.AutoChooseFilterParams(original.Size());
    }
    // --mix comes after the random choice, so a given mix wins over the drawn one.
    if (bMix) spec.m_Mix = mixGiven;
    // Explicit settings win over the preset and over the random choice; the
    // colour selection's keys go to its record.
    if (std::string szWhy; !TakeColourSettings(spec.m_Hsv, *spec.Filter(), vSettings, szWhy))
        return Fail(szWhy);
    if (!ApplySettings(*spec.Filter(), vSettings)) return EXIT_FAILURE;
    // Checked after every setting is in place, just before the render.
    if (!szVector.empty() && !spec.HasVectorOutput())
        return Fail(std::string(spec.GetFilterName()) + " does not write vector files");
    if (Interrupted()) return FailInterrupted();

    // The picture and the drawing are written to temporary names; only Commit puts them at OUT and
    // the vector name. Every earlier return leaves both untouched.
    CPendingOutput out(szOut);
    std::unique_ptr<CPendingOutput> pVectorOut;
    if (!szVector.empty()) pVectorOut = std::make_unique<CPendingOutput>(szVectorFile);
    // The result has the picture's own size; only the render surface from RenderSpec is scaled by
    // the level.
    CDADC result(original.Size());
    CVectorSettings vector{pVectorOut ? pVectorOut->TempName() : std::string(), 0.0};
    const std::string szWhy =
        RenderSpec(spec, original, static_cast<int>(llAA), result, pVectorOut ? &vector : nullptr);
    if (Interrupted()) return FailInterrupted();
    if (!szWhy.empty()) return Fail(szWhy);
    // The render surface (sixteen times the picture at level 4) is not needed
    // while the result is encoded.
    DadcPool().FreeUnused();
    if (!result.WriteImageFile(out.TempName().c_str())) return Fail("cannot write " + szOut);
    // The drawing's temporary file must exist after the render, or the vector write is reported as
    // failed.
    if (pVectorOut && ::access(pVectorOut->TempName().c_str(), F_OK) != 0)
        return Fail(TakePendingError(("cannot write " + szVectorFile).c_str()));
    // The last moment Ctrl-C still stops the command: nothing is in place yet.
    if (Interrupted()) return FailInterrupted();
    // The drawing is committed before the picture, so when it fails OUT is not put in place
    // either.
    if (pVectorOut && !pVectorOut->Commit()) return Fail("cannot write " + szVectorFile);
    if (!out.Commit()) return Fail("cannot write " + szOut);
    return EXIT_SUCCESS;
}

} // namespace cli
