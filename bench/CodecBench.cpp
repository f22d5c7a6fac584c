// Decoding and encoding speed of the five formats on a 12-megapixel photo
// (bench/make-photo.sh makes it), in megapixels per second. Decodes read from
// memory, encodes write to memory: the file system is not measured.
#include "imaging/vic/VicImage.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kData = ZARFEX_BENCH_DATA;

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* Ext(int iType) {
    switch (iType) {
    case vic::IMG_PNG:
        return "png";
    case vic::IMG_JPG:
        return "jpg";
    case vic::IMG_BMP:
        return "bmp";
    case vic::IMG_TGA:
        return "tga";
    default:
        return "pcx";
    }
}

void BM_Decode(benchmark::State& state) {
    const int iType = int(state.range(0));
    const auto data = ReadAll(kData + "/photo-12mp." + Ext(iType));
    vic::CFileInfo info;
    if (vic::InfoFromMemory(iType, data.data(), data.size(), info) != vic::VIC_OK) {
        state.SkipWithError("no photo: run bench/make-photo.sh first");
        return;
    }
    vic::CVicImage img;
    vic::AllocImage(img, info.iWidth, info.iHeight, info.iBpp);
    for (auto _ : state) {
        int rc = vic::LoadFromMemory(iType, data.data(), data.size(), img);
        benchmark::DoNotOptimize(rc);
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(info.iWidth) * info.iHeight / 1e6 * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_Encode(benchmark::State& state) {
    const int iType = int(state.range(0));
    const auto data = ReadAll(kData + "/photo-12mp.bmp");
    vic::CVicImage img;
    if (vic::LoadFromMemory(vic::IMG_BMP, data.data(), data.size(), img) != vic::VIC_OK) {
        state.SkipWithError("no photo: run bench/make-photo.sh first");
        return;
    }
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        int rc = vic::SaveToMemory(iType, img, 90, out);
        benchmark::DoNotOptimize(rc);
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(img.iWidth) * img.iHeight / 1e6 * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(out.size());
}

void Types(benchmark::internal::Benchmark* b) {
    for (int t : {vic::IMG_BMP, vic::IMG_TGA, vic::IMG_PCX, vic::IMG_PNG, vic::IMG_JPG})
        b->Arg(t);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Arguments are the type codes: 9 BMP, 7 TGA, 5 PCX, 15 PNG, 11 JPG.
BENCHMARK(BM_Decode)->Apply(Types);
BENCHMARK(BM_Encode)->Apply(Types);

BENCHMARK_MAIN();
