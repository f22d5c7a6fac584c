// Deflate blocks, each with Huffman codes made for its own bytes, of literals
// and runs of one byte. No other repeats are searched for: on filtered photo
// rows that costs a few percent of size and saves most of the time a general
// compressor takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vic::detail {

class CHuffmanDeflate {
public:
    // The most bytes n literals and the stream's end can take.
    static std::size_t MaxBytes(std::size_t n) { return 2 * n + 512; }

    // Writes to pOut, which has room for MaxBytes of everything written.
    explicit CHuffmanDeflate(std::uint8_t* pOut) : m_p(pOut), m_pBegin(pOut) {}

    // One block of the n bytes at p (n >= 0); bFinal marks the stream's last.
    void Block(const std::uint8_t* p, std::size_t n, bool bFinal);
    // Ends on a byte boundary: after a final block with padding, else with an
    // empty stored block, so that more blocks can follow in the same stream.
    void EndBytes(bool bAfterFinal);
    std::size_t Size() const { return std::size_t(m_p - m_pBegin); }

private:
    void Put(std::uint32_t uBits, int nBits) {
        m_uBits |= std::uint64_t(uBits) << m_nBits;
        m_nBits += nBits;
        if (m_nBits >= 32) Spill();
    }
    void Spill();

    std::uint64_t m_uBits = 0;
    int m_nBits = 0;
    std::uint8_t* m_p;
    std::uint8_t* m_pBegin;
    std::vector<std::uint16_t> m_vTokens; // a block's literals and runs
};

} // namespace vic::detail
