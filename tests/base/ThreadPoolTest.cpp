#include "base/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Restores every-core after a test that sets a count.
struct CThreadsGuard {
    ~CThreadsGuard() { SetRenderThreads(0); }
};

} // namespace

// Each row is visited exactly once, by bands that never overlap, for any
// number of threads and rows (fewer rows than a band included).
TEST(ThreadPool, BandsCoverEveryRowOnce) {
    CThreadsGuard guard;
    for (int nThreads : {1, 2, 5})
        for (int nRows : {0, 1, 15, 16, 17, 100, 1001}) {
            SetRenderThreads(nThreads);
            std::vector<std::atomic<int>> vSeen(std::size_t(std::max(nRows, 1)));
            ForEachRowBand(nRows, [&](int y0, int y1) {
                ASSERT_LE(0, y0);
                ASSERT_LT(y0, y1);
                ASSERT_LE(y1, nRows);
                for (int y = y0; y < y1; ++y)
                    ++vSeen[std::size_t(y)];
            });
            for (int y = 0; y < nRows; ++y)
                ASSERT_EQ(vSeen[std::size_t(y)].load(), 1)
                    << "row " << y << " of " << nRows << ", " << nThreads << " threads";
        }
}

TEST(ThreadPool, SeveralThreadsShareTheBands) {
    CThreadsGuard guard;
    SetRenderThreads(4);
    EXPECT_EQ(RenderThreads(), 4);
    std::mutex mutex;
    std::vector<std::thread::id> vIds;
    ForEachRowBand(
        64,
        [&](int, int) {
            // Long enough that the helpers wake before the caller takes every band.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            if (std::find(vIds.begin(), vIds.end(), std::this_thread::get_id()) == vIds.end())
                vIds.push_back(std::this_thread::get_id());
        },
        1);
    EXPECT_GT(vIds.size(), 1u);
    SetRenderThreads(0);
    EXPECT_GE(RenderThreads(), 1);
    EXPECT_EQ(RequestedRenderThreads(), 0);
}

// A pass started inside a band runs there whole; passes from two threads at
// once both finish (a preview and a generation share the pool).
TEST(ThreadPool, NestedAndConcurrentPassesFinish) {
    CThreadsGuard guard;
    SetRenderThreads(3);
    std::atomic<long> nSum{0};
    auto Pass = [&] {
        ForEachRowBand(300, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ForEachRowBand(40, [&](int x0, int x1) { nSum += x1 - x0; });
        });
    };
    std::thread other(Pass);
    Pass();
    other.join();
    EXPECT_EQ(nSum.load(), 2L * 300 * 40);
}

// Out of memory in one band reaches the caller once the others are done.
TEST(ThreadPool, AnExceptionInABandReachesTheCaller) {
    CThreadsGuard guard;
    SetRenderThreads(2);
    std::atomic<int> nRows{0};
    EXPECT_THROW(ForEachRowBand(200,
                                [&](int y0, int y1) {
                                    nRows += y1 - y0;
                                    if (y0 == 0) throw std::bad_alloc();
                                }),
                 std::bad_alloc);
    EXPECT_EQ(nRows.load(), 200);
}
