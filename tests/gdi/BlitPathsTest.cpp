// The fast copy between 24-bit surfaces against the generic blit path, the
// reference for every depth and raster operation: on random sizes, stretches,
// reflections, clip boxes, rectangles reaching outside either surface, blits
// within one surface and surfaces without read slack, both give the same pixels.
#include "gdi/BlitStages.h"
#include "gdi/Dc.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace gdi;

namespace {

// Memory whose last byte lies just before a page the process may not touch,
// so that reading past the end faults at once.
class CGuardedMemory {
public:
    explicit CGuardedMemory(std::size_t nBytes) {
        const std::size_t nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_nMapped = (nBytes + nPage - 1) / nPage * nPage + nPage;
        void* p =
            mmap(nullptr, m_nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        m_pBase = static_cast<std::uint8_t*>(p);
        if (mprotect(m_pBase + m_nMapped - nPage, nPage, PROT_NONE) != 0) throw std::bad_alloc();
        m_pData = m_pBase + m_nMapped - nPage - nBytes;
    }
    ~CGuardedMemory() { munmap(m_pBase, m_nMapped); }
    CGuardedMemory(const CGuardedMemory&) = delete;
    CGuardedMemory& operator=(const CGuardedMemory&) = delete;
    std::uint8_t* Data() const { return m_pData; }

private:
    std::uint8_t* m_pBase = nullptr;
    std::uint8_t* m_pData = nullptr;
    std::size_t m_nMapped = 0;
};

// A 24-bit surface: an owned bitmap, or a top-down view over guarded memory
// that holds exactly its rows (no read slack).
struct CSurface {
    std::unique_ptr<CGuardedMemory> pMem;
    std::unique_ptr<CBitmap> pBm;
    CDC dc;

    CSurface(int w, int h, bool bView) {
        if (bView) {
            const std::uint32_t uStride = CBitmap::StrideFor(w, 24);
            pMem = std::make_unique<CGuardedMemory>(std::size_t(uStride) * h);
            pBm = CBitmap::View(w, h, 24, pMem->Data(), uStride, true);
        } else {
            pBm = CBitmap::Create(w, h, 24);
        }
        dc.SelectBitmap(pBm.get());
    }
    // Another surface of the same kind holding the same bytes.
    CSurface(const CSurface& other)
        : CSurface(other.pBm->Width(), other.pBm->Height(), other.pMem != nullptr) {
        for (int y = 0; y < pBm->Height(); ++y)
            std::memcpy(pBm->Row(y), other.pBm->Row(y), pBm->Stride());
    }
};

// The first pixel where two surfaces differ, or "" when they are the same.
std::string FirstDifference(const CBitmap& a, const CBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) {
                std::ostringstream os;
                os << "pixel (" << x << ", " << y << "): fast " << std::hex << a.ReadPixel(x, y)
                   << ", generic " << b.ReadPixel(x, y);
                return os.str();
            }
    return "";
}

struct CCase {
    int iDstW, iDstH, iSrcW, iSrcH;
    bool bDstView, bSrcView, bOneSurface;
    int x, y, w, h, xs, ys, ws, hs;
    RECT rcClip; // empty: no clip rectangle

