// Small file helpers of the imaging layer: extensions and writes that either
// complete or leave the old file alone.
#pragma once

#include <cstdio>
#include <string>

// The text after the last "." of the last path component, or nullptr when that
// component has no ".". Folders such as ~/.local do not count.
const char* FileExtension(const char* pszPath);

// Writes go to a temporary file beside the target; Commit flushes it to disk
// and renames it over the target. Without Commit the temporary file is removed
// and the target stays as it was.
class CAtomicFile {
public:
    explicit CAtomicFile(std::string szTarget);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open();
    std::FILE* Get() const { return m_pFile; }
    bool Commit();
    // errno of the first failure (ENOSPC, EROFS, EACCES...), 0 when none.
    int Error() const { return m_iErrno; }

private:
    std::string m_szTarget;
    std::string m_szTemp;
    std::FILE* m_pFile = nullptr;
    int m_iErrno = 0;
};
