// Decoding and encoding speed of every format on a 12-megapixel photo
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

// The photo's file for a type and writer option (WebP at 100 is lossless).
const char* Ext(int iType, int iOption) {
    switch (iType) {
    case vic::IMG_WEBP:
        return iOption == 100 ? "lossless.webp" : "webp";
    case vic::IMG_TIFF:
        return "tif";
    case vic::IMG_HEIF:
        return "heic";
    case vic::IMG_AVIF:
        return "avif";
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
    const auto data = ReadAll(kData + "/photo-12mp." + Ext(iType, int(state.range(1))));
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
        int rc = vic::SaveToMemory(iType, img, int(state.range(1)), out);
        benchmark::DoNotOptimize(rc);
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(img.iWidth) * img.iHeight / 1e6 * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(out.size());
}

// Each format with the option the program writes it with: quality 90 where
// there is one, and lossless WebP (quality 100) beside lossy.
void Types(benchmark::internal::Benchmark* b) {
    for (int t : {vic::IMG_BMP, vic::IMG_TGA, vic::IMG_PCX, vic::IMG_PNG, vic::IMG_JPG,
                  vic::IMG_TIFF, vic::IMG_WEBP, vic::IMG_HEIF, vic::IMG_AVIF})
        b->Args({t, 90});
    b->Args({vic::IMG_WEBP, 100});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Arguments are the type code (9 BMP, 7 TGA, 5 PCX, 15 PNG, 11 JPG, 17 WebP,
// 19 TIFF, 21 HEIF, 23 AVIF) and the writer's quality.
BENCHMARK(BM_Decode)->Apply(Types);
BENCHMARK(BM_Encode)->Apply(Types);

BENCHMARK_MAIN();
