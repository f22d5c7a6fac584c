/*
 * Finds a path's extension, and writes files through a private temporary beside the target. Open
 * creates the temporary with mkstemp and gives it the target's mode, callers write through Get,
 * and Commit flushes, syncs, closes and renames it over the target. A failure, or destruction
 * without Commit, removes the temporary file.
 */
#include "FileUtil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* FileExtension(const char* pszPath) {
    if (!pszPath) return nullptr;
    const char* pszName = std::strrchr(pszPath, '/');
    // Searching from the last slash keeps dots in folder names out: "/a.b/c" has no extension.
    pszName = pszName ? pszName + 1 : pszPath;
    const char* pszDot = std::strrchr(pszName, '.');
    // For "x.tar.gz" this gives "gz"; for "name." it gives an empty string, not nullptr.
    return pszDot ? pszDot + 1 : nullptr;
}

CAtomicFile::CAtomicFile(std::string szTarget) : m_szTarget(std::move(szTarget)) {}

CAtomicFile::~CAtomicFile() {
    if (m_pFile) {
        std::fclose(m_pFile);
        ::unlink(m_szTemp.c_str());
    }
}

bool CAtomicFile::Open() {
    m_szTemp = m_szTarget + ".XXXXXX";
    const int fd = ::mkstemp(m_szTemp.data());
    if (fd < 0) {
        m_iErrno = errno;
        return false;
    }
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t uMask = ::umask(0);
    ::umask(uMask);
    struct stat st;
    ::fchmod(fd, ::stat(m_szTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~uMask));
    m_pFile = ::fdopen(fd, "wb");
    if (!m_pFile) {
        m_iErrno = errno;
        ::close(fd);
        ::unlink(m_szTemp.c_str());
        return false;
    }
    return true;
}

bool CAtomicFile::Commit() {
    if (!m_pFile) return false;
    bool bOk = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
    if (bOk && ::fsync(::fileno(m_pFile)) != 0) bOk = false;
    if (!bOk && !m_iErrno) m_iErrno = errno ? errno : EIO;
    if (std::fclose(m_pFile) != 0 && bOk) {
        bOk = false;
        m_iErrno = errno;
    }
    // Nulled whatever happened, so the destructor neither closes the stream twice nor unlinks a
    // file that was renamed.
    m_pFile = nullptr;
    if (bOk && std::rename(m_szTemp.c_str(), m_szTarget.c_str()) != 0) {
        bOk = false;
        m_iErrno = errno;
    }
    if (!bOk) ::unlink(m_szTemp.c_str());
    return bOk;
}
