/*
 * Tests a disk cache of rendered images. Each image is stored as a .TMP file in a temporary folder
 * and tracked in a table of slots. An entry is keyed by document name, sequence index, quality
 * level and five further numbers. Each fixture gives the cache its own folder and a clock read
 * from m_tNow, so a test sets eviction order by stepping m_tNow between calls. Errors are checked
 * in two places: the logger's pending text and the texts collected by the CScopedSink.
 */
#include "doc/ImageCache.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A small image whose pixels depend on the seed, so two images never look alike.
std::unique_ptr<CDADC> MakeImage(int iSeed, int iWidth = 13, int iHeight = 7) {
    // Each row holds Width*3 bytes, and every byte is cut to uint8. For example, seed 1 at row 1,
    // byte 2 gives 31+7+2 = 40.
    auto p = std::make_unique<CDADC>(SIZE{iWidth, iHeight});
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth * 3; ++x)
            p->Row(y)[x] = static_cast<std::uint8_t>(iSeed * 31 + y * 7 + x);
    return p;
}

// Sizes must match first. Then only the Width*3 pixel bytes of each row are compared, so anything
// past them in a row is ignored.
bool SamePixels(const CDADC& a, const CDADC& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), std::size_t(a.Width()) * 3) != 0) return false;
    return true;
}

// Counts every entry, folders included, without descending into them. Tests use it to show that no
// stray file was left behind.
int FilesIn(const std::string& szFolder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(szFolder)) {
        (void)entry;
        ++n;
    }
    return n;
}

class ImageCacheTest : public ::testing::Test {
protected:
    // The logger is reset so pending text from earlier tests cannot leak into the checks here. The
    // clock lambda reads m_tNow on every call, so a test moves time just by changing that member.
    ImageCacheTest() {
        TheLogger().Reset();
        fs::create_directories(m_szTemp);
        m_Cache.SetTempFolder(m_szTemp);
        m_Cache.SetClock([this] { return m_tNow; });
    }

    // A name that cannot be made records a test failure and returns an empty string.
    std::string CacheFile(const char* pszDoc, int iIndex, int iLevel = 2) {
        std::string szFile;
        EXPECT_TRUE(m_Cache.MakeCacheFileName(pszDoc, iIndex, iLevel, szFile));
        return szFile;
    }
    // Reads image i of the document back and checks it is the image cached for it.
    bool ReadsBack(const char* pszDoc, int iIndex, int iSeed, int iLevel = 2) {
        // The target is 13x7 because that is MakeImage's default size. The read is compared with a
        // freshly made image of the expected seed.
        CDADC target(SIZE{13, 7});
        return m_Cache.ReadCachedImage(&target, pszDoc, iIndex, iLevel) &&
               SamePixels(target, *MakeImage(iSeed));
    }

    CTempDir m_Dir;
    // Relies on m_Dir being declared, and so constructed, before this member.
    std::string m_szTemp = m_Dir.File("Temp");
    std::time_t m_tNow = 1000;
    CImageCache m_Cache;
    CScopedSink m_Sink;
};

