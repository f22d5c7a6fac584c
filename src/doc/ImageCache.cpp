// The image cache: BMP files of finished images in the temporary folder, found again
// by (document name, sequence index, anti-alias level).
#include "doc/ImageCache.h"

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest file name the file system takes for one path component.
constexpr std::size_t FILE_NAME_MAX = 255;

// A 64-bit digest of the visible bytes of every row (the row padding is left out),
// taken eight bytes at a time: multiply, then fold the high bits down.
std::uint64_t PixelDigest(const CDADC& dadc) {
    constexpr std::uint64_t PRIME = 0x100000001b3ull;
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Only the visible 3 bytes per pixel count. A 5-pixel row has 15 bytes: one 8-byte word goes
    // through multiply-and-fold, then the 7 leftover bytes are mixed one at a time without the
    // fold.
    const std::size_t nRow = std::size_t(dadc.Width()) * 3;
    for (int y = 0; y < dadc.Height(); ++y) {
        const std::uint8_t* p = dadc.Row(y);
        std::size_t i = 0;
        for (; i + 8 <= nRow; i += 8) {
            std::uint64_t w;
            // memcpy reads the word whatever the row's alignment. The value follows the machine's
            // byte order, and it is only compared with a digest made by this same code for the
            // in-memory table.
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * PRIME;
            h ^= h >> 29;
        }
        for (; i < nRow; ++i)
            h = (h ^ p[i]) * PRIME;
    }
    return h;
}

// Size of the 24-bit BMP file our writer makes for a surface of this size.
long long ExpectedBmpBytes(const CDADC& dadc) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16. With 4 rows
    // the file is 14 + 40 + 64 = 118 bytes.
    const long long llStride = (static_cast<long long>(dadc.Width()) * 3 + 3) & ~3ll;
    return 14 + 40 + llStride * dadc.Height();
}

} // namespace

// The table is made at its largest size up front; SetImageCacheSize only moves the active bound
// within it. The default clock is wall time in seconds.
CImageCache::CImageCache()
    : m_Records(IMAGE_CACHE_RECORDS), m_Clock([] { return std::time(nullptr); }) {}

void CImageCache::SetTempFolder(const std::string& szFolder) {
    std::lock_guard lock(m_Mutex);
    // Trailing slashes are removed so that folder + "/" + name never doubles the slash, which
    // IsOurCacheFile's prefix test relies on.
    m_szTempFolder = StripTrailingSlashes(szFolder);
}

std::string CImageCache::TempFolder() const {
    std::lock_guard lock(m_Mutex);
    return m_szTempFolder;
}

void CImageCache::SetClock(ClockFunction clock) {
    std::lock_guard lock(m_Mutex);
    // An empty function brings back the wall clock, so Now can always call m_Clock.
    m_Clock = clock ? std::move(clock) : ClockFunction([] { return std::time(nullptr); });
}

// Time is in seconds, and RemoveLRU compares use times at that granularity. Tests can replace the
// clock through SetClock.
std::time_t CImageCache::Now() const {
    return m_Clock();
}

// Builds the folder, then "/", then the document name and the tail. With document "a.jpg", index
// 3, level 2 and i1 to i5 all 0, the tail is "_0003-2-0-0-0-0-0.TMP". Returns false with szFile
// empty on any bad input or when no folder is set.
bool CImageCache::MakeCacheFileName(const char* pszDocName, int iSeqIndex, int iAALevel,
                                    std::string& szFile, int i1, int i2, int i3, int i4,
                                    int i5) const {
    szFile.clear();
    if (pszDocName == nullptr || pszDocName[0] == '\0') {
        ZLog(LOG_PENDING, "***ERROR***:MCF: Null or zero-length pszDocName\n");
        return false;
    }
    char szTail[128];
    // %04d pads to four digits; an index such as 12345 simply makes the name longer.
    std::snprintf(szTail, sizeof szTail, "_%04d-%d-%d-%d-%d-%d-%d.TMP", iSeqIndex, iAALevel, i1, i2,
                  i3, i4, i5);
    // A name with a slash would put the file outside the temporary folder, and one
    // too long for the file system would make the write fail and switch caching off.
    if (std::strchr(pszDocName, '/') != nullptr ||
        std::strlen(pszDocName) + std::strlen(szTail) > FILE_NAME_MAX) {
        ZLog(LOG_PENDING, "***ERROR***:MCF: Bad pszDocName string\n");
        return false;
    }
    if (iSeqIndex < 0) {
        ZLog(LOG_PENDING, "***ERROR***:MCF: Bad iSeqIndex:%d\n", iSeqIndex);
        return false;
    }
    if (iAALevel != 1 && iAALevel != 2 && iAALevel != 4) {
        ZLog(LOG_PENDING, "***ERROR***:MCF: Bad iAALevel:%d\n", iAALevel);
        return false;
    }
    // Only the folder needs the lock; the checks above use the arguments alone.
    std::lock_guard lock(m_Mutex);
    if (m_szTempFolder.empty()) {
        ZLog(LOG_TRACE, "MCF: no temporary folder set, image not cached\n");
        return false;
    }
    szFile = m_szTempFolder + "/" + pszDocName + szTail;
    return true;
}

