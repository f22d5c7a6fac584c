// zarfex-cli batch: one effect, preset or wizard pick over every image of a
// folder, each picture rendered by a child 'zarfex-cli render' so that several
// run at once, each written whole or not at all, and a manifest line per
// picture with the command that remakes it.
#include "CliUtil.h"
#include "engine/FilterRegistry.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Printed on stdout for help, and on stderr when the folder, -o or exactly one source is missing.
constexpr const char* BATCH_USAGE =
    "Usage: zarfex-cli batch IN_DIR -o OUT_DIR (--effect NAME | --preset FILE | --wizard)\n"
    "                        [--aa 1|2|4] [--seed N] [--format EXT] [--jobs N]\n"
    "                        [--recursive] [--force]\n"
    "\n"
    "Renders every image of IN_DIR (.bmp, .tga, .jpg, .pcx, .png, .webp, .tif,\n"
    ".tiff, .heif, .heic, .avif, any case) into\n"
    "OUT_DIR under its own name with the format's extension, several at once.\n"
    "Each picture is what 'zarfex-cli render' gives; OUT_DIR/zarfex-batch.txt holds\n"
    "a line per picture: file, effect, seed, level and the command that remakes it.\n"
    "A picture that exists is kept, so a second run goes on where the first one\n"
    "stopped.\n"
    "\n"
    "  -o, --output OUT_DIR   the folder for the pictures (made when missing)\n"
    "  -e, --effect NAME      the effect with its default parameters\n"
    "  -p, --preset FILE      a preset: its effect, seed, colour selection and mix\n"
    "  -w, --wizard           an effect and its parameters drawn for each picture, as\n"
    "                         the wizard does, from the seed and the picture's name\n"
    "  -a, --aa 1|2|4         anti-alias level (default 1)\n"
    "  -s, --seed N           the seed (default: the preset's, else 0)\n"
    "  -F, --format EXT       bmp, tga, jpg, pcx, png, webp, tif, heic or avif\n"
    "                         (default png)\n"
    "  -j, --jobs N           pictures rendered at once, 1..64 (default: the cores)\n"
    "      --threads N        threads of each render (default: 1 with more than one\n"
    "                         job, else 0: one per core)\n"
    "  -r, --recursive        also the images of IN_DIR's sub-folders, into the same\n"
    "                         sub-folders of OUT_DIR\n"
    "  -f, --force            render pictures that exist again\n"
    "\n"
    "On a terminal a line shows the pictures done and an estimate of the time left.\n"
    "Ctrl-C stops: finished pictures stay, nothing half-made is left (exit status\n"
    "130). Inputs that cannot be rendered are named at the end; the exit status is\n"
    "then 1.\n";

// llJobs stays 0 until RunBatch fills it with the core count. bSeed records whether --seed was
// given, because a preset keeps its own seed otherwise.
struct CBatchOptions {
    std::string szIn, szOut, szEffect, szPreset, szFormat = "png";
    long long llAA = 1, llSeed = 0, llJobs = 0;
    bool bSeed = false, bWizard = false, bRecursive = false, bForce = false;
};

// One picture of the batch and the command that makes it.
struct CJob {
    // szRelOut is the input's path relative to IN_DIR with the format's extension: it names the
    // picture in the manifest and goes into the wizard's hash. szOut is the same path under
    // OUT_DIR.
    std::string szIn, szOut, szRelOut, szEffect;
    unsigned uSeed = 0;
    std::vector<std::string> vArgs; // after the program's name
};