TEST_F(ImageCacheTest, FileNamesAndTheirRefusals) {
    // The index is padded to four digits, and the five extra numbers default to 0.
    EXPECT_EQ(CacheFile("beach", 3, 2), m_szTemp + "/beach_0003-2-0-0-0-0-0.TMP");
    std::string szFile;
    // An index wider than four digits is written in full.
    ASSERT_TRUE(m_Cache.MakeCacheFileName("beach", 12345, 4, szFile, 1, 2, 3, 4, 5));
    EXPECT_EQ(szFile, m_szTemp + "/beach_12345-4-1-2-3-4-5.TMP");

    struct Case {
        const char* pszDoc;
        int iIndex, iLevel;
        const char* pszPending;
    };
    const std::string szLong(240, 'x');
    const Case cases[] = {
        {nullptr, 0, 2, "***ERROR***:MCF: Null or zero-length pszDocName\n"},
        {"", 0, 2, "***ERROR***:MCF: Null or zero-length pszDocName\n"},
        {"../escape", 0, 2, "***ERROR***:MCF: Bad pszDocName string\n"},
        {szLong.c_str(), 0, 2, "***ERROR***:MCF: Bad pszDocName string\n"},
        {"beach", -1, 2, "***ERROR***:MCF: Bad iSeqIndex:-1\n"},
        {"beach", 0, 3, "***ERROR***:MCF: Bad iAALevel:3\n"},
    };
    // The logger is reset for each case so PendingText holds only that case's message. CacheImage
    // with the same bad arguments writes no file, leaves caching enabled and sends nothing to the
    // sink.
    for (const Case& c : cases) {
        TheLogger().Reset();
        EXPECT_FALSE(m_Cache.MakeCacheFileName(c.pszDoc, c.iIndex, c.iLevel, szFile));
        EXPECT_EQ(TheLogger().PendingText(), c.pszPending);
        // Nothing is written for an image whose name cannot be made.
        m_Cache.CacheImage(MakeImage(1).get(), c.pszDoc, c.iIndex, c.iLevel);
    }
    EXPECT_EQ(FilesIn(m_szTemp), 0);
    EXPECT_TRUE(m_Cache.CachingEnabled());
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(ImageCacheTest, EachQualityLevelIsItsOwnFile) {
    // The level is part of the key, so levels 2 and 1 of image 3 get separate slots.
    m_Cache.CacheImage(MakeImage(1).get(), "beach", 3, 2);
    m_Cache.CacheImage(MakeImage(2).get(), "beach", 3, 1);
    // Caching the same key again leaves the first file as it is.
    m_Cache.CacheImage(MakeImage(9).get(), "beach", 3, 2);
    // The arguments are doc, index, seed, level. Index 3 at level 2 still holds seed 1, not the
    // seed 9 cached later.
    EXPECT_TRUE(ReadsBack("beach", 3, 1, 2));
    EXPECT_TRUE(ReadsBack("beach", 3, 2, 1));
    CDADC target(SIZE{13, 7});
    EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "beach", 3, 4));
    EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "beach", 4, 2));
    EXPECT_EQ(m_Cache.UsedSlots(), 2);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());

    // A bad name or a null target returns false and sends one text each to the sink, not to the
    // logger.
    EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "", 3, 2));
    EXPECT_FALSE(m_Cache.ReadCachedImage(nullptr, "beach", 3, 2));
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"RCI bad name", "RCI of <beach> with bad DADC pointer"}));
}

TEST_F(ImageCacheTest, TheLeastRecentlyUsedImageGoesWhenTheTableIsFull) {
    // IMAGE_CACHE_APP_SIZE gives 27 slots, as the last test shows. Images 0 to 26 are cached at
    // seconds 1000 to 1026, one per second.
    m_Cache.SetImageCacheSize(IMAGE_CACHE_APP_SIZE);
    for (int i = 0; i < 27; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    // With a free slot nothing went.
    EXPECT_EQ(FilesIn(m_szTemp), 27);
    // Stepping back to image 0 makes image 1 the least recently used.
    EXPECT_TRUE(ReadsBack("beach", 0, 0));
    // At second 1028 image 1, last used at 1001, is now the oldest, so caching image 27 evicts it.
    ++m_tNow;
    m_Cache.CacheImage(MakeImage(27).get(), "beach", 27, 2);
    EXPECT_EQ(FilesIn(m_szTemp), 27);
    EXPECT_FALSE(fs::exists(CacheFile("beach", 1)));
    EXPECT_TRUE(ReadsBack("beach", 0, 0));
    EXPECT_TRUE(ReadsBack("beach", 27, 27));
    // The evicted image is produced again and cached again.
    CDADC target(SIZE{13, 7});
    EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "beach", 1, 2));
    // Caching image 1 again evicts image 2, the oldest entry left (second 1002).
    ++m_tNow;
    m_Cache.CacheImage(MakeImage(1).get(), "beach", 1, 2);
    EXPECT_TRUE(ReadsBack("beach", 1, 1));
    EXPECT_FALSE(fs::exists(CacheFile("beach", 2)));
    EXPECT_EQ(FilesIn(m_szTemp), 27);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(ImageCacheTest, ImagesOfThisSecondAreNeverVictims) {
    // All eight images and the ninth are cached at second 1000.
    m_Cache.SetImageCacheSize(8);
    for (int i = 0; i < 8; ++i)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    // All eight were used this second: the ninth cannot be kept, and its file does
    // not linger outside the table.
    m_Cache.CacheImage(MakeImage(8).get(), "beach", 8, 2);
    EXPECT_EQ(FilesIn(m_szTemp), 8);
    EXPECT_FALSE(fs::exists(CacheFile("beach", 8)));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fs::exists(CacheFile("beach", i)));
    // A second later the first of the equally old ones goes.
    ++m_tNow;
    m_Cache.CacheImage(MakeImage(8).get(), "beach", 8, 2);
    EXPECT_FALSE(fs::exists(CacheFile("beach", 0)));
    EXPECT_TRUE(ReadsBack("beach", 8, 8));
    EXPECT_EQ(FilesIn(m_szTemp), 8);
}