void CImageCache::CacheImage(const CDADC* pDADC, const char* pszDocName, int iSeqIndex,
                             int iAALevel) {
    std::lock_guard lock(m_Mutex);
    // Once a write has failed, every later call returns here.
    if (!m_bEnabled) return;
    if (pDADC == nullptr || !pDADC->IsValid()) {
        ZLog(LOG_TRACE, "CacheImage: no image to cache\n");
        return;
    }
    std::string szFile;
    if (!MakeCacheFileName(pszDocName, iSeqIndex, iAALevel, szFile)) return;
    // An image already on disk is neither rewritten nor recorded again.
    if (PathExists(szFile)) return;
    try {
        if (!pDADC->WriteBmpFile(szFile.c_str())) {
            Message("Could not save image.\nIf your disk is full please exit,\nfree some disk "
                    "space, and restart the program.");
            m_bEnabled = false;
            return;
        }
        // A file the table cannot hold would outlive the disk-space bound and the
        // document's clean-up, so it goes again.
        if (!AddRecord(szFile, pszDocName, PixelDigest(*pDADC), true)) DeleteCacheFile(szFile);
    } catch (const std::bad_alloc&) {
        // Running out of memory while hashing or recording removes a file already written, so no
        // file is left on disk without its record.
        ZLog(LOG_TRACE, "CacheImage: out of memory, <%s> not cached\n", szFile.c_str());
        if (PathExists(szFile)) DeleteCacheFile(szFile);
    }
}

// pDADC must already have the image's size, because the expected file size is computed from its
// dimensions.
bool CImageCache::ReadCachedImage(CDADC* pDADC, const char* pszDocName, int iSeqIndex,
                                  int iAALevel) {
    std::lock_guard lock(m_Mutex);
    if (pszDocName == nullptr || pszDocName[0] == '\0') {
        ZLog(LOG_ERROR, "RCI bad name");
        return false;
    }
    if (pDADC == nullptr || !pDADC->IsValid()) {
        ZLog(LOG_ERROR, "RCI of <%s> with bad DADC pointer", pszDocName);
        return false;
    }
    std::string szFile;
    if (!MakeCacheFileName(pszDocName, iSeqIndex, iAALevel, szFile)) return false;
    struct stat st {};
    // lstat does not follow a symbolic link. A link at this name therefore fails S_ISREG below,
    // and since it also fails IsOurCacheFile, it is not deleted.
    if (::lstat(szFile.c_str(), &st) != 0) return false;

    CCacheRecord* pRecord = nullptr;
    // A file with no record in the table is still read, only without the digest check.
    for (int i = 0; i < m_iActive; ++i) {
        if (m_Records[i].tLastUse != 0 && m_Records[i].szFile == szFile) {
            pRecord = &m_Records[i];
            break;
        }
    }
    // The size check turns a truncated file (or one of another size) away before
    // reading; the digest catches damaged pixels. Either way the caller produces
    // the image again.
    bool bOk = false;
    try {
        // The && chain stops early: the file is not read when its size is wrong, and the digest is
        // only computed after a successful read.
        bOk =
            S_ISREG(st.st_mode) && st.st_size == ExpectedBmpBytes(*pDADC) &&
            pDADC->ReadBitmapFileInto(szFile.c_str()) &&
            (pRecord == nullptr || !pRecord->bHasDigest || pRecord->uDigest == PixelDigest(*pDADC));
    } catch (const std::bad_alloc&) {
        bOk = false;
    }
    if (!bOk) {
        ZLog(LOG_TRACE,
             "WARNING: Could not read cached image <%s>\ninto CDADC\nYou may be running out of "
             "RAM.",
             szFile.c_str());
        // A file that cannot be read back would block caching the image again.
        DeleteCacheFile(szFile);
        if (pRecord != nullptr) FreeSlot(*pRecord);
        return false;
    }
    // Marks the image as just used, which protects it from eviction for the rest of this second.
    UpdateCacheArray(szFile.c_str());
    return true;
}

