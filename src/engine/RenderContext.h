// The state one render shares with whoever watches it: percent done, the
// status text (40 characters), the abort request and the done flag. One per
// render, so a preview and a generation can run at once. The worker writes
// percent and status and sets done last; the watcher polls them and may set
// abort.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

constexpr int STATUS_TEXT_CHARS = 40;

class CRenderContext {
public:
    void SetPercent(int iPercent) { m_iPercent.store(iPercent, std::memory_order_relaxed); }
    int Percent() const { return m_iPercent.load(std::memory_order_relaxed); }
    void SetStatus(const char* pszText);
    std::string Status() const;
    void RequestAbort() { m_bAbort.store(true, std::memory_order_release); }
    bool AbortRequested() const { return m_bAbort.load(std::memory_order_acquire); }
    void ClearAbort() { m_bAbort.store(false, std::memory_order_release); }
    void SetDone() { m_bDone.store(true, std::memory_order_release); }
    void ClearDone() { m_bDone.store(false, std::memory_order_release); }
    bool Done() const { return m_bDone.load(std::memory_order_acquire); }
    // Back to the start state for the next render.
    void Reset();

private:
    std::atomic<int> m_iPercent{0};
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_bDone{false};
    mutable std::mutex m_Mutex;
    std::string m_szStatus;
};