TEST_F(ImageCacheTest, AVanishedVictimStillFreesItsSlot) {
    m_Cache.SetImageCacheSize(8);
    for (int i = 0; i < 8; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    // The file of image 0 is deleted behind the cache's back. Caching image 8 still frees its
    // slot, and image 9 then evicts image 1.
    fs::remove(CacheFile("beach", 0));
    for (int i = 8; i < 10; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    EXPECT_TRUE(ReadsBack("beach", 8, 8));
    EXPECT_TRUE(ReadsBack("beach", 9, 9));
    EXPECT_EQ(m_Cache.UsedSlots(), 8);
    EXPECT_EQ(FilesIn(m_szTemp), 8);
}

TEST_F(ImageCacheTest, ClosingADocumentDeletesOnlyItsOwnFiles) {
    // Each of the three loop passes caches one beach and one Forest image in the same second. That
    // leaves 6 of the 8 slots used before the next loop.
    m_Cache.SetImageCacheSize(8);
    for (int i = 0; i < 3; ++i, ++m_tNow) {
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
        m_Cache.CacheImage(MakeImage(10 + i).get(), "Forest", i, 2);
    }
    // Four more of beach's images fill the table and evict beach 0 and Forest 0.
    for (int i = 3; i < 7; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    // Neither file is in the table: one sits in the folder under a beach-like name, the other
    // outside the folder.
    std::ofstream(m_Dir.File("Temp/beach_notes.TMP")) << "not in the table";
    std::ofstream(m_Dir.File("beach_0001-2-0-0-0-0-0.TMP")) << "outside the folder";

    // The document name is matched regardless of case. Only tracked files are deleted, which
    // leaves Forest 1 and 2 in the table.
    m_Cache.RemoveDocCacheFiles("BEACH");
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(fs::exists(CacheFile("beach", i)));
    EXPECT_FALSE(fs::exists(CacheFile("Forest", 0)));
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(ReadsBack("Forest", i, 10 + i));
    EXPECT_TRUE(fs::exists(m_Dir.File("Temp/beach_notes.TMP")));
    EXPECT_TRUE(fs::exists(m_Dir.File("beach_0001-2-0-0-0-0-0.TMP")));
    EXPECT_EQ(m_Cache.UsedSlots(), 2);

    // A tracked file that went missing is reported when its document closes.
    fs::remove(CacheFile("Forest", 1));
    m_Cache.RemoveDocCacheFiles("forest");
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"RemoveDocCacheFiles,Cache image for doc <forest> does "
                                        "not exist:\n<" +
                                        CacheFile("Forest", 1) + ">\n"}));
    EXPECT_EQ(m_Cache.UsedSlots(), 0);
}

TEST_F(ImageCacheTest, NothingOutsideTheTemporaryFolderIsDeleted) {
    m_Cache.SetImageCacheSize(8);
    const std::string szOutside = m_Dir.File("precious.TMP");
    std::ofstream(szOutside) << "someone else's";
    // Registers a file outside the temporary folder under "beach" at second 1000. The eight images
    // cached at later seconds overflow the table and make it the victim. Its file stays on disk
    // and the failure goes to the logger.
    m_Cache.AddToCacheArray(szOutside.c_str(), "beach");
    ++m_tNow;
    for (int i = 0; i < 8; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    EXPECT_TRUE(fs::exists(szOutside));
    EXPECT_EQ(TheLogger().PendingText(), "Could not remove cache image:\n<" + szOutside + ">");
    EXPECT_TRUE(ReadsBack("beach", 7, 7));
}

TEST_F(ImageCacheTest, AFailedWriteSwitchesCachingOffForTheRun) {
    // A folder under a regular file can never be created, even by root.
    std::ofstream(m_Dir.File("afile")) << "x";
    // The cache cannot write here, so the last sink text asks the user to free disk space and
    // caching is turned off.
    m_Cache.SetTempFolder(m_Dir.File("afile/Temp"));
    m_Cache.CacheImage(MakeImage(1).get(), "beach", 0, 2);
    std::vector<std::string> texts = m_Sink.TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Could not save image.\nIf your disk is full please exit,\nfree some "
                            "disk space, and restart the program.");
    EXPECT_FALSE(m_Cache.CachingEnabled());

    // The disk has room again, but nothing more is written in this run.
    m_Cache.SetTempFolder(m_szTemp);
    for (int i = 0; i < 3; ++i)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    EXPECT_EQ(FilesIn(m_szTemp), 0);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    CDADC target(SIZE{13, 7});
    EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "beach", 0, 2));
}

