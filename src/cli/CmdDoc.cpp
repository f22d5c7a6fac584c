// zarfex-cli wizard, variations and replay: the document layer driven from the
// command line, as the program's keys drive it.
#include "CliUtil.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "doc/ImageCache.h"
#include "doc/MivoApp.h"
#include "doc/ScriptedUiPort.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Printed to stdout for --help and to stderr when the arguments are wrong; ParseOptions only
// accepts options it has its own branch for.
constexpr const char* WIZARD_USAGE =
    "Usage: zarfex-cli wizard IN -n N -o DIR [--aa L] [--seed S] [--force]\n"
    "\n"
    "What F7 does, N times: the wizard picks the effect it has used least, a mix,\n"
    "a seed and the parameters. Writes DIR/NNNN-<effect>.png, the preset\n"
    "DIR/NNNN-<effect>.zrf and DIR/zarfex-run.txt, one line per picture with the\n"
    "zarfex-cli render command that makes it again.\n"
    "\n"
    "  -n, --count N    pictures to make (1..10000)\n"
    "  -o, --output DIR folder for the pictures (made when missing)\n"
    "  -a, --aa L       anti-alias level 1, 2 or 4 (default 2)\n"
    "  -s, --seed S     repeatable run: the same S gives the same pictures\n"
    "  -f, --force      overwrite pictures already there\n"
    "      --threads N  threads each render uses (default 0: one per core)\n";

constexpr const char* VARIATIONS_USAGE =
    "Usage: zarfex-cli variations IN --preset FILE -n N -o DIR [--aa L] [--seed S]\n"
    "\n"
    "Variations on a preset (F8): its effect, mix and colour selection are kept,\n"
    "each picture gets a new seed and new parameters. Writes pictures, presets and\n"
    "a manifest as wizard does.\n"
    "\n"
    "  -p, --preset FILE  the theme\n"
    "  -n, --count N      pictures to make (1..10000)\n"
    "  -o, --output DIR   folder for the pictures (made when missing)\n"
    "  -a, --aa L         anti-alias level 1, 2 or 4 (default 2)\n"
    "  -s, --seed S       repeatable run\n"
    "  -l, --lock KEY,... keep these at the preset's values and draw only the\n"
    "                     rest: parameter keys as in the preset (any case; a\n"
    "                     repeated record's second key as KEY#2), MIX for the\n"
    "                     mix and COLOURS for the colour selection. Locks the\n"
    "                     preset has hold as well\n"
    "  -f, --force        overwrite pictures already there\n"
    "      --threads N    threads each render uses (default 0: one per core)\n";

constexpr const char* REPLAY_USAGE =
    "Usage: zarfex-cli replay IN --script SCRIPT -o DIR [--aa L] [--seed S]\n"
    "\n"
    "Plays the program's keys on an image and writes the sequence's pictures as\n"
    "DIR/NN-<effect>.png. SCRIPT is a file, or the words themselves. Words, in\n"
    "order, separated by blanks (# starts a comment):\n"
    "  a key of the program: F6 F7 F8 F9 F11 F12 Left Right O L Del Q S Esc,\n"
    "      with modifiers as in Ctrl+F8 or Shift+Alt+L; each runs to its end,\n"
    "      except that Esc right after a key stops what that key started\n"
    "  yes, no, cancel      the answer to the next question\n"
    "  effect=NAME          the choose-effect dialog's choice (for F6)\n"
    "  quality=L            the image-quality dialog's level (for Q)\n"
    "  multi=N,MODE         the multiple-images dialog (for F12; mode 0 F7,\n"
    "                       1 F8, 2 F11)\n"
    "  preset=FILE          the file for the next preset dialog (Shift+Alt+L/S)\n"
    "  save=NAME            saves the image shown as DIR/NAME\n"
    "After each key the window title is printed.\n";

// The run's seeds: derived from --seed and the picture's number, never from
// the clock, so the same command makes the same pictures.
unsigned g_uRunSeed = 0;
// The number of the picture being made, set by RunPictures just before each step, so DerivedSeed
// gives picture n its own value.
unsigned g_uImageNumber = 0;

