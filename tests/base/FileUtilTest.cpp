/*
 * Tests the file helpers: CAtomicFile, which writes a new version of a file under a hidden
 * temporary name in the same folder and puts it in place only on Commit; the recogniser for those
 * names; and path splitting. Open creates the temporary file, Write and Close fill it, Commit
 * moves it over the target, and Error gives the failing errno. An uncommitted file leaves no
 * temporary behind. Helpers here fake a full disk through the file-size limit, fix the umask and
 * list a folder, so each case can check contents, mode and leftovers.
 */
#include "base/FileUtil.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// chmod after writing sets the exact mode, unaffected by the umask.
void WriteText(const std::string& szPath, const std::string& szText, mode_t mode) {
    std::ofstream(szPath, std::ios::binary) << szText;
    ::chmod(szPath.c_str(), mode);
}

// Follows links and keeps only the permission bits. A missing file gives 0, which matches a case
// that expects no file.
unsigned ModeOf(const std::string& szPath) {
    struct stat st {};
    return ::stat(szPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The names left in the folder, temporary ones flagged by the recogniser.
std::vector<std::string> Names(const std::string& szDir, int* pnTemp = nullptr) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(szDir)) {
        v.push_back(e.path().filename().string());
        if (pnTemp && IsAtomicTempName(v.back())) ++*pnTemp;
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Writes past this many bytes fail with EFBIG, as on a full disk.
class CFileSizeLimit {
public:
    // Only the soft limit is lowered. SIGXFSZ is ignored first, so a write past the limit fails
    // with EFBIG instead of killing the test process.
    explicit CFileSizeLimit(rlim_t nBytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_Old;
        r.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Restores the limit before the old handler, so no write can exceed the limit while the signal
    // is handled again.
    ~CFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }

private:
    rlimit m_Old{};
    void (*m_pOldHandler)(int);
};

class CScopedUmask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit CScopedUmask(mode_t m) : m_Old(::umask(m)) {}
    ~CScopedUmask() { ::umask(m_Old); }

private:
    mode_t m_Old;
};

} // namespace

TEST(AtomicFile, WritesWholeOrLeavesTheOldFile) {
    enum Fault { NONE, DISK_FULL, NOT_COMMITTED, APPEARS_MEANWHILE };
    const struct Case {
        const char* pszWhat;
        unsigned uFlags;
        unsigned uOldMode; // 0: no file before
        Fault eFault;
        int iErrno;     // 0: the new text is in place
        unsigned uMode; // of the target afterwards
    } aCases[] = {
        {"a new file gets 0666 less the umask", ATOMIC_SYNC, 0, NONE, 0, 0644},
        {"a replaced file keeps its mode", ATOMIC_SYNC, 0640, NONE, 0, 0640},
        {"private files are 0600", ATOMIC_SYNC | ATOMIC_PRIVATE, 0644, NONE, 0, 0600},
        {"create-only refuses a file that is there", ATOMIC_NO_REPLACE, 0644, NONE, EEXIST, 0644},
        {"create-only makes a new file", ATOMIC_NO_REPLACE, 0, NONE, 0, 0644},
        {"create-only refuses one made meanwhile", ATOMIC_NO_REPLACE, 0, APPEARS_MEANWHILE, EEXIST,
         0644},
        {"a write failing midway", ATOMIC_SYNC, 0640, DISK_FULL, EFBIG, 0640},
        {"a write failing midway, no old file", 0, 0, DISK_FULL, EFBIG, 0},
        {"dropped without commit", ATOMIC_SYNC, 0640, NOT_COMMITTED, 0, 0640},
    };
    // Under umask 022 a new file gets 0666 & ~022 = 0644, the mode the cases expect.
    const CScopedUmask umask(022);
    // 64 KiB against the 4096-byte limit makes the write fail partway.
    const std::string szNew(64 * 1024, 'n'); // well past the size limit below
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszWhat);
        CTempDir dir;
        const std::string szTarget = dir.File("picture.bmp");
        // The old file's mode is set exactly, so a replace must carry 0640 over.
        if (c.uOldMode) WriteText(szTarget, "old", c.uOldMode);
        bool bOk = false;
        int iErrno = 0;
        {
            CAtomicFile file(szTarget, c.uFlags);
            if (file.Open()) {
                // The target appears only after Open, so a create-only commit must notice it at
                // commit time.
                if (c.eFault == APPEARS_MEANWHILE) WriteText(szTarget, "old", 0644);
                std::optional<CFileSizeLimit> limit;
                // The limit covers Write and Close, since buffered data may only reach the disk on
                // Close. It is lifted before Commit.
                if (c.eFault == DISK_FULL) limit.emplace(4096);
                bOk = file.Write(szNew.data(), szNew.size()) && file.Close();
                limit.reset();
                // Commit is still tried after a failed write; it must fail too and leave the old
                // file. The NOT_COMMITTED case skips Commit entirely.
                bOk = c.eFault != NOT_COMMITTED && file.Commit() && bOk;
            }
            // Error is read before the block ends and destroys the file, which must remove any
            // uncommitted temporary.
            iErrno = file.Error();
        }
        const bool bReplaced = c.iErrno == 0 && c.eFault != NOT_COMMITTED;
        EXPECT_EQ(bOk, bReplaced);
        EXPECT_EQ(iErrno, c.iErrno);
        const bool bOldThere = c.uOldMode || c.eFault == APPEARS_MEANWHILE;
        // The target holds the new text if replaced, else the old text, else nothing, since no
        // file is there.
        EXPECT_EQ(ReadWholeFile(szTarget), bReplaced ? szNew : bOldThere ? "old" : "");
        EXPECT_EQ(ModeOf(szTarget), c.uMode);
        int nTemp = 0;
        // The folder holds only the target or nothing, and none of its names is a temporary one.
        EXPECT_EQ(Names(dir.Path(), &nTemp).size(), bReplaced || bOldThere ? 1u : 0u);
        EXPECT_EQ(nTemp, 0);
    }
}

