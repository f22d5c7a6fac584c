// The image cache: every finished image is kept as a BMP file in the program's
// temporary folder, so stepping back to it reads the file instead of producing the
// image again. One table for all open documents, a fixed number of active slots and
// least-recently-used eviction. Used on the user-interface thread; the table is
// guarded by a mutex all the same.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CDADC;

constexpr int IMAGE_CACHE_RECORDS = 500;
constexpr int IMAGE_CACHE_MIN_SIZE = 8;
constexpr int IMAGE_CACHE_START_SIZE = 32;
// The size the application sets at start-up.
constexpr int IMAGE_CACHE_APP_SIZE = 27;

struct CCacheRecord {
    std::time_t tLastUse = 0; // 0: a free slot
    std::string szFile;
    std::string szDocName;
    // Digest of the pixels written, checked when the file is read back; only images
    // this table wrote carry one.
    std::uint64_t uDigest = 0;
    bool bHasDigest = false;
};

class CImageCache {
public:
    using ClockFunction = std::function<std::time_t()>;

    CImageCache();

    // The folder that holds the cache files; nothing outside it is ever deleted.
    void SetTempFolder(const std::string& szFolder);
    std::string TempFolder() const;
    // The clock for last-use times (time() unless a test sets its own).
    void SetClock(ClockFunction clock);

    // "<temp>/<doc>_<index, 4 digits>-<level>-<i1>-...-<i5>.TMP". False, with a
    // pending warning, for a bad document name, index or level.
    bool MakeCacheFileName(const char* pszDocName, int iSeqIndex, int iAALevel, std::string& szFile,
                           int i1 = 0, int i2 = 0, int i3 = 0, int i4 = 0, int i5 = 0) const;

    void CacheImage(const CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel);
    // True when the target now holds the cached image. A missing, damaged or
    // truncated file is false: the caller produces the image again.
    bool ReadCachedImage(CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel);

    void AddToCacheArray(const char* pszFile, const char* pszDocName);
    void UpdateCacheArray(const char* pszFile);
    void RemoveLRU();
    void RemoveDocCacheFiles(const char* pszDocName);
    // After image iDeleted of a document left its sequence: its files go, and the
    // files of the later images move down one index, so every index keeps
    // finding its own picture.
    void RenumberDocCacheFiles(const char* pszDocName, int iDeleted);
    void SetImageCacheSize(int n);

    int ImageCacheSize() const;
    bool CachingEnabled() const;
    // A copy of the record in slot i (0..499).
    CCacheRecord Record(int i) const;
    // Number of active slots in use.
    int UsedSlots() const;

private:
    std::time_t Now() const;
    bool AddRecord(const std::string& szFile, const std::string& szDocName, std::uint64_t uDigest,
                   bool bHasDigest);
    // Deletes a file only when it is one of our "*.TMP" files directly inside the
    // temporary folder.
    bool DeleteCacheFile(const std::string& szFile) const;
    bool IsOurCacheFile(const std::string& szFile) const;
    void FreeSlot(CCacheRecord& rec) const;

    mutable std::recursive_mutex m_Mutex;
    std::vector<CCacheRecord> m_Records;
    int m_iActive = IMAGE_CACHE_START_SIZE;
    bool m_bEnabled = true;
    std::string m_szTempFolder;
    ClockFunction m_Clock;
};

// The process-wide cache the free functions below work on.
CImageCache& TheImageCache();

bool MakeCacheFileName(const char* pszDocName, int iSeqIndex, int iAALevel, std::string& szFile,
                       int i1 = 0, int i2 = 0, int i3 = 0, int i4 = 0, int i5 = 0);
void CacheImage(const CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel);
bool ReadCachedImage(CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel);
void AddToCacheArray(const char* pszFile, const char* pszDocName);
void UpdateCacheArray(const char* pszFile);
void RemoveLRU();
void RemoveDocCacheFiles(const char* pszDocName);
void SetImageCacheSize(int n);