// Records a file made elsewhere, with no digest, so ReadCachedImage checks only its size. Null
// arguments become empty names, which AddRecord refuses.
void CImageCache::AddToCacheArray(const char* pszFile, const char* pszDocName) {
    std::lock_guard lock(m_Mutex);
    AddRecord(pszFile != nullptr ? pszFile : "", pszDocName != nullptr ? pszDocName : "", 0, false);
}

// Its callers hold the lock. RemoveLRU runs first so that a full table gives up its oldest entry,
// and the first free active slot takes the record. Returns false when nothing could be freed, such
// as when every slot was used in the current second.
bool CImageCache::AddRecord(const std::string& szFile, const std::string& szDocName,
                            std::uint64_t uDigest, bool bHasDigest) {
    if (szFile.empty()) {
        ZLog(LOG_PENDING, "***WARNING***: AddToCacheArray but no csName specified.");
        return false;
    }
    if (szDocName.empty()) {
        ZLog(LOG_PENDING, "***WARNING***: AddToCacheArray bad document name.");
        return false;
    }
    RemoveLRU();
    for (int i = 0; i < m_iActive; ++i) {
        CCacheRecord& rec = m_Records[i];
        if (rec.tLastUse != 0) continue;
        rec.tLastUse = Now();
        rec.szFile = szFile;
        rec.szDocName = szDocName;
        rec.uDigest = uDigest;
        rec.bHasDigest = bHasDigest;
        return true;
    }
    ZLog(LOG_TRACE, "***ATCA***: Could not add <%s> to Cache\n", szFile.c_str());
    return false;
}

void CImageCache::UpdateCacheArray(const char* pszFile) {
    std::lock_guard lock(m_Mutex);
    const char* pszName = pszFile != nullptr ? pszFile : "";
    if (pszName[0] != '\0') {
        for (int i = 0; i < m_iActive; ++i) {
            if (m_Records[i].tLastUse != 0 && m_Records[i].szFile == pszName) {
                m_Records[i].tLastUse = Now();
                return;
            }
        }
    }
    ZLog(LOG_TRACE, "***UCA***: Could not find <%s> in Cache\n", pszName);
}

// Does nothing while any active slot is free. Otherwise the slot with the oldest use time strictly
// before now is freed. With uses at 100, 90 and 95 and now at 100, the one at 90 goes; if all are
// at 100, none goes.
void CImageCache::RemoveLRU() {
    std::lock_guard lock(m_Mutex);
    const std::time_t tNow = Now();
    int iVictim = -1;
    for (int i = 0; i < m_iActive; ++i) {
        const std::time_t t = m_Records[i].tLastUse;
        if (t == 0) return; // a free slot: nothing needs to go
        // Only images not used in this very second can go.
        if (t < tNow && (iVictim < 0 || t < m_Records[iVictim].tLastUse)) iVictim = i;
    }
    // Every slot was used in this second, so AddRecord will find no free slot.
    if (iVictim < 0) {
        ZLog(LOG_TRACE, "RemoveLRU: Cache image does not exist:\n<%s>", "");
        return;
    }
    CCacheRecord& rec = m_Records[iVictim];
    if (!PathExists(rec.szFile)) {
        // The file went behind our back; the slot is freed all the same, or the table
        // would stay full for the rest of the run.
        ZLog(LOG_TRACE, "RemoveLRU: Cache image does not exist:\n<%s>", rec.szFile.c_str());
    } else if (!DeleteCacheFile(rec.szFile)) {
        ZLog(LOG_PENDING, "Could not remove cache image:\n<%s>", rec.szFile.c_str());
    }
    rec.tLastUse = 0;
    rec.szFile.clear();
    rec.bHasDigest = false;
}