TEST(AtomicFile, RefusesWhatItCannotReplace) {
    CTempDir dir;
    fs::create_directory(dir.File("folder"));
    const struct {
        std::string szTarget;
        int iErrno;
    } aCases[] = {{dir.File("folder"), EISDIR}, {dir.File("missing/x.png"), ENOENT}, {"", ENOENT}};
    for (const auto& c : aCases) {
        CAtomicFile file(c.szTarget);
        EXPECT_FALSE(file.Open()) << c.szTarget;
        // Commit after a failed Open also fails and keeps Open's errno.
        EXPECT_FALSE(file.Commit()) << c.szTarget;
        EXPECT_EQ(file.Error(), c.iErrno) << c.szTarget;
    }
    // No temporary file is left beside the refused targets.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.File("folder")));
}

// A writer that picks the format from the name fills the temporary file
// itself; the link to the target stays a link.
TEST(AtomicFile, TakesAFileAnotherWriterMadeAndFollowsLinks) {
    const CScopedUmask umask(022);
    CTempDir dir;
    const std::string szReal = dir.File("real.png"), szLink = dir.File("link.png");
    WriteText(szReal, "old", 0640);
    fs::create_symlink(szReal, szLink);
    {
        // The temporary name ends in the target's .png.
        CAtomicFile file(szLink, ATOMIC_KEEP_EXTENSION);
        EXPECT_TRUE(HasExtension(file.TempName(), "png")) << file.TempName();
        EXPECT_FALSE(file.Commit()); // nothing written under the temporary name
        EXPECT_EQ(file.Error(), ENOENT);
    }
    CAtomicFile file(szLink, ATOMIC_KEEP_EXTENSION);
    // The temporary file sits in the link's folder, which here is also the real file's folder.
    EXPECT_EQ(FolderOf(file.TempName()), dir.Path());
    EXPECT_TRUE(IsAtomicTempName(BaseNameOf(file.TempName()))) << file.TempName();
    // Another writer creates the temporary file directly with mode 0644; Commit needs no Open or
    // Write.
    WriteText(file.TempName(), "new", 0644);
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(szLink));
    EXPECT_EQ(ReadWholeFile(szReal), "new");
    // The real file keeps its 0640, not the temporary file's 0644.
    EXPECT_EQ(ModeOf(szReal), 0640u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"link.png", "real.png"}));
}

TEST(AtomicFile, RecognisesItsTemporaryNames) {
    const struct {
        const char* pszName;
        bool bOurs;
    } aCases[] = {
        {".picture.bmp.4711.0.zarfex-tmp", true},
        {".picture.bmp.4711.12.zarfex-tmp.bmp", true},
        {"..out.png.1.2.zarfex-tmp.png.1.3.zarfex-tmp", true}, // one inside another
        {".x.1.2.zarfex-tmp", true},
        {"picture.bmp.4711.0.zarfex-tmp", false}, // not hidden
        {".picture.bmp.4711.zarfex-tmp", false},  // no counter
        {".picture.bmp.47a1.0.zarfex-tmp", false},
        {".picture.bmp.4711.0.zarfex-tmp.tar.gz", false},
        {".picture.bmp.4711.0.zarfex-tmp.", false},
        {".zarfex-tmp", false},
        {".hidden.TMP", false},
    };
    // A name is accepted with a leading dot, the target name, a run of digits, a counter,
    // zarfex-tmp and at most one extension. A trailing dot, two extensions or letters among the
    // digits reject it.
    for (const auto& c : aCases)
        EXPECT_EQ(IsAtomicTempName(c.pszName), c.bOurs) << c.pszName;

    // Made for a long name, it still fits in a file name.
    CTempDir dir;
    // 250 a's plus .jpeg make 255 characters, the usual longest file name. The temporary name must
    // be shortened, yet still be recognised and still end in the extension.
    CAtomicFile file(dir.File(std::string(250, 'a') + ".jpeg"), ATOMIC_KEEP_EXTENSION);
    ASSERT_TRUE(file.Open()) << std::strerror(file.Error());
    EXPECT_TRUE(IsAtomicTempName(BaseNameOf(file.TempName())));
    // The extension comparison ignores case.
    EXPECT_TRUE(HasExtension(file.TempName(), "JPEG"));
}