    std::string Describe() const {
        std::ostringstream os;
        os << "dst " << iDstW << "x" << iDstH << (bDstView ? " view" : "") << ", src "
           << (bOneSurface ? "the same surface"
                           : std::to_string(iSrcW) + "x" + std::to_string(iSrcH) +
                                 (bSrcView ? " view" : ""))
           << ", StretchBlt(" << x << ", " << y << ", " << w << ", " << h << ", src, " << xs << ", "
           << ys << ", " << ws << ", " << hs << "), clip {" << rcClip.left << ", " << rcClip.top
           << ", " << rcClip.right << ", " << rcClip.bottom << "}";
        return os.str();
    }
};

// A fixed generator and modulo picks, so the cases are the same everywhere.
class CPicker {
public:
    int Pick(int iLo, int iHi) { return iLo + static_cast<int>(m_Rng() % unsigned(iHi - iLo + 1)); }
    bool OneIn(int n) { return Pick(1, n) == 1; }
    // An extent of n pixels over a surface of iSize pixels, within three
    // pixels of lying inside it (or of covering it, when n is larger) and
    // meeting it, as a corner and a signed extent: negative half of the time.
    void Axis(int iSize, int n, int& x, int& w) {
        const int iLow = std::clamp(Pick(std::min(0, iSize - n) - 3, std::max(0, iSize - n) + 3),
                                    1 - n, iSize - 1);
        if (OneIn(2))
            x = iLow + n, w = -n;
        else
            x = iLow, w = n;
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(m_Rng()); }

private:
    std::mt19937 m_Rng{20240611};
};

CCase RandomCase(CPicker& pick) {
    CCase c{};
    c.iDstW = pick.Pick(1, 24), c.iDstH = pick.Pick(1, 24);
    c.bOneSurface = pick.OneIn(4);
    c.iSrcW = c.bOneSurface ? c.iDstW : pick.Pick(1, 24);
    c.iSrcH = c.bOneSurface ? c.iDstH : pick.Pick(1, 24);
    c.bDstView = pick.OneIn(3);
    c.bSrcView = !c.bOneSurface && pick.OneIn(2);
    // A third of the axes copy one to one (a plain copy or a reflection); the
    // others enlarge or reduce.
    const int nDstX = pick.Pick(1, c.iDstW + 8), nDstY = pick.Pick(1, c.iDstH + 8);
    pick.Axis(c.iDstW, nDstX, c.x, c.w);
    pick.Axis(c.iDstH, nDstY, c.y, c.h);
    pick.Axis(c.iSrcW, pick.OneIn(3) ? nDstX : pick.Pick(1, c.iSrcW + 8), c.xs, c.ws);
    pick.Axis(c.iSrcH, pick.OneIn(3) ? nDstY : pick.Pick(1, c.iSrcH + 8), c.ys, c.hs);
    if (pick.OneIn(2)) {
        const int l = pick.Pick(-2, c.iDstW - 1), t = pick.Pick(-2, c.iDstH - 1);
        c.rcClip = {l, t, pick.Pick(std::max(l, 0) + 1, c.iDstW + 2),
                    pick.Pick(std::max(t, 0) + 1, c.iDstH + 2)};
    }
    return c;
}

} // namespace

TEST(BlitPaths, FastCopyMatchesTheGenericPathOnRandomCases) {
    CPicker pick;
    for (int iCase = 0; iCase < 2000; ++iCase) {
        const CCase c = RandomCase(pick);
        SCOPED_TRACE("case " + std::to_string(iCase) + ": " + c.Describe());

        CSurface fast(c.iDstW, c.iDstH, c.bDstView);
        for (int y = 0; y < c.iDstH; ++y)
            for (int i = 0; i < c.iDstW * 3; ++i)
                fast.pBm->Row(y)[i] = pick.Byte();
        CSurface generic(fast);
        CSurface src(c.iSrcW, c.iSrcH, c.bSrcView);
        for (int y = 0; y < c.iSrcH; ++y)
            for (int i = 0; i < c.iSrcW * 3; ++i)
                src.pBm->Row(y)[i] = pick.Byte();
        if (c.rcClip.right > c.rcClip.left) {
            fast.dc.SetClipRect(c.rcClip);
            generic.dc.SetClipRect(c.rcClip);
        }

        // The public verb takes the fast path: its plan is the same as this one.
        blit::CPlan plan;
        const blit::EPlan eGeneric =
            blit::PlanBlit(generic.dc, c.x, c.y, c.w, c.h, c.bOneSurface ? &generic.dc : &src.dc,
                           c.xs, c.ys, c.ws, c.hs, SRCCOPY, plan);
        ASSERT_NE(eGeneric, blit::EPlan::Fail);
        if (eGeneric == blit::EPlan::Draw) {
            ASSERT_TRUE(blit::FitsFast24(plan));
            blit::BlitGeneric(plan);
        }
        ASSERT_TRUE(fast.dc.StretchBlt(c.x, c.y, c.w, c.h, c.bOneSurface ? &fast.dc : &src.dc, c.xs,
                                       c.ys, c.ws, c.hs, SRCCOPY));

        ASSERT_EQ(FirstDifference(*fast.pBm, *generic.pBm), "");
    }
}