// Names are compared without regard to case. Each matching file is deleted and its slot is freed,
// with its name cleared as well.
void CImageCache::RemoveDocCacheFiles(const char* pszDocName) {
    std::lock_guard lock(m_Mutex);
    if (pszDocName == nullptr || pszDocName[0] == '\0') return;
    for (int i = 0; i < m_iActive; ++i) {
        CCacheRecord& rec = m_Records[i];
        // Free slots keep the name of their last document; they hold no file.
        if (rec.tLastUse == 0 || strcasecmp(rec.szDocName.c_str(), pszDocName) != 0) continue;
        if (!PathExists(rec.szFile))
            ZLog(LOG_ERROR, "RemoveDocCacheFiles,Cache image for doc <%s> does not exist:\n<%s>\n",
                 pszDocName, rec.szFile.c_str());
        else if (!DeleteCacheFile(rec.szFile))
            ZLog(LOG_ERROR, "RemoveDocCacheFiles, Could not remove cache image:\n<%s>",
                 rec.szFile.c_str());
        FreeSlot(rec);
        rec.szDocName.clear();
    }
}

// After image iDeleted is removed from a sequence, the cached files of later images move down one
// index. If image 2 is deleted and files exist at 2, 3 and 5, then 2 is deleted, 3 becomes 2 and 5
// becomes 4.
void CImageCache::RenumberDocCacheFiles(const char* pszDocName, int iDeleted) {
    std::lock_guard lock(m_Mutex);
    if (pszDocName == nullptr || pszDocName[0] == '\0' || iDeleted < 0) return;
    const std::string szPrefix = m_szTempFolder + "/" + pszDocName + "_";
    struct CEntry {
        int iSlot, iIndex, iLevel;
    };
    std::vector<CEntry> entries;
    for (int i = 0; i < m_iActive; ++i) {
        const CCacheRecord& rec = m_Records[i];
        // Only files of this document in this folder are considered, and the document name must
        // match exactly here.
        if (rec.tLastUse == 0 || rec.szDocName != pszDocName ||
            rec.szFile.compare(0, szPrefix.size(), szPrefix) != 0)
            continue;
        int iIndex = -1, iLevel = 0, nUsed = 0;
        const char* pszTail = rec.szFile.c_str() + szPrefix.size();
        // %n stores how far the match got only when the whole pattern matched. Otherwise nUsed
        // stays 0 and the non-empty tail fails the end test, so names with other trailing numbers
        // or extra text are skipped.
        if (std::sscanf(pszTail, "%d-%d-0-0-0-0-0.TMP%n", &iIndex, &iLevel, &nUsed) == 2 &&
            pszTail[nUsed] == '\0' && iIndex >= iDeleted)
            entries.push_back({i, iIndex, iLevel});
    }
    // Lowest index first: each move goes to a name the step before has freed.
    std::sort(entries.begin(), entries.end(),
              [](const CEntry& a, const CEntry& b) { return a.iIndex < b.iIndex; });
    for (const CEntry& e : entries) {
        CCacheRecord& rec = m_Records[e.iSlot];
        std::string szTarget;
        // The deleted image's own files go, as do files whose new name cannot be built.
        if (e.iIndex == iDeleted ||
            !MakeCacheFileName(pszDocName, e.iIndex - 1, e.iLevel, szTarget)) {
            DeleteCacheFile(rec.szFile);
            FreeSlot(rec);
            continue;
        }
        // A stale file already at the target name is removed first.
        if (PathExists(szTarget)) DeleteCacheFile(szTarget);
        // A file that cannot be renamed is deleted rather than left under an index that now means
        // another image.
        if (std::rename(rec.szFile.c_str(), szTarget.c_str()) != 0) {
            ZLog(LOG_TRACE, "RenumberDocCacheFiles: could not rename <%s>\n", rec.szFile.c_str());
            DeleteCacheFile(rec.szFile);
            FreeSlot(rec);
            continue;
        }
        rec.szFile = szTarget;
    }
}