// A stable number from a text: the same name always draws the same effect,
// whatever other files the folder holds.
std::uint32_t NameHash(const std::string& sz) {
    // FNV-1a, 32-bit: each byte is xored in and then multiplied by the FNV prime, starting from
    // the offset basis.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : sz)
        h = (h ^ c) * 16777619u;
    return h;
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string LowerCase(std::string sz) {
    for (char& c : sz)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return sz;
}

// Decided only by the file name: a name of a known image type gives a positive type.
bool IsImageName(const fs::path& path) {
    return FindImageType(path.filename().c_str()) > 0;
}

// The images to render, in name order; the output folder is never read.
bool CollectInputs(const CBatchOptions& o, std::vector<fs::path>& vFiles) {
    // The output folder is resolved once. In a recursive walk, the folder that resolves to it is
    // neither entered nor read, so pictures rendered earlier are never taken as inputs.
    std::error_code ec;
    const fs::path out = fs::weakly_canonical(o.szOut, ec);
    auto add = [&](const fs::directory_entry& e) {
        std::error_code ec2;
        if (e.is_regular_file(ec2) && IsImageName(e.path())) vFiles.push_back(e.path());
    };
    if (o.bRecursive) {
        fs::recursive_directory_iterator it(o.szIn, fs::directory_options::skip_permission_denied,
                                            ec);
        // The first error of the walk itself ends it and is reported below. An entry whose own
        // check fails is just left out through ec2.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ec2;
            if (it->is_directory(ec2) && fs::weakly_canonical(it->path(), ec2) == out) {
                it.disable_recursion_pending();
                continue;
            }
            add(*it);
        }
    } else {
        fs::directory_iterator it(o.szIn, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            add(*it);
    }
    if (ec) return Fail("cannot read the folder " + o.szIn + ": " + ec.message()), false;
    // Sorted by path, which fixes the order of the jobs, of the starts and of the manifest lines.
    std::sort(vFiles.begin(), vFiles.end());
    return true;
}

// The names in registry row order; the wizard's hash indexes into this list.
std::vector<std::string> BuiltEffects() {
    std::vector<std::string> v;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (IsBuilt(iRow)) v.push_back(GetFilterRow(iRow).pszName);
    return v;
}

// The child's arguments: IN, OUT, then the source, the seed when one applies, the level and
// --force. --force is always given because the parent has already decided which outputs to redo.
CJob MakeJob(const CBatchOptions& o, const fs::path& in, const std::vector<std::string>& vBuilt) {
    CJob job;
    job.szIn = in.string();
    // Example: IN_DIR/a/b.jpg with the format png gives a/b.png, relative to the folder as it was
    // given.
    fs::path rel = in.lexically_relative(o.szIn);
    rel.replace_extension("." + o.szFormat);
    job.szRelOut = rel.string();
    job.szOut = (fs::path(o.szOut) / rel).string();
    job.vArgs = {"render", job.szIn, job.szOut};
    job.uSeed = static_cast<unsigned>(o.llSeed);
    if (o.bWizard) {
        // The effect and the seed of its parameters come from the run's seed
        // and the picture's own name.
        const std::uint32_t h = NameHash(std::to_string(o.llSeed) + "/" + rel.string());
        job.szEffect = vBuilt[h % vBuilt.size()];
        job.uSeed = h;
        job.vArgs.insert(job.vArgs.end(), {"--effect", job.szEffect, "--random"});
    } else if (!o.szPreset.empty()) {
        job.szEffect = "preset";
        job.vArgs.insert(job.vArgs.end(), {"--preset", o.szPreset});
    } else {
        job.szEffect = o.szEffect;
        job.vArgs.insert(job.vArgs.end(), {"--effect", o.szEffect});
    }
    // A preset run without --seed passes no seed, so each child uses the preset's own.
    if (o.bWizard || o.bSeed || o.szPreset.empty())
        job.vArgs.insert(job.vArgs.end(), {"--seed", std::to_string(job.uSeed)});
    job.vArgs.insert(job.vArgs.end(), {"--aa", std::to_string(o.llAA), "--force"});
    return job;
}

// Each argument is shell-quoted, so the manifest's command can be pasted into a shell as it
// stands. The program is named zarfex-cli, not by its path.
std::string CommandLine(const CJob& job) {
    std::string sz = "zarfex-cli";
    for (const std::string& s : job.vArgs)
        sz += " " + ShellQuote(s);
    return sz;
}

// A child rendering one picture, its output going to a file we read when it
// ends.
struct CChild {
    // pid stays -1 until the fork. pLog is the temporary file that both of the child's output
    // streams go to.
    pid_t pid = -1;
    std::size_t iJob = 0;
    std::FILE* pLog = nullptr;
};

// The argument vector is built before the fork, so after it the child only calls dup2, open and
// execv. The pointers into the job's strings stay valid until execv. If the fork or the start
// fails, pLog may still be open, and the caller closes it.
bool Start(const std::string& szSelf, const CJob& job, const std::vector<std::string>& vThreads,
           std::size_t iJob, CChild& child) {
    child.iJob = iJob;
    child.pLog = std::tmpfile();
    if (!child.pLog) return false;
    std::vector<char*> vArgv;
    vArgv.push_back(const_cast<char*>(szSelf.c_str()));
    for (const std::string& s : job.vArgs)
        vArgv.push_back(const_cast<char*>(s.c_str()));
    for (const std::string& s : vThreads)
        vArgv.push_back(const_cast<char*>(s.c_str()));
    vArgv.push_back(nullptr);
    child.pid = ::fork();
    if (child.pid < 0) return false;
    if (child.pid == 0) {
        const int fd = ::fileno(child.pLog);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        const int iNull = ::open("/dev/null", O_RDONLY);
        if (iNull >= 0) ::dup2(iNull, STDIN_FILENO);
        ::execv(szSelf.c_str(), vArgv.data());
        // Reached only when execv failed; _Exit skips the copied parent's exit handlers and stdio
        // buffers.
        std::_Exit(127);
    }
    return true;
}

// What a child said, its last lines, as one line of the report.
std::string ChildSays(std::FILE* pLog) {
    // The child wrote through the file offset it shares with this process, so the file is rewound
    // before it is read. The FILE is always closed here. Example: "...\nzarfex-cli: cannot read
    // x.jpg: not a regular file\n" gives "cannot read x.jpg: not a regular file".
    std::string sz;
    std::rewind(pLog);
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pLog)) > 0)
        sz.append(buf, n);
    std::fclose(pLog);
    while (!sz.empty() && (sz.back() == '\n' || sz.back() == ' '))
        sz.pop_back();
    const std::size_t nLast = sz.rfind('\n');
    if (nLast != std::string::npos) sz = sz.substr(nLast + 1);
    const std::string szPrefix = "zarfex-cli: ";
    if (sz.rfind(szPrefix, 0) == 0) sz = sz.substr(szPrefix.size());
    return sz.empty() ? "the render failed" : sz;
}