TEST_F(ImageCacheTest, SizeLimits) {
    struct Case {
        int n, iExpected;
    };
    // Sizes 8 and 500 are accepted. 7 and 501 are refused with a sink text, and the cache ends up
    // at 32 slots.
    for (const Case& c : {Case{7, 32}, Case{501, 32}, Case{8, 8}, Case{500, 500}}) {
        CImageCache cache;
        cache.SetImageCacheSize(c.n);
        EXPECT_EQ(cache.ImageCacheSize(), c.iExpected) << c.n;
    }
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"SetImageCacheSize (7) out of range",
                                        "SetImageCacheSize (501) out of range"}));
}

TEST_F(ImageCacheTest, ShrinkingTheTableDropsTheFilesOfLostSlots) {
    for (int i = 0; i < 12; ++i, ++m_tNow)
        m_Cache.CacheImage(MakeImage(i).get(), "beach", i, 2);
    // Image 8 is newer than image 7, yet image 8 loses its file while image 7 stays. So slots are
    // dropped by position, not by age.
    m_Cache.SetImageCacheSize(8);
    EXPECT_EQ(FilesIn(m_szTemp), 8);
    EXPECT_TRUE(ReadsBack("beach", 7, 7));
    EXPECT_FALSE(fs::exists(CacheFile("beach", 8)));
}

// A cache file spoilt on disk is a miss: the caller produces the image again, and
// caching it again works.
TEST_F(ImageCacheTest, DamagedOrTruncatedFilesAreMisses) {
    struct Case {
        const char* pszName;
        void (*spoil)(const std::string&);
    };
    const Case cases[] = {
        {"truncated", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) - 20); }},
        {"empty", [](const std::string& f) { fs::resize_file(f, 0); }},
        {"header only", [](const std::string& f) { fs::resize_file(f, 14); }},
        {"bad magic",
         [](const std::string& f) {
             // Overwrites the first two bytes of the file.
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary) << "XX";
         }},
        {"pixel flipped",
         [](const std::string& f) {
             std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
             // Changes one byte at offset 60 and leaves the file length as it was.
             file.seekp(60);
             file.put('\x5a');
         }},
        {"other size", [](const std::string& f) { MakeImage(5, 7, 13)->WriteBmpFile(f.c_str()); }},
        {"a folder",
         [](const std::string& f) {
             fs::remove(f);
             fs::create_directory(f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The previous pass ended with RemoveDocCacheFiles, so each pass starts with an empty
        // table.
        m_Cache.CacheImage(MakeImage(3).get(), "beach", 0, 2);
        ASSERT_TRUE(ReadsBack("beach", 0, 3));
        c.spoil(CacheFile("beach", 0));
        CDADC target(SIZE{13, 7});
        EXPECT_FALSE(m_Cache.ReadCachedImage(&target, "beach", 0, 2));
        // A directory left at the cache path would block the new write, so it is removed first.
        if (fs::is_directory(CacheFile("beach", 0))) fs::remove(CacheFile("beach", 0));
        ++m_tNow;
        m_Cache.CacheImage(MakeImage(4).get(), "beach", 0, 2);
        EXPECT_TRUE(ReadsBack("beach", 0, 4));
        // Clears the entry so the next case caches afresh. The check that no slot is used shows
        // the spoilt entry did not leave a second slot behind.
        m_Cache.RemoveDocCacheFiles("beach");
        EXPECT_EQ(m_Cache.UsedSlots(), 0);
    }
    // Reads of damaged files are plain misses and never turn caching off.
    EXPECT_TRUE(m_Cache.CachingEnabled());
}

TEST(ImageCacheFreeFunctions, WorkOnTheProcessWideTable) {
    CTempDir dir;
    CScopedSink sink;
    // The free functions act on TheImageCache, the one process-wide cache, so this test gives it a
    // folder of its own.
    TheImageCache().SetTempFolder(dir.Path());
    SetImageCacheSize(IMAGE_CACHE_APP_SIZE);
    EXPECT_EQ(TheImageCache().ImageCacheSize(), 27);
    CacheImage(MakeImage(1).get(), "beach", 0, 2);
    CDADC target(SIZE{13, 7});
    EXPECT_TRUE(ReadCachedImage(&target, "beach", 0, 2));
    EXPECT_TRUE(SamePixels(target, *MakeImage(1)));
    RemoveDocCacheFiles("beach");
    EXPECT_FALSE(ReadCachedImage(&target, "beach", 0, 2));
    EXPECT_TRUE(sink.TakeTexts().empty());
}

} // namespace
