// The surface pool: reuse by size, eviction of the oldest free surface,
// exhaustion, textures by file name.
#include "TestSupport.h"
#include "base/Log.h"
#include "imaging/DadcPool.h"

#include <gtest/gtest.h>

namespace {
// A settable clock for the pool. The eviction test gives each acquisition its own time, 1000 plus
// the slot index.
std::time_t g_tNow = 1000;
std::time_t TestClock() {
    return g_tNow;
}
} // namespace

TEST(Pool, ReusesFreeSurfacesOfTheSameSizeClearedToBlack) {
    CDadcPool pool;
    CDADC* a = pool.AcquireBySize({20, 10});
    CDADC* b = pool.AcquireBySize({20, 10});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    a->GetDC()->FillSolidRect(0, 0, 20, 10, RGB(9, 9, 9));
    // A released surface of the same size is handed back on the next request, with its old
    // contents cleared to black.
    pool.Release(a);
    EXPECT_EQ(pool.AcquireBySize({20, 10}), a);
    EXPECT_EQ(a->GetDC()->GetPixel(5, 5), RGB(0, 0, 0));
}

TEST(Pool, FullPoolEvictsTheOldestFreeSlotOrRefuses) {
    CScopedSink sink;
    CDadcPool pool;
    pool.SetClockForTest(TestClock);
    CDADC* apSlots[CDadcPool::SLOTS];
    // Every slot gets a different size, so no later request can reuse a slot by size.
    for (int i = 0; i < CDadcPool::SLOTS; ++i) {
        g_tNow = 1000 + i;
        apSlots[i] = pool.AcquireBySize({i + 1, 1});
        ASSERT_TRUE(apSlots[i]);
    }
    // With every slot in use the request fails and leaves a pending logger message. The logger is
    // then reset so later checks start clean.
    EXPECT_FALSE(pool.AcquireBySize({99, 99}));
    EXPECT_TRUE(TheLogger().HasPending());
    EXPECT_EQ(TheLogger().PendingText(), "Out of memory in the DADC pool");
    TheLogger().Reset();

    pool.Release(apSlots[7]);
    pool.Release(apSlots[3]); // older stamp: this one goes first
    g_tNow = 5000;
    CDADC* pNew = pool.AcquireBySize({50, 50});
    ASSERT_TRUE(pNew);
    EXPECT_EQ(pNew->Size(), (SIZE{50, 50}));
    // Two free slots take two new sizes; the third new size finds no free slot and is refused.
    CDADC* pNext = pool.AcquireBySize({60, 60});
    ASSERT_TRUE(pNext);
    EXPECT_FALSE(pool.AcquireBySize({70, 70}));
    TheLogger().Reset();

    int iUnknown = 0;
    // An address the pool never handed out is reported rather than released.
    pool.Release(reinterpret_cast<CDADC*>(&iUnknown));
    EXPECT_EQ(TheLogger().PendingText().rfind("Could not find DADC ", 0), 0u);
    TheLogger().Reset();
}

TEST(Pool, TexturesAreLoadedOnceWhateverTheCaseOfTheName) {
    CTempDir dir;
    CDADC(8, 8, RGB(0, 200, 0)).WriteImageFile(dir.File("Texture-1.BMP").c_str());
    CDadcPool pool;
    CDADC* a = pool.AcquireByFile(dir.File("Texture-1.BMP").c_str());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetDC()->GetPixel(3, 3), RGB(0, 200, 0));
    pool.Release(a);
    // Deleting the file shows that the second request, under a lower-case name, is served from the
    // pool.
    std::filesystem::remove(dir.File("Texture-1.BMP")); // no second read of the file
    CDADC* b = pool.AcquireByFile(dir.File("texture-1.bmp").c_str());
    EXPECT_EQ(a, b);
    pool.Release(b);
    CScopedSink sink;
    EXPECT_FALSE(pool.AcquireByFile(dir.File("absent.JPG").c_str()));
}