// Whole seconds as minutes and seconds; negative values count as 0. Example: 125.4 gives "2:05",
// and 3700 gives "61:40".
std::string Clock(double dSeconds) {
    const long l = std::lround(std::max(0.0, dSeconds));
    char sz[32];
    std::snprintf(sz, sizeof sz, "%ld:%02ld", l / 60, l % 60);
    return sz;
}

// Lists every picture counted as done, including those kept from an earlier run, with this run's
// command. The file is replaced whole through CAtomicFile.
bool WriteManifest(const CBatchOptions& o, const std::vector<CJob>& vJobs,
                   const std::vector<bool>& vDone) {
    std::ostringstream s;
    s << "# file\teffect\tseed\taa\tcommand\n";
    for (std::size_t i = 0; i < vJobs.size(); ++i)
        if (vDone[i])
            s << vJobs[i].szRelOut << '\t' << vJobs[i].szEffect << '\t' << vJobs[i].uSeed << '\t'
              << o.llAA << '\t' << CommandLine(vJobs[i]) << '\n';
    CAtomicFile manifest((fs::path(o.szOut) / "zarfex-batch.txt").string());
    const std::string sz = s.str();
    return manifest.Open() && manifest.Write(sz.data(), sz.size()) && manifest.Commit();
}

int RunJobs(const CBatchOptions& o, const std::vector<CJob>& vJobs) {
    char szSelf[4096];
    // readlink does not end the text with a NUL, so one byte is kept for it. The path is read from
    // Linux's /proc.
    const ssize_t nSelf = ::readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    if (nSelf <= 0) return Fail("cannot find this program's own file");
    szSelf[nSelf] = '\0';
    const bool bTerminal = ::isatty(STDERR_FILENO) != 0;
    std::vector<bool> vDone(vJobs.size(), false);
    std::vector<std::size_t> vTodo;
    // Without --force, an output that exists counts as done and is not rendered.
    for (std::size_t i = 0; i < vJobs.size(); ++i) {
        std::error_code ec;
        if (!o.bForce && fs::exists(vJobs[i].szOut, ec))
            vDone[i] = true;
        else
            vTodo.push_back(i);
    }
    const std::size_t nSkipped = vJobs.size() - vTodo.size();
    if (nSkipped > 0)
        std::printf("%zu of %zu pictures exist and are kept\n", nSkipped, vJobs.size());
    std::vector<std::string> vFailed;
    std::vector<CChild> vRunning;
    // With more than one job at once, each child gets one thread.
    const std::vector<std::string> vThreads = ThreadsOptionForChild(o.llJobs > 1);
    std::size_t iNext = 0, nFinished = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // After Ctrl-C no child is started, but the loop keeps waiting until every running child has
    // ended, and only then writes the manifest.
    while ((iNext < vTodo.size() && !Interrupted()) || !vRunning.empty()) {
        while (!Interrupted() && iNext < vTodo.size() &&
               vRunning.size() < static_cast<std::size_t>(o.llJobs)) {
            const std::size_t iJob = vTodo[iNext++];
            std::error_code ec;
            // Makes the sub-folder of a recursive run. A failure is not checked here; the child's
            // write then fails and is reported.
            fs::create_directories(fs::path(vJobs[iJob].szOut).parent_path(), ec);
            CChild child;
            if (!Start(szSelf, vJobs[iJob], vThreads, iJob, child)) {
                if (child.pLog) std::fclose(child.pLog);
                vFailed.push_back(vJobs[iJob].szIn + ": cannot start a render");
                continue;
            }
            vRunning.push_back(child);
        }
        int iStatus = 0;
        // Blocks until any child ends. EINTR goes round the loop again, which checks the flag; any
        // other error ends the loop.
        const pid_t pid = ::waitpid(-1, &iStatus, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const auto it = std::find_if(vRunning.begin(), vRunning.end(),
                                     [pid](const CChild& c) { return c.pid == pid; });
        if (it == vRunning.end()) continue;
        const CChild child = *it;
        vRunning.erase(it);
        const CJob& job = vJobs[child.iJob];
        // A child killed by a signal gets -1 and is reported as failed. Only an exit with 130
        // while this batch was interrupted is not counted as a failure.
        const int iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        const std::string szSays = ChildSays(child.pLog);
        if (iExit == 0) {
            vDone[child.iJob] = true;
            ++nFinished;
            if (!bTerminal) std::printf("%s\n", job.szOut.c_str());
        } else if (iExit != EXIT_INTERRUPTED || !Interrupted()) {
            vFailed.push_back(job.szIn + ": " + szSays);
        }
        std::fflush(stdout);
        if (bTerminal) {
            const double dSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const std::size_t nDone = nFinished + vFailed.size();
            // Example: 40 s for 4 of 10 pictures gives 10 s each, so 60 s are left and "1:00" is
            // shown.
            const double dLeft = dSeconds / double(nDone) * double(vTodo.size() - nDone);
            // \r rewrites the same line, and the trailing blanks wipe what was left of a longer
            // earlier line.
            std::fprintf(stderr, "\r[%zu/%zu] %s, %s left   ", nDone, vTodo.size(),
                         fs::path(job.szIn).filename().c_str(), Clock(dLeft).c_str());
        }
    }
    if (bTerminal) std::fprintf(stderr, "\n");
    // Written on interruption too, so the pictures finished so far are listed.
    if (!WriteManifest(o, vJobs, vDone)) return Fail("cannot write the manifest in " + o.szOut);
    if (Interrupted()) {
        std::fprintf(stderr, "zarfex-cli: interrupted; %zu finished pictures kept\n", nFinished);
        return EXIT_INTERRUPTED;
    }
    if (vFailed.empty()) return EXIT_SUCCESS;
    // Counts only the pictures this run tried, not the ones kept.
    std::string s = std::to_string(vFailed.size()) + " of " + std::to_string(vTodo.size()) +
                    " pictures could not be made:";
    for (const std::string& sz : vFailed)
        s += "\n  " + sz;
    return Fail(s);
}

} // namespace