// Mixes the run seed and the picture number into one 32-bit value with xor-shift and multiply
// rounds, all arithmetic wrapping modulo 2^32. With the run seed 0 the first term is 0, so x
// starts as image*40503 plus the constant; neighbouring picture numbers then differ in every later
// round, and the same pair of inputs always gives the same result.
unsigned DerivedSeed() {
    std::uint32_t x = g_uRunSeed * 2654435761u ^ (g_uImageNumber * 40503u + 0x9E3779B9u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// sizeof counts the terminating null, hence the "- 1" when the prefix is cut off below.
constexpr char RUN_FOLDER_PREFIX[] = "zarfex-cli.";

// Removes the run folders ("zarfex-cli.<pid>.XXXXXX") of this user's runs
// that were killed: their process is gone, and nobody else removes them.
void RemoveDeadRunFolders(const std::string& szTmp) {
    // With the error code, a TMPDIR that cannot be listed just gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(szTmp, ec)) {
        const std::string szName = entry.path().filename().string();
        if (szName.rfind(RUN_FOLDER_PREFIX, 0) != 0) continue;
        // For "zarfex-cli.1234.abcXYZ" this leaves "1234.abcXYZ"; strtol reads 1234 and stops at
        // the '.', which the check below requires.
        const std::string szRest = szName.substr(sizeof RUN_FOLDER_PREFIX - 1);
        char* pEnd = nullptr;
        const long lPid = std::strtol(szRest.c_str(), &pEnd, 10);
        struct stat st {};
        // errno is read only when kill fails. A live process (kill returns 0), or one that exists
        // but cannot be signalled (any errno but ESRCH), keeps its folder, as do names without a
        // pid and this process's own folder.
        if (lPid <= 0 || pEnd == szRest.c_str() || *pEnd != '.' || lPid == ::getpid() ||
            ::kill(static_cast<pid_t>(lPid), 0) == 0 || errno != ESRCH)
            continue;
        // lstat does not follow a symlink, so only a real directory owned by the current user is
        // removed.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        std::error_code ecRemove;
        std::filesystem::remove_all(entry.path(), ecRemove);
    }
}

// A temporary folder of the run's own for the image cache and the default
// preset: nothing per-user is touched, and it is gone afterwards (or, after a
// kill, at the next run's start).
class CRunFolder {
public:
    // An unset or empty TMPDIR falls back to /tmp. Dead runs' folders are cleared before this run
    // makes its own.
    CRunFolder() {
        const char* pszTmp = std::getenv("TMPDIR");
        const std::string szTmp = pszTmp && *pszTmp ? pszTmp : "/tmp";
        RemoveDeadRunFolders(szTmp);
        std::string szTemplate =
            szTmp + "/" + RUN_FOLDER_PREFIX + std::to_string(::getpid()) + ".XXXXXX";
        // mkdtemp replaces the XXXXXX in place in the string's buffer. On failure the path stays
        // empty, which CSession::Ready reports and the destructor skips.
        if (::mkdtemp(szTemplate.data())) m_szPath = szTemplate;
    }
    ~CRunFolder() {
        std::error_code ec;
        if (!m_szPath.empty()) std::filesystem::remove_all(m_szPath, ec);
    }
    const std::string& Path() const { return m_szPath; }

private:
    std::string m_szPath;
};

// The document layer with a scripted user: boxes are printed, questions take
// scripted answers (else No or Cancel).
class CSession {
public:
    // m_Folder is declared before m_Port and m_App, so it is built first and its path already
    // exists when it is handed to the cache and the presets here. The port is registered by
    // address, so the session must outlive every call that may ask a question.
    explicit CSession(int iAA) : m_iAA(iAA) {
        m_Port.bEchoBoxes = true;
        SetUiPort(&m_Port);
        TheImageCache().SetTempFolder(m_Folder.Path());
        SetPresetsFolder(m_Folder.Path());
        m_App.Settings().bAskResize = false;
        m_App.SetGuidanceEnabled(false);
    }
    // Documents are closed and the cache and port detached in the body. Members are then destroyed
    // in reverse order (app, port, folder), so the temporary folder is removed last.
    ~CSession() {
        m_App.CloseAllDocuments();
        TheImageCache().SetTempFolder("");
        SetUiPort(nullptr);
    }
    bool Ready() const { return !m_Folder.Path().empty(); }
    CMivoApp& App() { return m_App; }
    CScriptedUiPort& Port() { return m_Port; }

    // When the opened document's level differs from --aa, the level is queued as the port's
    // scripted answer and OnImageQuality takes it. For example, a document at 1 with --aa 4 queues
    // 4.
    CZarfFilterDoc* Open(const std::string& szIn) {
        CZarfFilterDoc* pDoc = m_App.OpenDocumentFile(szIn.c_str());
        if (pDoc && pDoc->AALevel() != m_iAA) {
            m_Port.qualityLevels.push_back(m_iAA);
            pDoc->OnImageQuality();
        }
        return pDoc;
    }
    // Polls until the generation has ended; a terminal shows its progress and
    // Ctrl-C stops it.
    void Wait() {
        // The bar is drawn only when stderr is a terminal and a generation thread is running; an
        // interrupt is still turned into OnStop on every poll.
        const bool bTerminal = ::isatty(STDERR_FILENO);
        bool bDrawn = false;
        m_App.RunUntilIdle([&] {
            if (Interrupted()) m_App.OnStop();
            if (!bTerminal || !m_App.IsThreadRunning()) return;
            // Twenty cells, one '#' per 5 %: 47 % draws 9. The status text is padded or cut to 40
            // characters.
            const int iPercent = std::clamp(m_App.Generation().CurrentPercent(), 0, 100);
            std::fprintf(stderr, "\r[%-20s] %3d%% %-40.40s",
                         std::string(static_cast<size_t>(iPercent / 5), '#').c_str(), iPercent,
                         m_App.Generation().StatusText().c_str());
            bDrawn = true;
        });
        // Blanks the bar's line with 80 spaces and returns the cursor, only if something was
        // drawn.
        if (bDrawn) std::fprintf(stderr, "\r%80s\r", "");
    }

private:
    int m_iAA;
    CRunFolder m_Folder;
    CScriptedUiPort m_Port;
    CMivoApp m_App;
};

// Every byte that is not a letter or digit becomes '_', so "Glass Tile-2" gives "Glass_Tile_2";
// the cast keeps bytes above 127 valid for isalnum.
std::string SafeEffectName(const char* pszName) {
    std::string sz;
    for (const char* p = pszName; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        sz += std::isalnum(c) ? static_cast<char>(c) : '_';
    }
    return sz;
}

// llCount 0 means -n was not given, and callers check it; bSeed records whether --seed was given,
// since 0 is itself a valid seed.
struct COptions {
    std::string szIn, szDir, szPreset, szScript, szLocks;
    long long llCount = 0, llAA = 2, llSeed = 0;
    bool bSeed = false, bForce = false;
};

// Parses the options the three commands share; false after saying why.
bool ParseOptions(const std::vector<std::string>& vArgs, const char* pszCommand,
                  const char* pszUsage, COptions& o) {
    // A repeated option keeps its last value, except --lock, whose values are joined.
    std::string szValue;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-n" || s == "--count") {
            if (!TakeOptionValue(vArgs, i, szValue)) return false;
            // Fail's result is dropped by the comma operator, so each failed check returns false
            // after its message.
            if (!ParseInt(szValue, o.llCount) || o.llCount < 1 || o.llCount > 10000)
                return Fail("the count must be a whole number 1..10000"), false;
        } else if (s == "-o" || s == "--output") {
            if (!TakeOptionValue(vArgs, i, o.szDir)) return false;
        } else if (s == "-p" || s == "--preset") {
            if (!TakeOptionValue(vArgs, i, o.szPreset)) return false;
        } else if (s == "--script") {
            if (!TakeOptionValue(vArgs, i, o.szScript)) return false;
        } else if ((s == "-l" || s == "--lock") && std::strcmp(pszCommand, "variations") == 0) {
            if (!TakeOptionValue(vArgs, i, szValue)) return false;
            o.szLocks += (o.szLocks.empty() ? "" : ",") + szValue;
        } else if (s == "-a" || s == "--aa") {
            if (!TakeOptionValue(vArgs, i, szValue)) return false;
            if (!ParseInt(szValue, o.llAA) || (o.llAA != 1 && o.llAA != 2 && o.llAA != 4))
                return Fail("the anti-alias level must be 1, 2 or 4"), false;
        } else if (s == "-s" || s == "--seed") {
            if (!TakeOptionValue(vArgs, i, szValue)) return false;
            // The range is that of a 32-bit unsigned value, so the cast in StartSeeds loses
            // nothing.
            if (!ParseInt(szValue, o.llSeed) || o.llSeed < 0 || o.llSeed > 0xFFFFFFFFLL)
                return Fail("the seed must be a whole number 0..4294967295"), false;
            o.bSeed = true;
        } else if (s == "-f" || s == "--force") {
            o.bForce = true;
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli %s: unknown option %s\n", pszCommand, s.c_str());
            return false;
        } else if (o.szIn.empty()) {
            o.szIn = s;
        } else {
            std::fputs(pszUsage, stderr);
            return false;
        }
    }
    if (o.szIn.empty() || o.szDir.empty()) {
        std::fputs(pszUsage, stderr);
        return false;
    }
    if (::access(o.szIn.c_str(), R_OK) != 0) return Fail("cannot read " + o.szIn), false;
    std::error_code ec;
    // The creation error is ignored: the is_directory and access checks that follow decide, so an
    // existing folder passes too.
    std::filesystem::create_directories(o.szDir, ec);
    if (!std::filesystem::is_directory(o.szDir, ec) || ::access(o.szDir.c_str(), W_OK) != 0)
        return Fail("cannot write into the folder " + o.szDir), false;
    return true;
}

