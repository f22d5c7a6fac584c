// AAMixBlit on a 12-megapixel destination at anti-alias levels 1, 2 and 4,
// unmixed and with two mix geometries, against a plain copy of the same
// source bytes.
#include "base/ThreadPool.h"
#include "engine/Mix.h"
#include "imaging/DADC.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ZARFEX_BENCH_THREADS=N measures with N threads (default: every core).
const bool g_bThreads = [] {
    if (const char* psz = std::getenv("ZARFEX_BENCH_THREADS")) SetRenderThreads(std::atoi(psz));
    return true;
}();

constexpr int W = 4000, H = 3000;

void Fill(CDADC& d, std::uint32_t s) {
    for (int y = 0; y < d.Height(); ++y) {
        std::uint8_t* r = d.Row(y);
        for (int i = 0; i < 3 * d.Width(); ++i) {
            s = s * 1664525u + 1013904223u;
            r[i] = static_cast<std::uint8_t>(s >> 24);
        }
    }
}

// The original and the output of the last level asked for, kept between runs.
struct CSurfaces {
    int L = 0;
    std::unique_ptr<CDADC> pIn, pFil, pDrw;

    void For(int iLevel) {
        if (!pIn) {
            pIn = std::make_unique<CDADC>(SIZE{W, H});
            pDrw = std::make_unique<CDADC>(SIZE{W, H});
            Fill(*pIn, 1);
        }
        if (L != iLevel) {
            pFil.reset();
            pFil = std::make_unique<CDADC>(SIZE{W * iLevel, H * iLevel});
            Fill(*pFil, 2);
            L = iLevel;
        }
    }
};

CSurfaces& Surfaces() {
    static CSurfaces s;
    return s;
}

void SetRate(benchmark::State& state) {
    state.counters["MPix/s"] =
        benchmark::Counter(double(state.iterations()) * W * H / 1e6, benchmark::Counter::kIsRate);
}

void BM_AAMixBlit(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    const CMixRecord mix{static_cast<int>(state.range(1)), 50, 50};
    CSurfaces& s = Surfaces();
    s.For(L);
    for (auto _ : state) {
        if (!AAMixBlit(s.pDrw.get(), s.pFil.get(), s.pIn.get(), &mix, nullptr))
            state.SkipWithError("AAMixBlit failed");
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// memcpy of the source bytes AAMixBlit reads at the same level.
void BM_Memcpy(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    CSurfaces& s = Surfaces();
    s.For(L);
    std::vector<std::uint8_t> vDst(s.pFil->ImageBytes());
    for (auto _ : state) {
        std::memcpy(vDst.data(), s.pFil->Bits(), vDst.size());
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

} // namespace

// Grouped by level so each source surface is made once.
BENCHMARK(BM_Memcpy)->Args({1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AAMixBlit)
    ->ArgsProduct({{1}, {0, 1, 7}})
    ->ArgNames({"L", "geom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memcpy)->Args({2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AAMixBlit)
    ->ArgsProduct({{2}, {0, 1, 7}})
    ->ArgNames({"L", "geom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memcpy)->Args({4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AAMixBlit)
    ->ArgsProduct({{4}, {0, 1, 7}})
    ->ArgNames({"L", "geom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
