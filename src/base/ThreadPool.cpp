/*
 * Splits a render pass into row bands and runs them on the calling thread and on a lazily built,
 * process-wide set of worker threads. ForEachRowBand fills a stack CJob and hands it to
 * CPool::Run, which queues it and wakes the workers. The caller and each helper then claim bands
 * through the job's atomic counter until none are left. Run returns only after every band has
 * finished and no helper still refers to the job, and the first exception thrown by a band is then
 * thrown again. A pass started from inside a band is not queued and runs inline.
 */
#include "ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Caps both the requested count and the count taken from hardware_concurrency.
constexpr int MAX_THREADS = 64;
// More bands than threads, so a thread slowed by other work on the machine
// leaves its share to the others.
constexpr int BANDS_PER_THREAD = 4;

// 0 means one thread per core; RenderThreads reads it only when a pass starts.
std::atomic<int> g_nRequested{0};
// Set while this thread runs a band, so a nested ForEachRowBand calls fn directly instead of
// queueing a job.
thread_local bool t_bInBand = false;

// Lives on ForEachRowBand's stack; pFn points at the caller's function, so the job must not
// outlive that call.
struct CJob {
    const std::function<void(int, int)>* pFn = nullptr;
    int nRows = 0;
    int nBands = 0;
    int nMaxHelpers = 0;
    // Band claim counter: each fetch_add hands out one index, and values at or past nBands mean no
    // band is left.
    std::atomic<int> iNext{0};
    // Guarded by the pool's mutex.
    int nDone = 0;
    // Workers currently inside the job; a worker takes the job only while this is below
    // nMaxHelpers.
    int nHelpers = 0;
    // Keeps only the first exception; later ones are dropped.
    std::exception_ptr pError;
};

class CPool {
public:
    static CPool& Get() {
        static CPool pool;
        return pool;
    }

    ~CPool() {
        {
            std::lock_guard lock(m_Mutex);
            m_bStop = true;
        }
        m_cvWork.notify_all();
        for (std::thread& t : m_vWorkers)
            t.join();
    }

    void Run(CJob& job) {
        {
            std::lock_guard lock(m_Mutex);
            // Threads are made on first need and kept for the next passes.
            while (int(m_vWorkers.size()) < job.nMaxHelpers)
                m_vWorkers.emplace_back([this] { WorkerLoop(); });
            m_Queue.push_back(&job);
        }
        m_cvWork.notify_all();
        while (RunOneBand(job)) {}
        std::unique_lock lock(m_Mutex);
        // Taken off the queue first so no idle worker picks up a job whose bands are all claimed.
        Unqueue(job);
        // No helper may still hold the job when it leaves this frame.
        m_cvDone.wait(lock, [&] { return job.nDone == job.nBands && job.nHelpers == 0; });
    }

private:
    // Runs the next band of the job; false when none is left.
    bool RunOneBand(CJob& job) {
        const int b = job.iNext.fetch_add(1, std::memory_order_relaxed);
        if (b >= job.nBands) return false;
        // Example: 10 rows in 4 bands give [0,2), [2,5), [5,7) and [7,10); the long long product
        // cannot overflow int.
        const int iBegin = int(static_cast<long long>(job.nRows) * b / job.nBands);
        const int iEnd = int(static_cast<long long>(job.nRows) * (b + 1) / job.nBands);
        std::exception_ptr pError;
        // Saved and restored because a band can run inside another band on the same thread.
        const bool bWasInBand = t_bInBand;
        t_bInBand = true;
        try {
            (*job.pFn)(iBegin, iEnd);
        } catch (...) {
            pError = std::current_exception();
        }
        t_bInBand = bWasInBand;
        std::lock_guard lock(m_Mutex);
        if (pError && !job.pError) job.pError = pError;
        // Failed bands count as done too, so the wait in Run still ends.
        if (++job.nDone == job.nBands) m_cvDone.notify_all();
        return true;
    }

    void Unqueue(CJob& job) {
        const auto it = std::find(m_Queue.begin(), m_Queue.end(), &job);
        if (it != m_Queue.end()) m_Queue.erase(it);
    }

    void WorkerLoop() {
        std::unique_lock lock(m_Mutex);
        for (;;) {
            CJob* pJob = nullptr;
            m_cvWork.wait(lock, [&] {
                if (m_bStop) return true;
                for (CJob* p : m_Queue)
                    if (p->nHelpers < p->nMaxHelpers) return pJob = p, true;
                return false;
            });
            if (m_bStop) return;
            ++pJob->nHelpers;
            lock.unlock();
            while (RunOneBand(*pJob)) {}
            lock.lock();
            Unqueue(*pJob);
            // The last helper to leave wakes Run, which waits for nHelpers to reach 0.
            if (--pJob->nHelpers == 0) m_cvDone.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvDone;
    std::deque<CJob*> m_Queue;
    std::vector<std::thread> m_vWorkers;
    bool m_bStop = false;
};

} // namespace

void SetRenderThreads(int nThreads) {
    g_nRequested.store(std::clamp(nThreads, 0, MAX_THREADS), std::memory_order_relaxed);
}

int RequestedRenderThreads() {
    return g_nRequested.load(std::memory_order_relaxed);
}

int RenderThreads() {
    const int n = RequestedRenderThreads();
    if (n > 0) return n;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, MAX_THREADS);
}

void ForEachRowBand(int nRows, const std::function<void(int, int)>& fn, int nMinRows) {
    if (nRows <= 0) return;
    const int nThreads = t_bInBand ? 1 : RenderThreads();
    // Example: 100 rows, nMinRows 16 and 8 threads give nFit 6, so 6 bands and 5 helpers.
    const int nFit = std::max(1, nRows / std::max(1, nMinRows));
    const int nBands = std::min(nFit, nThreads * BANDS_PER_THREAD);
    if (nThreads <= 1 || nBands <= 1) {
        fn(0, nRows);
        return;
    }
    CJob job;
    job.pFn = &fn;
    job.nRows = nRows;
    job.nBands = nBands;
    job.nMaxHelpers = std::min(nThreads, nBands) - 1;
    CPool::Get().Run(job);
    if (job.pError) std::rethrow_exception(job.pError);
}