// Must run before the session opens a document. With --seed, the generator and the per-picture
// seed source both follow the run seed and the picture count restarts; without it, time and clock
// seed the generator and no source is set, so runs differ.
void StartSeeds(const COptions& o) {
    if (o.bSeed) {
        g_uRunSeed = static_cast<unsigned>(o.llSeed);
        g_uImageNumber = 0;
        SeedRandom(g_uRunSeed);
        SetSeedSource(DerivedSeed);
    } else {
        SeedRandom(static_cast<std::uint32_t>(std::time(nullptr) + std::clock()));
        SetSeedSource(nullptr);
    }
}

// The pictures of a run with their presets and the manifest, each written
// under a temporary name and renamed into place.
class CRunWriter {
public:
    // Keeps a reference to the options, which must outlive the writer; RunPictures guarantees
    // this.
    CRunWriter(const COptions& o) : m_o(o) {}

    // Writes picture n of the document's current entry: its preset, checked by
    // reading it back, and the document's picture, which was rendered from the
    // values the preset holds. Empty when done, else why.
    std::string Write(int n, const CFilSpec& entry, const CDADC& result) {
        // n = 7 gives "0007-"; even 10000 gives "10000-", well within the buffer.
        char szStem[32];
        std::snprintf(szStem, sizeof szStem, "%04d-", n);
        const std::string szBase = m_o.szDir + "/" + szStem + SafeEffectName(entry.GetFilterName());
        const std::string szPng = szBase + ".png", szZrf = szBase + ".zrf";
        // Both outputs are checked before either is written. "refused" is a marker that
        // RunPictures turns into EXIT_FAILURE without a further message.
        if (!MayWriteOutput(szPng, m_o.szIn, m_o.bForce) ||
            !MayWriteOutput(szZrf, m_o.szIn, m_o.bForce))
            return "refused";
        CPendingOutput preset(szZrf), picture(szPng);
        if (!entry.SavePreset(preset.TempName().c_str())) return "cannot write " + szZrf;
        CFilSpec spec;
        // Reading the preset back both checks the saved file and supplies the seed that goes into
        // the manifest line.
        if (!spec.RestorePreset(preset.TempName().c_str())) return "cannot read back " + szZrf;
        if (!result.WriteImageFile(picture.TempName().c_str())) return "cannot write " + szPng;
        // Checked before Commit, so an interrupted picture leaves nothing in place under its final
        // names.
        if (Interrupted()) return "interrupted";
        if (!preset.Commit() || !picture.Commit()) return "cannot write " + szPng;
        char szLine[64];
        // The line holds a tab, the seed, a tab, the level and a tab, at most 15 characters, so 64
        // bytes is enough.
        std::snprintf(szLine, sizeof szLine, "\t%u\t%lld\t", spec.m_uSeed, m_o.llAA);
        // The line's columns are the file, the effect name as the effect gives it (not cleaned),
        // the seed, the level and a render command that rebuilds the picture from the preset.
        m_Manifest << szStem << SafeEffectName(entry.GetFilterName()) << ".png\t"
                   << entry.GetFilterName() << szLine << "zarfex-cli render "
                   << ShellQuote(m_o.szIn) << ' ' << ShellQuote(szPng) << " --preset "
                   << ShellQuote(szZrf) << " --aa " << m_o.llAA << " --force\n";
        std::printf("%s\n", szPng.c_str());
        std::fflush(stdout);
        return WriteManifest() ? std::string() : "cannot write the manifest";
    }

private:
    // Rewrites the whole manifest from the accumulated lines after each picture, so the file on
    // disk lists exactly the pictures finished so far.
    bool WriteManifest() {
        CAtomicFile manifest(m_o.szDir + "/zarfex-run.txt");
        const std::string sz = "# file\teffect\tseed\taa\tcommand\n" + m_Manifest.str();
        return manifest.Open() && manifest.Write(sz.data(), sz.size()) && manifest.Commit();
    }

