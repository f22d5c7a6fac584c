// The generation thread: producing one image (the effect at the anti-alias scale,
// then the mix back to the original's size) runs on one worker thread while the
// user-interface thread keeps handling events. The UI thread never waits for the
// worker: it polls (a UI timer in the program, a loop in the command-line tool
// and tests) and runs the end processing when it sees the done flag, which the
// worker sets as its very last act. Percent, status text, abort and done live in
// the generation's render context.
//
// Who owns what while a generation runs:
//  - the specification belongs to the client; the worker reads it and the
//    client leaves it alone until the end has been processed;
//  - the working surface (anti-alias level x the original) is borrowed from the
//    surface pool and goes back there when the worker ends (not in plug-in mode);
//  - the result surface (the original's size) is the generation's own, never the
//    view's: the view keeps painting its old picture while the worker writes, and
//    Poll hands the new picture over when the generation has finished.
//
// Everything here is called on the UI thread, except the worker's own body.
#pragma once

#include "base/WinTypes.h"
#include "engine/RenderContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CDADC;
class CFilSpec;
struct CVectorSettings;

// The side of a generation that lives on the UI thread: the document.
class IGenerationClient {
public:
    virtual ~IGenerationClient() = default;
    // The finished picture, at the original's size; the client owns it from now
    // on (typically it becomes the view's drawing surface). Called by Poll right
    // before DoGenerationEndedAction, and only when the mix ran to its end and
    // the generation was not aborted; otherwise the view keeps its picture (an
    // end neither aborted nor preceded by a result is a failed effect, whose
    // error is pending in the log).
    virtual void TakeResult(std::unique_ptr<CDADC> pResult) = 0;
    // The end processing. By the time it runs the thread is gone (IsRunning() is
    // false), so it may begin the next generation itself.
    virtual void DoGenerationEndedAction(bool bAborted) = 0;
};

class CGenerationThread {
public:
    CGenerationThread();
    // Stops a generation still running (abort, then waits for it) without any
    // end processing.
    ~CGenerationThread();
    CGenerationThread(const CGenerationThread&) = delete;
    CGenerationThread& operator=(const CGenerationThread&) = delete;

    // The start of a generation: borrows the working surface of iAALevel x the
    // original's size from the pool, points the specification at the result
    // surface, the working surface, the original and the vector writer (none when
    // pVector is null), and begins. The document's own checks (current index,
    // cache, multiple-image runs, memory) come before this call. False with a
    // message when nothing was started; nothing stays borrowed then.
    bool StartGeneration(IGenerationClient& client, CFilSpec& spec, CDADC* pdcOrg, int iAALevel,
                         const CVectorSettings* pVector);

    // Begins the worker on a specification whose surfaces are set. Whatever result
    // surface the specification names only gives the size: the worker mixes into
    // the generation's own surface of that size (the original's size when none is
    // named). The working surface is given back to the pool when the worker ends,
    // and at once when the thread cannot start. Percent := 0; the abort flag is
    // left as it is, so a stop requested between two images of a run stops the
    // next one at its first check.
    bool Begin(IGenerationClient& client, CFilSpec& spec);

    // Called often on the UI thread; returns at once. While the worker runs it
    // does nothing (read CurrentPercent and StatusText). Once the done flag is set
    // it joins the thread, hands the result over, calls DoGenerationEndedAction,
    // clears the abort flag and sets the percent to 101, and returns true. A call
    // made from inside DoGenerationEndedAction (a nested event loop) returns false
    // at once.
    bool Poll();

    // The stop command: asks the worker to stop when a thread runs or a
    // multiple-image run is under way, else clears the abort flag.
    void RequestStop(bool bMultipleRunUnderway = false);

    // Raises the abort flag; safe from any thread (the plug-in dialog's cancel,
    // a test on the worker).
    void RequestAbort() { m_Context.RequestAbort(); }

    // A thread exists from a successful Begin until Poll has processed its end.
    bool IsRunning() const { return m_Thread.joinable(); }
    // 0..100 while running, 101 once the end has been processed (no progress bar).
    int CurrentPercent() const { return m_Context.Percent(); }
    std::string StatusText() const { return m_Context.Status(); }
    bool AbortRequested() const { return m_Context.AbortRequested(); }
    // The client whose generation runs, nullptr when none does.
    IGenerationClient* Client() const { return m_pClient; }

    // For tests: run on the worker right after "Mixing..." is shown, before the mix.
    void SetBeforeMixHookForTest(std::function<void()> fn) { m_fnBeforeMix = std::move(fn); }

private:
    void ThreadBody(CFilSpec* pSpec);
    // The generation's own result surface at that size, kept between runs until
    // it is handed over; nullptr when it cannot be made.
    CDADC* ResultSurface(SIZE sz);

    CRenderContext m_Context;
    std::thread m_Thread;
    IGenerationClient* m_pClient = nullptr;
    CFilSpec* m_pSpec = nullptr;
    std::unique_ptr<CDADC> m_pResult;
    bool m_bMixed = false;       // written by the worker, read after the join
    bool m_bInEndAction = false; // Poll's guard against re-entry
    std::function<void()> m_fnBeforeMix;
};

// The one generation of the program: at most one worker thread in the process.
CGenerationThread& TheGenerationThread();

// Available physical memory in bytes ("MemAvailable" of the meminfo file), or -1
// when it cannot be read.
std::int64_t AvailablePhysicalMemory(const char* pszMeminfo = "/proc/meminfo");
// At least 250,000 bytes available, after giving freed heap memory back to the
// system if needed; otherwise the low-memory message and false. An unreadable
// meminfo file counts as enough.
bool EnoughMemory(const char* pszMeminfo = "/proc/meminfo");
