// File helpers every program shares: the pieces of a path by the program's own
// rules, and writes that either complete or leave the old file alone.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// ---- path pieces ----

// The text after the last "." of the last path component, or nullptr when that
// component has no ".". Folders such as ~/.local do not count.
const char* FileExtension(const char* pszPath);
// The last component's extension is pszExt (no dot), compared without regard to case.
bool HasExtension(const std::string& szPath, const char* pszExt);
// The folder part of a path: "." when there is none, "/" for a file in the root.
std::string FolderOf(const std::string& szPath);
// The last component (empty when the path ends in "/").
std::string BaseNameOf(const std::string& szPath);
// The path without slashes at its end ("/" stays "/").
std::string StripTrailingSlashes(std::string szPath);
// Anything is under the name, a dangling link included.
bool PathExists(const std::string& szPath);

// ---- writes by temporary file and rename ----

enum : unsigned {
    // fsync the data before the rename and the folder after it, so the new
    // file survives a crash: for files a user would miss.
    ATOMIC_SYNC = 1,
    // Mode 0600 whatever the target had (settings, anything private).
    ATOMIC_PRIVATE = 2,
    // Fail with EEXIST instead of replacing a file that is there (also one
    // that appears while writing).
    ATOMIC_NO_REPLACE = 4,
    // The temporary name ends in the target's extension, for writers that pick
    // the format from the name.
    ATOMIC_KEEP_EXTENSION = 8,
};

// True for a name (last component) made by CAtomicFile, so that one left by a
// crash can be recognised: ".<name>.<pid>.<n>.zarfex-tmp", maybe followed by
// the target's extension.
bool IsAtomicTempName(const std::string& szName);
// Removes the temporary files CAtomicFile writers left in the folder when
// they died (killed, crashed): regular files of this user whose process is
// gone. Returns how many. A writer of this process, or a live one, is left be.
int RemoveStaleTempFiles(const std::string& szFolder);
// The same, done at most once per folder in a process. Every CAtomicFile
// calls it for its target's folder, so the next write there cleans up.
void RemoveStaleTempFilesOnce(const std::string& szFolder);

// Writes go to a temporary file beside the target; Commit renames it over the
// target. Without a successful Commit the temporary file is removed and the
// target stays as it was. A replaced file keeps its permissions (unless
// ATOMIC_PRIVATE), a new one gets the usual 0666 less the umask; a symbolic
// link keeps pointing where it did, as the file it names is the one replaced.
//
// Two ways to fill it: Open() and write through Get() or Write(); or leave it
// closed and let another writer create TempName() (a format chosen by
// extension, with ATOMIC_KEEP_EXTENSION), then Commit() moves that into place.
class CAtomicFile {
public:
    explicit CAtomicFile(std::string szTarget, unsigned uFlags = ATOMIC_SYNC);
    ~CAtomicFile(); // Discard() unless committed
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file (never an existing one) and a stream on it.
    // Refuses a target that is a folder (EISDIR), or that exists under
    // ATOMIC_NO_REPLACE (EEXIST).
    bool Open();
    std::FILE* Get() const { return m_pFile; }
    // Writes all the bytes; a failure is kept for Commit.
    bool Write(const void* pData, std::size_t nBytes);
    // Flushes (and with ATOMIC_SYNC syncs) and closes the stream: the data is
    // complete in the temporary file. False when anything written was lost.
    bool Close();
    // Close() when open, then renames the temporary file into place.
    bool Commit();
    // Removes the temporary file now; the target is untouched.
    void Discard();

    const std::string& Target() const { return m_szTarget; }
    const std::string& TempName() const { return m_szTemp; }
    // errno of the first failure (ENOSPC, EROFS, EACCES...), 0 when none.
    int Error() const { return m_iErrno; }

private:
    void Note(int iErrno);
    void NewTempName();

    std::string m_szTarget;
    std::string m_szTemp;
    unsigned m_uFlags;
    std::FILE* m_pFile = nullptr;
    int m_iErrno = 0;
    bool m_bOpened = false; // written through Open, not by another writer
    bool m_bDone = false;   // committed or discarded
};
