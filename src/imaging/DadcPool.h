// A pool of up to 32 surfaces kept alive between uses: the generation step
// borrows its output surface here, effects their scratch surfaces, and texture
// images read from files stay here so the next use does not read the file
// again. Borrowers give surfaces back with Release and never delete them.
#pragma once

#include "DADC.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <string>

class CDadcPool {
public:
    static constexpr int SLOTS = 32;

    CDadcPool() = default;
    ~CDadcPool() { ReleaseAll(); }
    CDadcPool(const CDadcPool&) = delete;
    CDadcPool& operator=(const CDadcPool&) = delete;

    // A black surface of exactly that size, or nullptr when every slot is in use.
    CDADC* AcquireBySize(SIZE sz);
    // The file's picture; a surface loaded before under the same name (ignoring
    // case) is returned as it is and must be treated as read-only.
    CDADC* AcquireByFile(const char* pszFileName);
    void Release(const CDADC* pDadc);
    void ReleaseAll();
    // Frees the surfaces no one holds (a command's last render is done).
    void FreeUnused();

    // For tests: the clock the pool stamps acquisitions with.
    void SetClockForTest(std::time_t (*pfnClock)()) { m_pfnClock = pfnClock; }

private:
    struct CSlot {
        std::unique_ptr<CDADC> pDadc;
        bool bInUse = false;
        std::time_t tLastUse = 0;
        std::string szFile;
    };

    int FreeSlotToRefill() const;

    std::mutex m_Mutex;
    CSlot m_aSlots[SLOTS];
    std::time_t (*m_pfnClock)() = nullptr;
};

CDadcPool& DadcPool();