// n must be from IMAGE_CACHE_MIN_SIZE to IMAGE_CACHE_RECORDS. Growing only lets more slots of the
// table be used.
void CImageCache::SetImageCacheSize(int n) {
    std::lock_guard lock(m_Mutex);
    if (n < IMAGE_CACHE_MIN_SIZE || n > IMAGE_CACHE_RECORDS) {
        ZLog(LOG_ERROR, "SetImageCacheSize (%d) out of range", n);
        return;
    }
    // Slots that stop being active would never be evicted or cleaned: their files go.
    for (int i = n; i < m_iActive; ++i) {
        CCacheRecord& rec = m_Records[i];
        if (rec.tLastUse == 0) continue;
        if (PathExists(rec.szFile)) DeleteCacheFile(rec.szFile);
        FreeSlot(rec);
    }
    m_iActive = n;
}

int CImageCache::ImageCacheSize() const {
    std::lock_guard lock(m_Mutex);
    return m_iActive;
}

bool CImageCache::CachingEnabled() const {
    std::lock_guard lock(m_Mutex);
    return m_bEnabled;
}

// Any slot of the whole table can be read, active or not, and the result is a copy taken under the
// lock. An index outside the table gives a default record.
CCacheRecord CImageCache::Record(int i) const {
    std::lock_guard lock(m_Mutex);
    return i >= 0 && i < IMAGE_CACHE_RECORDS ? m_Records[i] : CCacheRecord{};
}

// Counts only the active slots that hold a file.
int CImageCache::UsedSlots() const {
    std::lock_guard lock(m_Mutex);
    int n = 0;
    for (int i = 0; i < m_iActive; ++i)
        n += m_Records[i].tLastUse != 0 ? 1 : 0;
    return n;
}

// Checked before every deletion. The file must sit directly in the temporary folder, have a name
// that does not start with a dot and has a tmp extension, and be a regular file rather than a
// link. It takes no lock itself; every caller already holds it.
bool CImageCache::IsOurCacheFile(const std::string& szFile) const {
    if (m_szTempFolder.empty()) return false;
    const std::string szPrefix = m_szTempFolder + "/";
    if (szFile.compare(0, szPrefix.size(), szPrefix) != 0) return false;
    const std::string szName = szFile.substr(szPrefix.size());
    if (szName.empty() || szName[0] == '.' || szName.find('/') != std::string::npos ||
        !HasExtension(szName, "tmp"))
        return false;
    struct stat st {};
    return ::lstat(szFile.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns false both for a file that is not ours and for a failed unlink.
bool CImageCache::DeleteCacheFile(const std::string& szFile) const {
    if (!IsOurCacheFile(szFile)) {
        ZLog(LOG_TRACE, "Not a cache file of ours, left alone:\n<%s>\n", szFile.c_str());
        return false;
    }
    return ::unlink(szFile.c_str()) == 0;
}

// Leaves szDocName in place, which is why RemoveDocCacheFiles only matches used slots.
void CImageCache::FreeSlot(CCacheRecord& rec) const {
    rec.tLastUse = 0;
    rec.szFile.clear();
    rec.uDigest = 0;
    rec.bHasDigest = false;
}

// Created on first use and shared by the free functions below.
CImageCache& TheImageCache() {
    static CImageCache cache;
    return cache;
}

// The free functions forward to the one cache, so they share its lock, table and folder.
bool MakeCacheFileName(const char* pszDocName, int iSeqIndex, int iAALevel, std::string& szFile,
                       int i1, int i2, int i3, int i4, int i5) {
    return TheImageCache().MakeCacheFileName(pszDocName, iSeqIndex, iAALevel, szFile, i1, i2, i3,
                                             i4, i5);
}

void CacheImage(const CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel) {
    TheImageCache().CacheImage(pDADC, pszDocName, iSeqIndex, iAALevel);
}

bool ReadCachedImage(CDADC* pDADC, const char* pszDocName, int iSeqIndex, int iAALevel) {
    return TheImageCache().ReadCachedImage(pDADC, pszDocName, iSeqIndex, iAALevel);
}

void AddToCacheArray(const char* pszFile, const char* pszDocName) {
    TheImageCache().AddToCacheArray(pszFile, pszDocName);
}

void UpdateCacheArray(const char* pszFile) {
    TheImageCache().UpdateCacheArray(pszFile);
}

void RemoveLRU() {
    TheImageCache().RemoveLRU();
}

void RemoveDocCacheFiles(const char* pszDocName) {
    TheImageCache().RemoveDocCacheFiles(pszDocName);
}

void SetImageCacheSize(int n) {
    TheImageCache().SetImageCacheSize(n);
}
