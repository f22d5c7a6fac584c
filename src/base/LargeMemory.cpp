#include "LargeMemory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Below this a buffer gains little: it spans at most one whole huge page.
constexpr std::size_t MIN_LARGE = std::size_t(4) << 20;
// Above this the system may stall gathering free huge pages: renders at levels
// 2 and 4 of a 12-megapixel photo lost up to half a second in the kernel.
constexpr std::size_t MAX_ADVISED = std::size_t(64) << 20;
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

// The largest block the heap may serve (the allocator's own limit).
constexpr int MAX_HEAP_BLOCK = 32 << 20;

std::size_t RoundUp(std::size_t n, std::size_t uTo) {
    return (n + uTo - 1) / uTo * uTo;
}

// Advice only: the pages of [p, p + n) that may be backed by huge pages should
// be, when first touched.
void AdviseLargeBuffer(void* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
    if (!p || n < MIN_LARGE || n > MAX_ADVISED) return;
    static const auto uPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise takes whole pages: the ones wholly inside the buffer.
    const std::uintptr_t uBegin = (reinterpret_cast<std::uintptr_t>(p) + uPage - 1) & ~(uPage - 1);
    const std::uintptr_t uEnd = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(uPage - 1);
    if (uEnd > uBegin) ::madvise(reinterpret_cast<void*>(uBegin), uEnd - uBegin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}
} // namespace

void* AllocateLargeZeroed(std::size_t n) {
    if (n < MIN_LARGE) return std::calloc(n ? n : 1, 1);
    // Map a huge page more than needed, then give back the ends so the block
    // starts on a huge-page boundary.
    const std::size_t nBlock = RoundUp(n, HUGE_PAGE);
    if (nBlock < n || nBlock > SIZE_MAX - HUGE_PAGE) return nullptr;
    void* pMap = ::mmap(nullptr, nBlock + HUGE_PAGE, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED) return nullptr;
    const auto uMap = reinterpret_cast<std::uintptr_t>(pMap);
    const std::uintptr_t uBlock = RoundUp(uMap, HUGE_PAGE);
    if (uBlock > uMap) ::munmap(pMap, uBlock - uMap);
    const std::size_t nTail = uMap + nBlock + HUGE_PAGE - (uBlock + nBlock);
    if (nTail) ::munmap(reinterpret_cast<void*>(uBlock + nBlock), nTail);
    void* p = reinterpret_cast<void*>(uBlock);
    AdviseLargeBuffer(p, nBlock);
    return p;
}

void FreeLarge(void* p, std::size_t n) {
    if (!p) return;
    if (n < MIN_LARGE)
        std::free(p);
    else
        ::munmap(p, RoundUp(n, HUGE_PAGE));
}

void KeepFreedMemoryForReuse() {
    // The heap serves blocks up to its largest and gives nothing back; one
    // arena, so a worker thread reuses what the main thread freed.
    mallopt(M_MMAP_THRESHOLD, MAX_HEAP_BLOCK);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_ARENA_MAX, 1);
}

namespace {
void ReserveAdvised(std::vector<unsigned char>& v, std::size_t n) {
    if (n <= v.capacity()) return;
    v.reserve(n);
    AdviseLargeBuffer(v.data() + v.size(), n - v.size());
}
} // namespace

void AssignZeroed(std::vector<unsigned char>& v, std::size_t n) {
    if (n > v.capacity()) std::vector<unsigned char>().swap(v);
    ReserveAdvised(v, n);
    v.assign(n, 0);
}

void ResizeLarge(std::vector<unsigned char>& v, std::size_t n) {
    ReserveAdvised(v, n);
    v.resize(n);
}
