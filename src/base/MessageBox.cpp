// Message boxes: format the text, then hand one request to the sink in force.
#include "MessageBox.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Read and written atomically, so SetMessageSink may run while other threads show boxes. Release
// and acquire make a sink's construction visible to any thread that loads it.
std::atomic<IMessageSink*> g_pSink{nullptr};

// Guards g_szCaption. GetMessageCaption hands out a copy, so a caller never sees a caption half
// changed.
std::mutex g_CaptionMutex;
std::string g_szCaption = "Zarfex 13.00";

// Created on first use and serves whenever no sink is installed.
CStderrSink& DefaultSink() {
    static CStderrSink sink;
    return sink;
}

// The text is cut to 519 characters. A null format or an encoding error gives an empty text.
void FormatText(char (&szBuffer)[MESSAGE_TEXT_BYTES], const char* pszFormat, va_list args) {
    szBuffer[0] = '\0';
    if (pszFormat == nullptr) return;
    if (std::vsnprintf(szBuffer, sizeof szBuffer, pszFormat, args) < 0) szBuffer[0] = '\0';
}

// The answer a box gets when the script has none left, or holds one its buttons
// cannot give.
int DefaultAnswer(EBoxButtons eButtons) {
    // The answer that commits to nothing: No for two buttons, Cancel for three, OK for a plain
    // box.
    switch (eButtons) {
    case EBoxButtons::YesNo:
        return IDNO;
    case EBoxButtons::YesNoCancel:
        return IDCANCEL;
    case EBoxButtons::Ok:
        break;
    }
    return IDOK;
}

// A scripted answer is taken only when one of this box's own buttons could have produced it.
bool AnswerFits(int iAnswer, EBoxButtons eButtons) {
    switch (eButtons) {
    case EBoxButtons::YesNo:
        return iAnswer == IDYES || iAnswer == IDNO;
    case EBoxButtons::YesNoCancel:
        return iAnswer == IDYES || iAnswer == IDNO || iAnswer == IDCANCEL;
    case EBoxButtons::Ok:
        break;
    }
    return iAnswer == IDOK;
}

bool IsKnownIcon(int iIcon) {
    return iIcon == MB_ICONNONE || iIcon == MB_ICONSTOP || iIcon == MB_ICONQUESTION ||
           iIcon == MB_ICONEXCLAMATION || iIcon == MB_ICONINFORMATION;
}

struct CStringResource {
    int iId;
    const char* pszText;
};

const CStringResource g_StringTable[] = {
    {61217, "Zarfex V13"},
    {61220, "Still creating image:\nWait for completion \nor hit ESC or STOP..."},
};

} // namespace

void SetMessageSink(IMessageSink* pSink) {
    g_pSink.store(pSink, std::memory_order_release);
}

IMessageSink& GetMessageSink() {
    IMessageSink* pSink = g_pSink.load(std::memory_order_acquire);
    return pSink != nullptr ? *pSink : DefaultSink();
}

void SetMessageCaption(const char* pszCaption) {
    std::lock_guard<std::mutex> lock(g_CaptionMutex);
    g_szCaption = pszCaption != nullptr ? pszCaption : "Zarfex 13.00";
}

std::string GetMessageCaption() {
    std::lock_guard<std::mutex> lock(g_CaptionMutex);
    return g_szCaption;
}

namespace {

std::mutex g_QueueMutex;
// While this is false, every box is shown on whichever thread raises it.
bool g_bHasUiThread = false;
std::thread::id g_UiThread;
// Queued boxes, in the order they were raised.
std::vector<CBoxRequest> g_vQueued;

// True (with the box queued) when a box comes from a thread other than the
// user interface's, which alone may open windows.
bool QueueIfNotUiThread(const CBoxRequest& box) {
    std::lock_guard<std::mutex> lock(g_QueueMutex);
    // Before SetUiThread, or after SetUiThread(false), nothing is ever queued.
    if (!g_bHasUiThread || std::this_thread::get_id() == g_UiThread) return false;
    g_vQueued.push_back(box);
    return true;
}

} // namespace

void SetUiThread(bool bThisThread) {
    std::lock_guard<std::mutex> lock(g_QueueMutex);
    g_bHasUiThread = bThisThread;
    // The id is stored even for false; g_bHasUiThread alone decides whether it is used.
    g_UiThread = std::this_thread::get_id();
}

int ShowQueuedBoxes() {
    std::vector<CBoxRequest> vBoxes;
    {
        std::lock_guard<std::mutex> lock(g_QueueMutex);
        // The whole queue is taken under the lock and shown outside it. A box raised while these
        // are shown lands in the next batch instead of blocking on g_QueueMutex.
        vBoxes.swap(g_vQueued);
    }
    for (const CBoxRequest& box : vBoxes)
        GetMessageSink().ShowBox(box);
    return static_cast<int>(vBoxes.size());
}

