// The program log: one logger per program, one call to log a message at a
// level. Level 0 shows a box at once, level 1 keeps the text as a pending error
// shown after the next generation, level 2 (and any other) is a trace that
// only goes to the log file. Safe to call from two threads at once.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>

enum { LOG_ERROR = 0, LOG_PENDING = 1, LOG_TRACE = 2 };

constexpr int LOG_TEXT_BYTES = 752; // a formatted text holds at most 751 characters
constexpr int LOG_PENDING_BYTES = 766;
constexpr int LOG_PATH_BYTES = 256;

class CLogger {
public:
    void Log(int iLevel, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
    void LogV(int iLevel, const char* pszFormat, va_list args);
    // Logs "%s %s \n    Errnum=%d, Error=%s\n" with the system's last error.
    void LogSysError(int iLevel, const char* pszName, const char* pszFormat, ...)
        __attribute__((format(printf, 4, 5)));
    bool SetToFile(const char* pszPath, bool bNewFile);
    void ShowDeferredError();
    void Reset();

    bool HasPending() const;
    std::string PendingText() const;
    std::string FilePath() const;

private:
    // Appends the time-stamped line (after "\nERROR:\n" for levels 0 and 1) when a
    // file is set; called with the mutex held. A failed open leaves its box text in
    // m_szFailBox for the caller to show once the mutex is released.
    void WriteLine(int iLevel, const char* pszText);

    mutable std::recursive_mutex m_Mutex;
    std::string m_szFailBox;
    std::string m_szPath;
    std::string m_szPending;
    bool m_bPending = false;
    bool m_bFileFailed = false;
};

CLogger& TheLogger();

// While one lives, level-1 messages raised on its thread are kept here instead
// of becoming the program's pending error (they still go to the log file as
// traces). A dialog preview keeps its failures to itself this way, so they are
// never shown after some later, unrelated generation.
class CPendingCapture {
public:
    CPendingCapture();
    ~CPendingCapture();
    CPendingCapture(const CPendingCapture&) = delete;
    CPendingCapture& operator=(const CPendingCapture&) = delete;
    // The last message captured; empty when none.
    const std::string& Text() const { return m_szText; }

private:
    friend class CLogger;
    std::string m_szText;
    CPendingCapture* m_pPrevious = nullptr;
};

// Shorthand for TheLogger().Log(...).
void ZLog(int iLevel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

// Moves an existing "ZrfLog.Txt" in the folder to "ZrfLogOld.Txt" and starts a
// new log there, tracing the version string and the path.
void StartProgramLog(const std::string& szTempFolder, const char* pszVersion);
