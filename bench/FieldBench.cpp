// Force fields of a 12-megapixel image at smoothing 0 (brightness), 2 and 8
// (box means of radius 1 and 7: the cost should not grow with the radius) and
// -1 (edge map), and the colour-region outline of the same image.
#include "base/ThreadPool.h"
#include "engine/DrawingHelpers.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// ZARFEX_BENCH_THREADS=N measures with N threads (default: every core).
const bool g_bThreads = [] {
    if (const char* psz = std::getenv("ZARFEX_BENCH_THREADS")) SetRenderThreads(std::atoi(psz));
    return true;
}();

constexpr int W = 4000, H = 3000;

// Smooth colour gradients with noise on top, and blocks of one colour, so the
// outline has both runs and changes.
const CDADC& Image() {
    static std::unique_ptr<CDADC> p;
    if (!p) {
        p = std::make_unique<CDADC>(SIZE{W, H});
        std::uint32_t s = 1;
        for (int y = 0; y < H; ++y) {
            std::uint8_t* r = p->Row(y);
            for (int x = 0; x < W; ++x) {
                s = s * 1664525u + 1013904223u;
                const bool bBlock = ((x / 64) + (y / 64)) % 3 == 0;
                r[3 * x] = bBlock ? 40 : static_cast<std::uint8_t>(x / 16 + (s >> 29));
                r[3 * x + 1] = bBlock ? 90 : static_cast<std::uint8_t>(y / 12 + (s >> 28 & 7));
                r[3 * x + 2] = bBlock ? 200 : static_cast<std::uint8_t>((x + y) / 28);
            }
        }
    }
    return *p;
}

void SetRate(benchmark::State& state) {
    state.counters["MPix/s"] =
        benchmark::Counter(double(state.iterations()) * W * H / 1e6, benchmark::Counter::kIsRate);
}

void BM_CreateForceField(benchmark::State& state) {
    const CDADC& img = Image();
    CHsvSelection hsv;
    hsv.SetSmooth(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::uint8_t* pFF = CreateForceField(&img, hsv);
        if (!pFF) {
            state.SkipWithError("no force field");
            break;
        }
        benchmark::DoNotOptimize(pFF[12345]);
        ReleaseForceFieldRam(pFF);
    }
    SetRate(state);
}
BENCHMARK(BM_CreateForceField)
    ->ArgName("smooth")
    ->Arg(0)
    ->Arg(2)
    ->Arg(8)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond);

void BM_TraceColourEdges(benchmark::State& state) {
    const CDADC& img = Image();
    CDADC out(SIZE{W, H});
    for (auto _ : state) {
        TraceColourEdges(out.GetDC(), img.Size(), img.GetDC(), 0, 100, nullptr);
        benchmark::DoNotOptimize(out.Row(7)[9]);
    }
    SetRate(state);
}
BENCHMARK(BM_TraceColourEdges)->Unit(benchmark::kMillisecond);

// What one pass over the image's bytes costs, for scale.
void BM_CopyImageBytes(benchmark::State& state) {
    const CDADC& img = Image();
    CDADC out(SIZE{W, H});
    for (auto _ : state) {
        std::memcpy(out.Bits(), img.Bits(), img.ImageBytes());
        benchmark::DoNotOptimize(out.Bits()[3]);
    }
    SetRate(state);
}
BENCHMARK(BM_CopyImageBytes)->Unit(benchmark::kMillisecond);

} // namespace