int ShowMessageText(const char* pszText, EBoxButtons eButtons, int iIcon, const char* pszCaption) {
    CBoxRequest box;
    // The caption is fixed when the box is raised, so a queued box keeps the caption that was in
    // force at that moment.
    box.szCaption = pszCaption != nullptr ? std::string(pszCaption) : GetMessageCaption();
    box.szText = pszText != nullptr ? pszText : "";
    box.eButtons = eButtons;
    box.iIcon = iIcon;
    if (QueueIfNotUiThread(box)) {
        // Nobody can answer a question from here: the safe answer.
        if (eButtons == EBoxButtons::Ok) return IDOK;
        // The same answers DefaultAnswer gives, returned without waiting for the user-interface
        // thread.
        return eButtons == EBoxButtons::YesNo ? IDNO : IDCANCEL;
    }
    return GetMessageSink().ShowBox(box);
}

int Message(const char* pszFormat, ...) {
    char szText[MESSAGE_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, pszFormat, args);
    va_end(args);
    return ShowMessageText(szText, EBoxButtons::Ok);
}

int Question(const char* pszFormat, ...) {
    char szText[MESSAGE_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, pszFormat, args);
    va_end(args);
    return ShowMessageText(szText, EBoxButtons::YesNo);
}

int QuestionWithCancel(const char* pszFormat, ...) {
    char szText[MESSAGE_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, pszFormat, args);
    va_end(args);
    return ShowMessageText(szText, EBoxButtons::YesNoCancel);
}

int WalertBox(int iIcon, const char* pszFormat, ...) {
    char szText[MESSAGE_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, pszFormat, args);
    va_end(args);
    // An unknown icon first raises its own exclamation box naming the value. The text is then
    // shown with the exclamation icon.
    if (!IsKnownIcon(iIcon)) {
        char szBad[MESSAGE_TEXT_BYTES];
        std::snprintf(szBad, sizeof szBad, "Bad icon in WalertBox:%d", iIcon);
        ShowMessageText(szBad, EBoxButtons::Ok, MB_ICONEXCLAMATION);
        iIcon = MB_ICONEXCLAMATION;
    }
    return ShowMessageText(szText, EBoxButtons::Ok, iIcon);
}

int SystemErrorBox(const char* pszCaption, const char* pszFormat, ...) {
    int iErr = errno; // the caller's error, before formatting can change it
    char szText[MESSAGE_TEXT_BYTES];
    va_list args;
    va_start(args, pszFormat);
    FormatText(szText, pszFormat, args);
    va_end(args);
    std::string szBox = szText;
    szBox += "\n\n";
    szBox += std::strerror(iErr);
    return ShowMessageText(szBox.c_str(), EBoxButtons::Ok, MB_ICONINFORMATION, pszCaption);
}

const char* LoadStringResource(int iStringId) {
    // Linear search of the table; ids must match exactly.
    for (const CStringResource& res : g_StringTable)
        if (res.iId == iStringId) return res.pszText;
    return nullptr;
}

int StringBox(int iStringId) {
    const char* pszText = LoadStringResource(iStringId);
    // An unknown id shows a box naming it, and the requested box is still shown with an empty
    // text.
    if (pszText == nullptr) {
        char szText[MESSAGE_TEXT_BYTES];
        std::snprintf(szText, sizeof szText, "UEB:Could not load string %d", iStringId);
        ShowMessageText(szText);
        pszText = "";
    }
    return ShowMessageText(pszText, EBoxButtons::Ok, MB_ICONEXCLAMATION);
}

int CStderrSink::ShowBox(const CBoxRequest& box) {
    int iAnswer = DefaultAnswer(box.eButtons);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // OK boxes never consume a scripted answer. A question consumes one even when it does not
        // fit; the default is then used.
        if (box.eButtons != EBoxButtons::Ok && !m_szAnswers.empty()) {
            // Answers are stored one byte each. IDOK, IDCANCEL, IDYES and IDNO (1, 2, 6, 7) come
            // back unchanged through the unsigned char read.
            int iScripted = static_cast<unsigned char>(m_szAnswers.front());
            m_szAnswers.erase(0, 1);
            if (AnswerFits(iScripted, box.eButtons)) iAnswer = iScripted;
        }
    }
    // The answer is settled under the lock, but printing happens after the lock is released.
    std::fprintf(stderr, "%s: %s\n", box.szCaption.c_str(), box.szText.c_str());
    std::fflush(stderr);
    return iAnswer;
}

void CStderrSink::PushAnswer(int iAnswer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the low byte of iAnswer is kept.
    m_szAnswers.push_back(static_cast<char>(iAnswer));
}

int CRecordingSink::ShowBox(const CBoxRequest& box) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Every box is recorded, OK boxes included, before the answer is chosen.
    m_Boxes.push_back(box);
    int iAnswer = DefaultAnswer(box.eButtons);
    if (box.eButtons != EBoxButtons::Ok && !m_Answers.empty()) {
        int iScripted = m_Answers.front();
        m_Answers.erase(m_Answers.begin());
        if (AnswerFits(iScripted, box.eButtons)) iAnswer = iScripted;
    }
    return iAnswer;
}

void CRecordingSink::PushAnswer(int iAnswer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers.push_back(iAnswer);
}

std::vector<CBoxRequest> CRecordingSink::TakeBoxes() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<CBoxRequest> boxes;
    // Swapping hands over the recorded boxes and leaves the sink empty, so a box is returned by
    // only one TakeBoxes call.
    boxes.swap(m_Boxes);
    return boxes;
}

size_t CRecordingSink::Count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Boxes.size();
}