    const COptions& m_o;
    std::ostringstream m_Manifest;
};

// Waits for the generation and says whether it made a new entry.
int FinishImage(CSession& session, CZarfFilterDoc* pDoc, int iEntriesBefore) {
    // Returns an exit code: success only when the generation added exactly one entry.
    session.Wait();
    if (Interrupted()) return FailInterrupted();
    if (pDoc->Entries() != iEntriesBefore + 1)
        return Fail(TakePendingError("the picture could not be made"));
    return EXIT_SUCCESS;
}

} // namespace

namespace {

// A run of pictures: each made by pfnStep on a document that pfnNewDocument
// opens whenever there is none or its sequence is about to fill up, then
// written with its preset and manifest line.
using PFNNewDocument = std::function<CZarfFilterDoc*(CZarfFilterDoc* pOld, int& iExit)>;
// pfnNewDocument reports its own failure through iExit. A null document with iExit still at
// success gets the generic "cannot open" message.
int RunPictures(const COptions& o, CSession& session, const PFNNewDocument& pfnNewDocument,
                void (*pfnStep)(CZarfFilterDoc&)) {
    CRunWriter writer(o);
    CZarfFilterDoc* pDoc = nullptr;
    for (int n = 1; n <= o.llCount; ++n) {
        // A new document is opened before the sequence reaches MAX_SEQUENCE - 1 entries, so a step
        // never finds it full.
        if (!pDoc || pDoc->Entries() >= MAX_SEQUENCE - 1) {
            int iExit = EXIT_SUCCESS;
            pDoc = pfnNewDocument(pDoc, iExit);
            if (!pDoc) return iExit != EXIT_SUCCESS ? iExit : Fail("cannot open " + o.szIn);
        }
        // Set before the step, so the seed source sees picture n while the step draws its seed.
        g_uImageNumber = static_cast<unsigned>(n);
        const int iBefore = pDoc->Entries();
        pfnStep(*pDoc);
        if (int r = FinishImage(session, pDoc, iBefore)) return r;
        const CDADC* pPicture = pDoc->View().Surface();
        if (!pPicture) return Fail("the picture could not be made");
        // The picture written is the one the view shows, stored under the current entry's preset.
        const std::string szWhy = writer.Write(n, pDoc->Entry(pDoc->CurrentImage()), *pPicture);
        if (Interrupted()) return FailInterrupted();
        if (szWhy == "refused") return EXIT_FAILURE;
        if (!szWhy.empty()) return Fail(szWhy);
    }
    // Reached only after every picture was written; the early returns exit without this call.
    SetSeedSource(nullptr);
    return EXIT_SUCCESS;
}

} // namespace

