// The program log. Every call opens, appends to and closes the file, so the log is
// complete up to the last message even when the process dies. Boxes are shown after
// the mutex is released: a sink that logs on its own cannot dead-lock the logger.
#include "Log.h"

#include "FileUtil.h"
#include "MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// A null format or a formatting error leaves an empty text, and longer results are cut to uBytes -
// 1 characters, so a LOG_TEXT_BYTES buffer keeps at most 751.
void FormatText(char* pszBuffer, size_t uBytes, const char* pszFormat, va_list args) {
    pszBuffer[0] = '\0';
    if (pszFormat == nullptr) return;
    if (std::vsnprintf(pszBuffer, uBytes, pszFormat, args) < 0) pszBuffer[0] = '\0';
}

std::string LocalTimeText(const char* pszFormat) {
    std::time_t t = std::time(nullptr);
    std::tm tmLocal{};
    // localtime_r fills the caller's struct, so two threads stamping lines at once never share one
    // static result.
    localtime_r(&t, &tmLocal);
    char szBuffer[64];
    // strftime answers 0 when the text does not fit in 64 bytes; the stamp is then empty instead
    // of holding whatever the buffer held.
    if (std::strftime(szBuffer, sizeof szBuffer, pszFormat, &tmLocal) == 0) return std::string();
    return szBuffer;
}

// The innermost live capture of this thread. Each capture links to the one it hid, so the captures
// of one thread form a stack.
thread_local CPendingCapture* t_pCapture = nullptr;

} // namespace

// Pushes onto this thread's stack. Captures must end in the reverse order of their creation, on
// the thread that made them, or t_pCapture would be left naming a destroyed one.
CPendingCapture::CPendingCapture() : m_pPrevious(t_pCapture) {
    t_pCapture = this;
}

CPendingCapture::~CPendingCapture() {
    t_pCapture = m_pPrevious;
}

void CLogger::Log(int iLevel, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    LogV(iLevel, pszFormat, args);
    va_end(args);
}

void CLogger::LogV(int iLevel, const char* pszFormat, va_list args) {
    char szText[LOG_TEXT_BYTES];
    FormatText(szText, sizeof szText, pszFormat, args);

    // Only the innermost capture gets the text, replacing any earlier one there. The message is
    // then written as a plain trace, so it gets no "ERROR:" header and sets no pending error.
    if (iLevel == LOG_PENDING && t_pCapture) {
        t_pCapture->m_szText = szText;
        iLevel = LOG_TRACE;
    }
    // Box texts are gathered under the lock and shown only after it is released.
    std::string szFailBox;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (iLevel == LOG_PENDING) {
            m_szPending.assign(szText,
                               std::min<size_t>(std::strlen(szText), LOG_PENDING_BYTES - 1));
            m_bPending = true;
        }
        WriteLine(iLevel, szText);
        // Swapping empties m_szFailBox, so a failed open yields one box, and m_bFileFailed stops
        // further opens until Reset.
        szFailBox.swap(m_szFailBox);
    }
    if (!szFailBox.empty()) ShowMessageText(szFailBox.c_str());
    // Level 0 reaches the box only after it has been written to the file. Levels other than 0 and
    // 1 get no special handling and act as traces.
    if (iLevel == LOG_ERROR) ShowMessageText(szText);
}

void CLogger::WriteLine(int iLevel, const char* pszText) {
    // Without a path (before SetToFile, or after Reset) boxes and pending errors still happen, but
    // nothing is written.
    if (m_szPath.empty() || m_bFileFailed) return;
    std::FILE* pFile = std::fopen(m_szPath.c_str(), "a");
    if (pFile == nullptr) {
        int iErr = errno;
        char szBox[LOG_TEXT_BYTES];
        std::snprintf(szBox, sizeof szBox, "Could not open log file:%s\nFile error : %s\n",
                      m_szPath.c_str(), std::strerror(iErr));
        m_szFailBox = szBox;
        m_bFileFailed = true;
        return;
    }
    if (iLevel == LOG_ERROR || iLevel == LOG_PENDING) std::fputs("\nERROR:\n", pFile);
    std::string szDate = LocalTimeText("%d/%m/%y");
    std::string szTime = LocalTimeText("%H:%M:%S");
    std::fprintf(pFile, "[%s %s]:", szDate.c_str(), szTime.c_str());
    std::fputs(pszText, pFile);
    size_t uLength = std::strlen(pszText);
    // Gives one line per message: a text already ending in a line feed gets none added, and an
    // empty text still yields a stamped line.
    if (uLength == 0 || pszText[uLength - 1] != '\n') std::fputc('\n', pFile);
    std::fclose(pFile);
}