TEST(FilePath, PiecesComeFromTheLastComponent) {
    const struct {
        const char* pszPath;
        const char* pszExt; // nullptr: none
        const char* pszFolder;
        const char* pszBase;
    } aCases[] = {
        {"photo.JPG", "JPG", ".", "photo.JPG"},
        {"/home/u/.local/share/x", nullptr, "/home/u/.local/share", "x"},
        {"a.b/c", nullptr, "a.b", "c"},
        {"a.b/c.tar.gz", "gz", "a.b", "c.tar.gz"},
        {"/root.png", "png", "/", "root.png"},
        {"dir/", nullptr, "dir", ""},
        {".hidden", "hidden", ".", ".hidden"},
        {"name.", "", ".", "name."},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszPath);
        const char* pszExt = FileExtension(c.pszPath);
        // nullptr means there is no dot in the last component. "name." has an empty extension, and
        // a leading dot, as in .hidden, still starts one.
        EXPECT_EQ(pszExt ? std::string(pszExt) : "(none)", c.pszExt ? c.pszExt : "(none)");
        EXPECT_EQ(FolderOf(c.pszPath), c.pszFolder);
        EXPECT_EQ(BaseNameOf(c.pszPath), c.pszBase);
    }
    EXPECT_TRUE(HasExtension("Texture-1.JPG", "jpg"));
    // Only the last component's extension counts, and it must match whole: jpeg is not jpg.
    EXPECT_FALSE(HasExtension("~/.local/x", "local"));
    EXPECT_FALSE(HasExtension("x.jpeg", "jpg"));
}

// A writer killed between Open and Commit leaves its temporary file; the next
// writer in that folder removes it, and nothing else.
TEST(AtomicFile, TheNextWriterRemovesWhatAKilledWriterLeft) {
    CTempDir dir;
    int aPipe[2];
    ASSERT_EQ(::pipe(aPipe), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CAtomicFile file(dir.File("out.zrf"));
        // fflush pushes the buffered bytes into the temporary file before the parent is told.
        const bool bOk = file.Open() && file.Write("half", 4) && std::fflush(file.Get()) == 0;
        (void)!::write(aPipe[1], bOk ? "y" : "n", 1);
        ::pause(); // killed here, before Commit
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child reports, so the kill always lands after Open.
    ASSERT_EQ(::read(aPipe[0], &c, 1), 1);
    ::close(aPipe[0]);
    ::close(aPipe[1]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child's answer is checked only after the child is killed and reaped, so a failing ASSERT
    // cannot leave it running.
    ASSERT_EQ(c, 'y');
    // SIGKILL ran no destructor, so the folder holds exactly the child's temporary file, whose
    // name carries the child's pid.
    std::string szLeft;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        szLeft = entry.path().filename().string();
    ASSERT_TRUE(IsAtomicTempName(szLeft)) << szLeft;
    ASSERT_EQ(szLeft.rfind(".out.zrf." + std::to_string(pid) + ".", 0), 0u) << szLeft;
    // Not ours, or ours but alive: kept.
    const std::string szLive = ".b.png." + std::to_string(::getpid()) + ".7.zarfex-tmp.png";
    // This name carries this process's pid, which is alive, so the file must be kept.
    WriteText(dir.File(szLive), "busy", 0644);
    WriteText(dir.File(".out.zrf.bak"), "user's", 0644);

    // Opening and committing any file in the folder sweeps away the dead writer's file.
    CAtomicFile next(dir.File("other.zrf"));
    ASSERT_TRUE(next.Open());
    ASSERT_TRUE(next.Commit());
    EXPECT_FALSE(fs::exists(dir.File(szLeft)));
    EXPECT_TRUE(fs::exists(dir.File(szLive)));
    EXPECT_TRUE(fs::exists(dir.File(".out.zrf.bak")));
    // A further sweep returns 0, with only the live file, the backup and other.zrf left.
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path()), 0);
}