int RunWizard(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(WIZARD_USAGE, stdout), EXIT_SUCCESS;
    COptions o;
    if (!ParseOptions(vArgs, "wizard", WIZARD_USAGE, o)) return EXIT_USAGE;
    // ParseOptions does not require -n, and its default of 0 lands here.
    if (o.llCount < 1) return Fail("the count must be a whole number 1..10000");
    InstallInterruptHandler();
    StartSeeds(o);
    CSession session(static_cast<int>(o.llAA));
    if (!session.Ready()) return Fail("cannot make a temporary folder");
    // A long run goes on in a new document that keeps the wizard's counts.
    auto newDocument = [&](CZarfFilterDoc* pOld, int&) {
        // The counts are copied before CloseAllDocuments, and pOld is not used after it.
        std::array<int, EFFECT_ROWS> counts{};
        if (pOld) counts = pOld->UseCounts();
        session.App().CloseAllDocuments();
        CZarfFilterDoc* pDoc = session.Open(o.szIn);
        if (pDoc && pOld) pDoc->SetUseCounts(counts);
        return pDoc;
    };
    // Each step is one wizard pick on the current document.
    return RunPictures(o, session, newDocument, [](CZarfFilterDoc& d) { d.DoAllRandom(false); });
}

namespace {

// The lock keys a comma-separated list names in the preset's effect; false
// after naming the one the effect does not have.
bool ResolveLocks(const std::string& szPreset, const std::string& szList,
                  std::vector<std::string>& vKeys) {
    // The preset is loaded on its own here, so a bad --lock fails before any session or temporary
    // folder exists.
    CFilSpec spec;
    if (!LoadPreset(spec, szPreset)) return false;
    std::stringstream in(szList);
    for (std::string szName, szKey; std::getline(in, szName, ',');) {
        // Empty items are skipped, so "MIX,,COLOURS" names two locks.
        if (szName.empty()) continue;
        if (!ResolveLockKey(*spec.Filter(), szName, szKey))
            return Fail("--lock: " + std::string(spec.GetFilterName()) + " has nothing named '" +
                        szName + "'. It can lock: " + LockableKeys(*spec.Filter())),
                   false;
        vKeys.push_back(szKey);
    }
    return true;
}

} // namespace

