// Blocks of literals with their own codes must inflate to the bytes they were
// made from with zlib, whatever the bytes' spread: one value, every value, runs,
// counts so skewed that the plain code would be deeper than deflate allows,
// several blocks in one stream, and none at all.
#include "imaging/vic/HuffmanDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The blocks as one raw deflate stream, the last one final.
Bytes Deflate(const std::vector<Bytes>& vBlocks) {
    std::size_t nAll = 0;
    for (const Bytes& v : vBlocks)
        nAll += v.size();
    Bytes vOut(vic::detail::CHuffmanDeflate::MaxBytes(nAll) + 512 * vBlocks.size());
    vic::detail::CHuffmanDeflate deflate(vOut.data());
    for (std::size_t i = 0; i < vBlocks.size(); ++i) {
        const bool bLast = i + 1 == vBlocks.size();
        deflate.Block(vBlocks[i].data(), vBlocks[i].size(), bLast);
        if (!bLast && i % 2) deflate.EndBytes(false); // a flush between some blocks
    }
    deflate.EndBytes(true);
    vOut.resize(deflate.Size());
    return vOut;
}

// Raw inflate; empty with a message in szWhy when zlib refuses the stream.
Bytes Inflate(const Bytes& vIn, std::size_t nExpected, std::string& szWhy) {
    Bytes vOut(nExpected + 16);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return szWhy = "init", Bytes{};
    z.next_in = const_cast<Bytef*>(vIn.data());
    z.avail_in = uInt(vIn.size());
    z.next_out = vOut.data();
    z.avail_out = uInt(vOut.size());
    const int rc = inflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END) szWhy = z.msg ? z.msg : "rc " + std::to_string(rc);
    vOut.resize(vOut.size() - z.avail_out);
    if (z.avail_in) szWhy += " with input left over";
    inflateEnd(&z);
    return vOut;
}

} // namespace

TEST(HuffmanDeflate, InflatesToTheSameBytes) {
    Bytes vNoise(100000), vAll(256 * 3), vSkewed, vOne(5000, 7);
    std::uint32_t u = 12345;
    for (std::uint8_t& b : vNoise)
        b = std::uint8_t((u = u * 1103515245u + 12345u) >> 24);
    for (std::size_t i = 0; i < vAll.size(); ++i)
        vAll[i] = std::uint8_t(i);
    // Runs of every length around the ones a match can take (3 to 258) and the
    // shortest one sent as a match (9).
    Bytes vRuns;
    for (int nRun : {1, 2, 3, 4, 5, 8, 9, 10, 11, 257, 258, 259, 260, 262, 266, 267, 600, 4, 1})
        vRuns.insert(vRuns.end(), std::size_t(nRun), std::uint8_t(nRun % 7));
    // Counts growing like Fibonacci's numbers: Huffman's code for them is a
    // chain as deep as there are symbols.
    for (int s = 0, a = 1, b = 1; s < 25; ++s, b = a + b, a = b - a)
        vSkewed.insert(vSkewed.end(), std::size_t(a), std::uint8_t(s * 10));
    struct {
        const char* pszName;
        std::vector<Bytes> vBlocks;
    } const cases[] = {
        {"noise", {vNoise}},
        {"every value", {vAll}},
        {"skewed counts", {vSkewed}},
        {"one value", {vOne}},
        {"one byte", {Bytes{42}}},
        {"empty", {Bytes{}}},
        {"runs", {vRuns}},
        {"a run at the end", {Bytes{1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}}},
        {"several blocks", {vNoise, vOne, Bytes{}, vSkewed, vAll, vRuns}},
    };
    for (const auto& c : cases) {
        Bytes vAllBytes;
        for (const Bytes& v : c.vBlocks)
            vAllBytes.insert(vAllBytes.end(), v.begin(), v.end());
        const Bytes vDeflated = Deflate(c.vBlocks);
        std::string szWhy;
        EXPECT_EQ(Inflate(vDeflated, vAllBytes.size(), szWhy), vAllBytes) << c.pszName;
        EXPECT_EQ(szWhy, "") << c.pszName;
        EXPECT_LE(vDeflated.size(),
                  vic::detail::CHuffmanDeflate::MaxBytes(vAllBytes.size()) + 512 * c.vBlocks.size())
            << c.pszName;
    }
}