void CLogger::LogSysError(int iLevel, const char* pszName, const char* pszFormat, ...) {
    int iErr = errno; // before anything below can change it
    char szText[LOG_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, sizeof szText, pszFormat, args);
    va_end(args);
    // Going through Log applies the usual box, pending and capture handling to the combined text.
    Log(iLevel, "%s %s \n    Errnum=%d, Error=%s\n", pszName ? pszName : "", szText, iErr,
        std::strerror(iErr));
}

bool CLogger::SetToFile(const char* pszPath, bool bNewFile) {
    if (pszPath == nullptr || pszPath[0] == '\0') {
        Message("CLogger::SetToFile, no file specified");
        return false;
    }
    std::string szBox;
    bool bOpened = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // A second SetToFile without a Reset in between is refused with a box, and the path in
        // force stays.
        if (!m_szPath.empty()) {
            szBox = "CLogger::SetToFile, but <" + m_szPath + "> is being used";
        } else {
            m_szPath = pszPath;
            std::FILE* pFile = std::fopen(pszPath, bNewFile ? "w" : "a");
            if (pFile == nullptr) {
                szBox = std::string("Non riesco ad aprire il file\n<") + pszPath + ">";
            } else {
                std::string szWhen = LocalTimeText("Date: %d-%m-%Y %H:%M");
                std::fprintf(pFile, "CLogger::SetToFile (%s) on %s.\n", pszPath, szWhen.c_str());
                std::fclose(pFile);
                bOpened = true;
            }
        }
    }
    if (!szBox.empty()) ShowMessageText(szBox.c_str());
    return bOpened;
}

// Takes and clears the pending error under the lock, then shows it after the lock is released.
// With nothing pending, no box appears.
void CLogger::ShowDeferredError() {
    std::string szText;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_bPending) return;
        szText = m_szPending;
        m_bPending = false;
    }
    Message("There was an error:\n%s", szText.c_str());
}

void CLogger::Reset() {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_szPath.clear();
    m_szPending.clear();
    m_szFailBox.clear();
    m_bPending = false;
    // Clearing the path and m_bFileFailed lets a later SetToFile start afresh.
    m_bFileFailed = false;
}

bool CLogger::HasPending() const {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_bPending;
}

std::string CLogger::PendingText() const {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_szPending;
}

std::string CLogger::FilePath() const {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_szPath;
}

CLogger& TheLogger() {
    // A function-local static is initialised once, even when threads race to the first call.
    static CLogger logger;
    return logger;
}

void ZLog(int iLevel, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    TheLogger().LogV(iLevel, pszFormat, args);
    va_end(args);
}

void StartProgramLog(const std::string& szTempFolder, const char* pszVersion) {
    std::string szLogPath = szTempFolder + "/ZrfLog.Txt";
    // Keeps one previous log: an older ZrfLogOld.Txt is deleted, then the current log is renamed
    // over it. Each failure shows a box, but the new log is still started.
    if (PathExists(szLogPath)) {
        std::string szOldPath = szTempFolder + "/ZrfLogOld.Txt";
        if (HasExtension(szOldPath, "TXT") && PathExists(szOldPath)) {
            if (::unlink(szOldPath.c_str()) != 0)
                SystemErrorBox(nullptr, "Logging, could not remove <%s>", szOldPath.c_str());
        }
        if (std::rename(szLogPath.c_str(), szOldPath.c_str()) != 0)
            SystemErrorBox(nullptr, "Could not rename\n(%s,%s)", szLogPath.c_str(),
                           szOldPath.c_str());
        if (PathExists(szLogPath)) Message("File still exists:\n%s", szLogPath.c_str());
    }
    // true truncates, so the new log starts empty even when the rename failed.
    TheLogger().SetToFile(szLogPath.c_str(), true);
    ZLog(LOG_TRACE, "Starting %s\n", pszVersion ? pszVersion : "");
    ZLog(LOG_TRACE, "Logfile=%s\n", szLogPath.c_str());
}