int RunVariations(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(VARIATIONS_USAGE, stdout), EXIT_SUCCESS;
    COptions o;
    if (!ParseOptions(vArgs, "variations", VARIATIONS_USAGE, o)) return EXIT_USAGE;
    // Checked only after ParseOptions, which does not require --preset.
    if (o.szPreset.empty()) return std::fputs(VARIATIONS_USAGE, stderr), EXIT_USAGE;
    if (o.llCount < 1) return Fail("the count must be a whole number 1..10000");
    if (!CheckPreset(o.szPreset)) return EXIT_FAILURE;
    std::vector<std::string> vLocks;
    if (!o.szLocks.empty() && !ResolveLocks(o.szPreset, o.szLocks, vLocks)) return EXIT_FAILURE;
    InstallInterruptHandler();
    StartSeeds(o);
    CSession session(static_cast<int>(o.llAA));
    if (!session.Ready()) return Fail("cannot make a temporary folder");
    // The theme is the preset's own picture, made again in each new document.
    auto newDocument = [&](CZarfFilterDoc*, int& iExit) -> CZarfFilterDoc* {
        session.App().CloseAllDocuments();
        CZarfFilterDoc* pDoc = session.Open(o.szIn);
        if (!pDoc) return nullptr;
        if (!pDoc->LoadPresetAndGenerate(o.szPreset.c_str())) {
            iExit = Fail(TakePendingError(("cannot load preset " + o.szPreset).c_str()));
            return nullptr;
        }
        // After opening and generating, the document must hold two entries, so one entry counts as
        // the "before" value.
        iExit = FinishImage(session, pDoc, 1);
        for (const std::string& szKey : vLocks)
            pDoc->Spec().m_Locks.SetLocked(szKey, true);
        return iExit == EXIT_SUCCESS ? pDoc : nullptr;
    };
    return RunPictures(o, session, newDocument, [](CZarfFilterDoc& d) { d.OnVariations(); });
}