// Parses the options, checks the one source, the folders and the effect or preset, makes OUT_DIR,
// installs the Ctrl-C handler, collects the inputs and builds one job per input before running
// them all.
int RunBatch(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(BATCH_USAGE, stdout), EXIT_SUCCESS;
    CBatchOptions o;
    std::vector<std::string> vFolders;
    std::string szValue;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-o" || s == "--output") {
            if (!TakeOptionValue(vArgs, i, o.szOut)) return EXIT_USAGE;
        } else if (s == "-e" || s == "--effect") {
            if (!TakeOptionValue(vArgs, i, o.szEffect)) return EXIT_USAGE;
        } else if (s == "-p" || s == "--preset") {
            if (!TakeOptionValue(vArgs, i, o.szPreset)) return EXIT_USAGE;
        } else if (s == "-w" || s == "--wizard") {
            o.bWizard = true;
        } else if (s == "-a" || s == "--aa") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            // These value errors return Fail's EXIT_FAILURE, not EXIT_USAGE.
            if (!ParseInt(szValue, o.llAA) || (o.llAA != 1 && o.llAA != 2 && o.llAA != 4))
                return Fail("the anti-alias level must be 1, 2 or 4");
        } else if (s == "-s" || s == "--seed") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, o.llSeed) || o.llSeed < 0 || o.llSeed > 4294967295LL)
                return Fail("the seed must be a whole number 0..4294967295");
            o.bSeed = true;
        } else if (s == "-F" || s == "--format") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            o.szFormat = LowerCase(szValue);
            // A leading dot and any case are accepted: ".PNG" becomes "png".
            if (!o.szFormat.empty() && o.szFormat[0] == '.') o.szFormat.erase(0, 1);
            // The format is checked by the image type that a made-up name "x.png" gets.
            if (FindImageType(("x." + o.szFormat).c_str()) <= 0)
                return Fail("the format must be bmp, tga, jpg, pcx, png, webp, tif, tiff, heif, "
                            "heic or avif: " +
                            szValue);
        } else if (s == "-j" || s == "--jobs") {
            if (!TakeOptionValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, o.llJobs) || o.llJobs < 1 || o.llJobs > 64)
                return Fail("the number of jobs must be a whole number 1..64");
        } else if (s == "-r" || s == "--recursive") {
            o.bRecursive = true;
        } else if (s == "-f" || s == "--force") {
            o.bForce = true;
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli batch: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFolders.push_back(s);
        }
    }
    // Exactly one of --effect, --preset and --wizard must be given.
    const int nSources = int(!o.szEffect.empty()) + int(!o.szPreset.empty()) + int(o.bWizard);
    if (vFolders.size() != 1 || o.szOut.empty() || nSources != 1)
        return std::fputs(BATCH_USAGE, stderr), EXIT_USAGE;
    o.szIn = vFolders[0];
    // hardware_concurrency may report 0, and the clamp makes that 1.
    if (o.llJobs == 0) o.llJobs = std::clamp<long long>(std::thread::hardware_concurrency(), 1, 64);
    std::error_code ec;
    if (!fs::is_directory(o.szIn, ec)) return Fail(o.szIn + " is not a folder");
    if (!o.szEffect.empty()) {
        const int iRow = RowOfName(o.szEffect);
        if (iRow < 0) return UnknownEffect(o.szEffect);
        // The registry's own spelling replaces what was typed, for the children and the manifest.
        o.szEffect = GetFilterRow(iRow).pszName;
    }
    if (!o.szPreset.empty()) {
        if (!CheckPreset(o.szPreset)) return EXIT_FAILURE;
        // Made absolute so that the manifest's command still finds the preset when run from
        // another folder.
        o.szPreset = fs::absolute(o.szPreset, ec).string();
    }
    const std::vector<std::string> vBuilt = BuiltEffects();
    if (o.bWizard && vBuilt.empty()) return Fail("no effect is built, so there is nothing to draw");
    // OUT_DIR is made before the inputs are collected, so that its resolved path can be matched
    // during the walk.
    fs::create_directories(o.szOut, ec);
    if (!fs::is_directory(o.szOut, ec)) return Fail("cannot make the folder " + o.szOut);
    InstallInterruptHandler();
    std::vector<fs::path> vFiles;
    if (!CollectInputs(o, vFiles)) return EXIT_FAILURE;
    if (vFiles.empty()) return Fail("no image in " + o.szIn);
    std::vector<CJob> vJobs;
    for (const fs::path& in : vFiles)
        vJobs.push_back(MakeJob(o, in, vBuilt));
    return RunJobs(o, vJobs);
}

} // namespace cli
