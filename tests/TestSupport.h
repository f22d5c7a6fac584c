// Small helpers shared by the unit tests: a temporary folder, a recording message
// sink and an environment variable, each undone when it goes out of scope.
#pragma once

#include "base/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

// The whole file's bytes, or an empty text when it cannot be read.
inline std::string ReadWholeFile(const std::string& szPath) {
    std::ifstream in(szPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a shell command printed, stdout and stderr together, and its exit status.
struct CRun {
    int iExit = -1;
    std::string szOut;
};

inline CRun RunShell(const std::string& szCmd) {
    CRun r;
    std::FILE* p = ::popen((szCmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.szOut.append(buf, n);
    const int iStatus = ::pclose(p);
    r.iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return r;
}

// A fresh folder under /tmp, removed with everything in it at the end.
class CTempDir {
public:
    CTempDir() {
        char szTemplate[] = "/tmp/zarftest.XXXXXX";
        if (::mkdtemp(szTemplate) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_szPath = szTemplate;
    }
    ~CTempDir() {
        std::error_code ec;
        // Tests may leave folders read-only; make them writable so removal succeeds.
        for (auto it = std::filesystem::recursive_directory_iterator(m_szPath, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::permissions(m_szPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_szPath, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_szPath; }
    // Path() + "/" + szName.
    std::string File(const std::string& szName) const { return m_szPath + "/" + szName; }

private:
    std::string m_szPath;
};

// Installs a recording sink for the scope and puts back the sink that was in force.
class CScopedSink {
public:
    CScopedSink() : m_pPrevious(&GetMessageSink()) { SetMessageSink(&m_Sink); }
    ~CScopedSink() { SetMessageSink(m_pPrevious); }
    CScopedSink(const CScopedSink&) = delete;
    CScopedSink& operator=(const CScopedSink&) = delete;

    CRecordingSink& Sink() { return m_Sink; }
    std::vector<CBoxRequest> TakeBoxes() { return m_Sink.TakeBoxes(); }
    // The texts of the boxes shown so far, which are then forgotten.
    std::vector<std::string> TakeTexts() {
        std::vector<std::string> texts;
        for (const CBoxRequest& box : m_Sink.TakeBoxes())
            texts.push_back(box.szText);
        return texts;
    }

private:
    CRecordingSink m_Sink;
    IMessageSink* m_pPrevious;
};

// Sets (or, with nullptr, unsets) an environment variable for the scope.
class CScopedEnv {
public:
    CScopedEnv(const char* pszName, const char* pszValue) : m_szName(pszName) {
        if (const char* pszOld = std::getenv(pszName)) m_szOld = pszOld;
        if (pszValue != nullptr)
            ::setenv(pszName, pszValue, 1);
        else
            ::unsetenv(pszName);
    }
    CScopedEnv(const char* pszName, const std::string& szValue)
        : CScopedEnv(pszName, szValue.c_str()) {}
    ~CScopedEnv() {
        if (m_szOld)
            ::setenv(m_szName.c_str(), m_szOld->c_str(), 1);
        else
            ::unsetenv(m_szName.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_szName;
    std::optional<std::string> m_szOld;
};
