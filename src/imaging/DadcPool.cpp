/*
 * Keeps a fixed table of 32 slots, each owning a surface with an in-use flag, a last-use stamp and
 * the file name it was loaded from. One mutex guards the whole table, so every public call locks
 * it. Acquisition first reuses a free slot that matches the size or the file name (ignoring case).
 * Otherwise it fills an empty slot, or else replaces the free surface with the oldest stamp.
 * Release only clears the flag and keeps the surface for the next acquisition, while FreeUnused
 * and ReleaseAll destroy surfaces. DadcPool returns one process-wide pool built on first use.
 */
#include "DadcPool.h"

#include "base/Log.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {
std::time_t SystemClock() {
    // The default clock counts whole seconds, so acquisitions within one second share a stamp, and
    // the lowest slot wins the tie.
    return std::time(nullptr);
}
} // namespace

CDadcPool& DadcPool() {
    static CDadcPool pool;
    return pool;
}

// The slot that is free and holds a surface with the oldest stamp (strictly
// older wins, so the lowest slot among equals), or -1.
int CDadcPool::FreeSlotToRefill() const {
    int iBest = -1;
    for (int i = 0; i < SLOTS; ++i) {
        const CSlot& s = m_aSlots[i];
        if (s.bInUse || !s.pDadc) continue;
        if (iBest < 0 || s.tLastUse < m_aSlots[iBest].tLastUse) iBest = i;
    }
    return iBest;
}

CDADC* CDadcPool::AcquireBySize(SIZE sz) {
    std::lock_guard lock(m_Mutex);
    const std::time_t tNow = (m_pfnClock ? m_pfnClock : SystemClock)();
    for (CSlot& s : m_aSlots) {
        if (s.bInUse || !s.pDadc || s.pDadc->Size() != sz) continue;
        s.bInUse = true;
        s.tLastUse = tNow;
        // A reused surface still holds the last borrower's pixels, so it is zeroed to black.
        if (s.pDadc->IsValid()) std::memset(s.pDadc->Bits(), 0, s.pDadc->ImageBytes());
        return s.pDadc.get();
    }
    int iSlot = -1;
    for (int i = 0; i < SLOTS && iSlot < 0; ++i)
        if (!m_aSlots[i].pDadc) iSlot = i;
    if (iSlot < 0) iSlot = FreeSlotToRefill();
    if (iSlot < 0) {
        ZLog(LOG_PENDING, "Out of memory in the DADC pool");
        return nullptr;
    }
    CSlot& s = m_aSlots[iSlot];
    s.pDadc.reset(); // give the old surface's memory back before making the new one
    s.pDadc = std::make_unique<CDADC>(sz);
    s.bInUse = true;
    s.tLastUse = tNow;
    s.szFile.clear();
    return s.pDadc.get();
}

CDADC* CDadcPool::AcquireByFile(const char* pszFileName) {
    if (!pszFileName) return nullptr;
    std::lock_guard lock(m_Mutex);
    const std::time_t tNow = (m_pfnClock ? m_pfnClock : SystemClock)();
    for (CSlot& s : m_aSlots) {
        if (s.bInUse || !s.pDadc || strcasecmp(s.szFile.c_str(), pszFileName) != 0) continue;
        s.bInUse = true;
        s.tLastUse = tNow;
        return s.pDadc.get();
    }
    int iSlot = -1;
    for (int i = 0; i < SLOTS && iSlot < 0; ++i)
        if (!m_aSlots[i].pDadc) iSlot = i;
    if (iSlot < 0) iSlot = FreeSlotToRefill();
    if (iSlot < 0) {
        ZLog(LOG_PENDING, "Out of memory in the DADC pool:%s", pszFileName);
        return nullptr;
    }
    CSlot& s = m_aSlots[iSlot];
    s.pDadc.reset();
    s.pDadc = std::make_unique<CDADC>(pszFileName);
    s.bInUse = true;
    s.tLastUse = tNow;
    // A file that could not be read is not remembered under its name, so the
    // next acquisition tries the file again.
    s.szFile = s.pDadc->IsValid() ? pszFileName : "";
    // A failed load leaves the slot empty and free.
    if (!s.pDadc->IsValid()) {
        s.pDadc.reset();
        s.bInUse = false;
        return nullptr;
    }
    return s.pDadc.get();
}

void CDadcPool::Release(const CDADC* pDadc) {
    std::lock_guard lock(m_Mutex);
    for (CSlot& s : m_aSlots) {
        // A pointer not found among the held surfaces is logged and changes nothing.
        if (s.bInUse && s.pDadc.get() == pDadc) {
            s.bInUse = false;
            return;
        }
    }
    ZLog(LOG_PENDING, "Could not find DADC %08x to release from pool",
         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pDadc)));
}

void CDadcPool::ReleaseAll() {
    std::lock_guard lock(m_Mutex);
    // This destroys every surface, whether in use or not.
    for (CSlot& s : m_aSlots)
        s = CSlot{};
}

void CDadcPool::FreeUnused() {
    std::lock_guard lock(m_Mutex);
    for (CSlot& s : m_aSlots)
        if (!s.bInUse) s = CSlot{};
}
