// Every built effect rendered at anti-alias level 2 on a 1-megapixel and a
// 12-megapixel photo, and the effects with a goal at level 1 at that level:
// milliseconds per megapixel of output. The 12-megapixel
// photo is bench/data/photo-12mp.bmp (bench/make-photo.sh); the 1-megapixel
// one is made from it by the project's own resize.
#include "base/ThreadPool.h"
#include "effects/EffectHelpers.h"
#include "effects/Effects.h"
#include "effects/Palettes.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double ProcessCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

const CDADC* Photo(bool bLarge) {
    static std::unique_ptr<CDADC> pLarge, pSmall;
    if (!pLarge) {
        pLarge = std::make_unique<CDADC>(ZARFEX_BENCH_DATA "/photo-12mp.bmp");
        if (!pLarge->IsValid()) return nullptr;
        pSmall = std::make_unique<CDADC>(*pLarge);
        ResizeImage(pSmall, {1155, 866});
    }
    return bLarge ? pLarge.get() : pSmall.get();
}

void BM_Effect(benchmark::State& state, int iType, bool bLarge, int aa) {
    const CDADC* pPhoto = Photo(bLarge);
    if (!pPhoto) {
        state.SkipWithError("no bench/data/photo-12mp.bmp: run bench/make-photo.sh first");
        return;
    }
    const SIZE sz = pPhoto->Size();
    CDADC output(SIZE{sz.cx * aa, sz.cy * aa}), result(sz), original(*pPhoto);
    CFilSpec spec;
    spec.SetFilter(iType, true);
    spec.m_uSeed = 1;
    CRenderContext progress;
    spec.SetProgress(&progress);
    spec.SetDCs(&result, &output, &original, nullptr);
    double dSeconds = 0.0, dCpuSeconds = 0.0, dEffectSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double dCpu0 = ProcessCpuSeconds();
        if (!spec.Apply()) state.SkipWithError("the effect failed");
        const auto t1 = std::chrono::steady_clock::now();
        spec.MixResult();
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        dEffectSeconds += std::chrono::duration<double>(t1 - t0).count();
        dCpuSeconds += ProcessCpuSeconds() - dCpu0;
    }
    const double dOutputMp = double(aa) * aa * sz.cx * sz.cy / 1e6;
    state.counters["ms/MP"] = dSeconds * 1000.0 / double(state.iterations()) / dOutputMp;
    // The effect alone, without the mix with the original that follows it.
    state.counters["effect ms/MP"] =
        dEffectSeconds * 1000.0 / double(state.iterations()) / dOutputMp;
    // The processor time alone: what to compare while other work shares the machine.
    state.counters["cpu ms/MP"] = dCpuSeconds * 1000.0 / double(state.iterations()) / dOutputMp;
}

// The nearest of 36 palette colours for every pixel of the 12-megapixel photo,
// through a fresh table each time as an effect's render has it.
void BM_NearestColourRows(benchmark::State& state) {
    const CDADC* pPhoto = Photo(true);
    if (!pPhoto) {
        state.SkipWithError("no bench/data/photo-12mp.bmp: run bench/make-photo.sh first");
        return;
    }
    const int w = pPhoto->Width(), h = pPhoto->Height();
    std::vector<std::uint8_t> vRow(std::size_t(w), 0);
    for (auto _ : state) {
        CNearestColourCache cache(REDUCTION_PALETTE, 36);
        for (int y = 0; y < h; ++y)
            cache.IndexRow(pPhoto->Row(y), w, vRow.data());
        benchmark::DoNotOptimize(vRow.data());
    }
    state.counters["ms/MP"] =
        benchmark::Counter(double(w) * h / 1e6, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_NearestColourRows)->Unit(benchmark::kMillisecond);

// One case per built effect and photo size.
const bool g_bRegistered = [] {
    InstallEffects();
    // ZARFEX_BENCH_THREADS=N measures with N threads (default: every core).
    if (const char* psz = std::getenv("ZARFEX_BENCH_THREADS")) SetRenderThreads(std::atoi(psz));
    CHsvSelection hsv;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        auto p = CreateDefaultFilter(row.iType, hsv);
        if (!p || !p->IsAvailable()) continue;
        for (bool bLarge : {false, true})
            benchmark::RegisterBenchmark(
                (std::string(row.pszName) + (bLarge ? "/12MP" : "/1MP")).c_str(), BM_Effect,
                row.iType, bLarge, 2)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(bLarge ? 1 : 3);
        // The effects with a goal at level 1 also there, measured longer.
        const std::string szName = row.pszName;
        if (szName == "Sepia" || szName == "Infra-Red" || szName == "Tinted Negative" ||
            szName == "Color Reduction")
            benchmark::RegisterBenchmark((szName + "/12MP/AA1").c_str(), BM_Effect, row.iType, true,
                                         1)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
    }
    return true;
}();

} // namespace