namespace {

// The command of a key word such as "F7", "Left" or "Ctrl+F8"; 0 when none.
int CommandOfKey(const std::string& szWord) {
    // Leading "Mod+" parts are peeled off: "Shift+Alt+L" sets Shift and Alt and leaves "L". A '+'
    // at the start or end, as in "+" or "Ctrl+", ends the peeling and stays in the key. An unknown
    // word such as "Meta+L" stays whole, matches nothing and gives 0.
    unsigned uMods = KEYMOD_NONE;
    std::string szKey = szWord;
    for (;;) {
        const size_t n = szKey.find('+');
        if (n == std::string::npos || n == 0 || n + 1 == szKey.size()) break;
        const std::string szMod = szKey.substr(0, n);
        if (strcasecmp(szMod.c_str(), "Ctrl") == 0)
            uMods |= KEYMOD_CTRL;
        else if (strcasecmp(szMod.c_str(), "Shift") == 0)
            uMods |= KEYMOD_SHIFT;
        else if (strcasecmp(szMod.c_str(), "Alt") == 0)
            uMods |= KEYMOD_ALT;
        else
            break;
        szKey = szKey.substr(n + 1);
    }
    // Mouse bindings are skipped, and the modifiers must match exactly, so "F8" does not find a
    // Ctrl+F8 binding. The first match wins; a bound key without a handler gives -1, which the
    // replay reports as doing nothing instead of as an unknown word.
    for (const CKeyBinding& k : AcceleratorTable())
        if (!(k.uFlags & KEYF_MOUSE) && k.uMods == uMods &&
            strcasecmp(k.pszKey, szKey.c_str()) == 0)
            return HasHandler(k.iCommand) ? k.iCommand : -1;
    return 0;
}

// The comparison is case-sensitive, unlike yes, no and cancel, so "Effect=X" is not taken here.
bool StartsWith(const std::string& s, const char* pszPrefix, std::string& szRest) {
    const size_t n = std::strlen(pszPrefix);
    if (s.compare(0, n, pszPrefix) != 0) return false;
    szRest = s.substr(n);
    return true;
}

// If the argument names a regular file, its contents are the script; otherwise the argument itself
// is. A file that cannot be read gives no words.
std::vector<std::string> ScriptWords(const std::string& szScript) {
    std::string szText = szScript;
    std::error_code ec;
    if (std::filesystem::is_regular_file(szScript, ec)) {
        std::ifstream f(szScript, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        szText = ss.str();
    }
    std::vector<std::string> vWords;
    std::istringstream lines(szText);
    std::string szLine;
    while (std::getline(lines, szLine)) {
        // Everything from the first '#' on a line is dropped: "F7 F7 # twice" gives F7 and F7.
        szLine = szLine.substr(0, szLine.find('#'));
        std::istringstream words(szLine);
        std::string w;
        while (words >> w)
            vWords.push_back(w);
    }
    return vWords;
}

} // namespace

int RunReplay(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(REPLAY_USAGE, stdout), EXIT_SUCCESS;
    COptions o;
    if (!ParseOptions(vArgs, "replay", REPLAY_USAGE, o)) return EXIT_USAGE;
    if (o.szScript.empty()) return std::fputs(REPLAY_USAGE, stderr), EXIT_USAGE;
    const std::vector<std::string> vWords = ScriptWords(o.szScript);
    InstallInterruptHandler();
    StartSeeds(o);
    CSession session(static_cast<int>(o.llAA));
    if (!session.Ready()) return Fail("cannot make a temporary folder");
    CMivoApp& app = session.App();
    CScriptedUiPort& port = session.Port();
    CZarfFilterDoc* pDoc = session.Open(o.szIn);
    if (!pDoc) return Fail("cannot open " + o.szIn);
    for (std::size_t i = 0; i < vWords.size(); ++i) {
        if (Interrupted()) return FailInterrupted();
        const std::string& w = vWords[i];
        std::string szArg;
        // Answers and dialog choices are only queued; the next key that asks for one takes it, so
        // they must come before that key.
        if (strcasecmp(w.c_str(), "yes") == 0) {
            port.answers.push_back(IDYES);
        } else if (strcasecmp(w.c_str(), "no") == 0) {
            port.answers.push_back(IDNO);
        } else if (strcasecmp(w.c_str(), "cancel") == 0) {
            port.answers.push_back(IDCANCEL);
        } else if (StartsWith(w, "effect=", szArg)) {
            port.effects.push_back(szArg);
        } else if (StartsWith(w, "quality=", szArg)) {
            long long ll = 0;
            if (!ParseInt(szArg, ll)) return Fail("quality= takes a level: " + w);
            // No range check here, unlike --aa; the dialog gets whatever level was written.
            port.qualityLevels.push_back(static_cast<int>(ll));
        } else if (StartsWith(w, "multi=", szArg)) {
            long long llN = 0, llMode = 0;
            const size_t n = szArg.find(',');
            if (n == std::string::npos || !ParseInt(szArg.substr(0, n), llN) ||
                !ParseInt(szArg.substr(n + 1), llMode))
                return Fail("multi= takes COUNT,MODE: " + w);
            // "multi=5,1" queues a count of 5 and mode 1, together with the fixed values shown.
            port.multiple.push_back(
                {static_cast<int>(llN), 2, 26, static_cast<int>(llMode), std::string()});
        } else if (StartsWith(w, "preset=", szArg)) {
            port.files.push_back(szArg);
        } else if (StartsWith(w, "save=", szArg)) {
            // A name with '/' is rejected, so saved files stay in DIR. The image shown is saved at
            // this point in the script.
            if (szArg.empty() || szArg.find('/') != std::string::npos)
                return Fail("save= takes a file name without a folder: " + w);
            const std::string szOut = o.szDir + "/" + szArg;
            if (!MayWriteOutput(szOut, o.szIn, o.bForce)) return EXIT_FAILURE;
            if (!pDoc->SaveImageAs(szOut.c_str())) return Fail("cannot write " + szOut);
        } else {
            const int iId = CommandOfKey(w);
            if (iId == 0) return Fail("unknown word in the script: " + w);
            if (iId < 0 || !app.RunCommand(iId)) {
                std::printf("%s: (does nothing here)\n", w.c_str());
                continue;
            }
            // Esc right after a key stops what the key started.
            const bool bStopNext =
                i + 1 < vWords.size() && strcasecmp(vWords[i + 1].c_str(), "Esc") == 0;
            // When Esc follows, the key's work is left running so that the Esc word, itself a key,
            // can stop it.
            if (!bStopNext) session.Wait();
            // Read again after each key, since a key may close or replace the document.
            pDoc = app.ActiveDocument();
            if (!pDoc) return Fail("no document is open any more");
            std::printf("%s: %s\n", w.c_str(), pDoc->TitleText(100).c_str());
            std::fflush(stdout);
        }
    }
    // Waits for whatever is still running before the sequence is walked.
    session.Wait();
    // The sequence's pictures, each shown in turn (from the cache when it can).
    for (int n = 1; pDoc && n < pDoc->Entries(); ++n) {
        pDoc->GoToImage(n);
        session.Wait();
        if (Interrupted()) return FailInterrupted();
        // After the wait the document must show entry n, else the pending error is reported.
        if (pDoc->CurrentImage() != n) return Fail(TakePendingError("an image could not be shown"));
        char szName[32];
        // n = 3 gives "/03-", appended straight to DIR.
        std::snprintf(szName, sizeof szName, "/%02d-", n);
        const std::string szOut =
            o.szDir + szName + SafeEffectName(pDoc->Entry(n).GetFilterName()) + ".png";
        if (!MayWriteOutput(szOut, o.szIn, o.bForce)) return EXIT_FAILURE;
        CPendingOutput out(szOut);
        if (!pDoc->View().SaveImage(out.TempName().c_str()) || !out.Commit())
            return Fail("cannot write " + szOut);
        std::printf("%s\n", szOut.c_str());
    }
    SetSeedSource(nullptr);
    return EXIT_SUCCESS;
}

} // namespace cli
