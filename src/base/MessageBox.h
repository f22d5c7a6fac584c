// Message boxes of the whole system. Every box goes through one message sink:
// Qt boxes in the GUI, stderr in the command-line tool, a recording sink in
// tests. Texts are formatted printf-style into a 520-byte buffer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
enum {
    MB_ICONNONE = 0,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64
};

enum class EBoxButtons { Ok, YesNo, YesNoCancel };

struct CBoxRequest {
    std::string szCaption;
    std::string szText;
    EBoxButtons eButtons = EBoxButtons::Ok;
    int iIcon = MB_ICONNONE;
};

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Shows the box (or records or prints it) and returns IDOK, IDYES, IDNO or IDCANCEL.
    virtual int ShowBox(const CBoxRequest& box) = 0;
};

// The sink in force; nullptr restores the default sink (stderr, answering IDOK/IDNO).
// The sink must outlive its use; setting it is safe while other threads show boxes.
void SetMessageSink(IMessageSink* pSink);
IMessageSink& GetMessageSink();

// Caption of every box of this program ("Zarfex 13.00" unless a program sets its own).
// A null caption restores the default.
void SetMessageCaption(const char* pszCaption);
std::string GetMessageCaption();

constexpr int MESSAGE_TEXT_BYTES = 520;

// Only the user-interface thread may open windows. Once a program names that
// thread (called on it), a box raised on any other thread is queued, answered
// as its safest button (OK, No or Cancel), and shown by the next
// ShowQueuedBoxes on the user-interface thread. false forgets the thread.
void SetUiThread(bool bThisThread = true);
// Shows the queued boxes in order; returns how many.
int ShowQueuedBoxes();

// The text is shown as it is, never used as a format.
int ShowMessageText(const char* pszText, EBoxButtons eButtons = EBoxButtons::Ok,
                    int iIcon = MB_ICONNONE, const char* pszCaption = nullptr);

int Message(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
int Question(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
int QuestionWithCancel(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
int WalertBox(int iIcon, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// The text, a blank line and the system's text for the last error (errno here).
// A null caption means the program's caption.
int SystemErrorBox(const char* pszCaption, const char* pszFormat, ...)
    __attribute__((format(printf, 2, 3)));
// A string resource by number; the few the program uses are kept in a table.
// LoadStringResource answers nullptr for a number not in the table.
int StringBox(int iStringId);
const char* LoadStringResource(int iStringId);

// Sink for the command-line tool: prints "caption: text" to stderr and answers
// questions from a queue of scripted answers (default: No, or Cancel for three
// buttons). OK boxes answer IDOK and leave the queue alone.
class CStderrSink : public IMessageSink {
public:
    int ShowBox(const CBoxRequest& box) override;
    void PushAnswer(int iAnswer);

private:
    std::mutex m_Mutex;
    std::string m_szAnswers; // scripted answers, oldest first, one byte each
};

// Sink for tests: keeps every box and answers from a script. Only question boxes
// take a scripted answer (an answer their buttons cannot give becomes the default);
// OK boxes answer IDOK. Safe to use from several threads.
class CRecordingSink : public IMessageSink {
public:
    int ShowBox(const CBoxRequest& box) override;
    void PushAnswer(int iAnswer);
    std::vector<CBoxRequest> TakeBoxes();
    size_t Count() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<CBoxRequest> m_Boxes;
    std::vector<int> m_Answers;
};
