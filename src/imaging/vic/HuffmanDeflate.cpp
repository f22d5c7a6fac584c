#include "HuffmanDeflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace vic::detail {
namespace {

static_assert(std::endian::native == std::endian::little, "bits are stored low byte first");

constexpr int LITERALS = 257; // the 256 bytes and the end of the block
constexpr int MAX_CODE_BITS = 15, MAX_LENGTH_CODE_BITS = 7;
// The order in which the lengths of the code-length code are sent.
constexpr int LENGTH_CODE_ORDER[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// At least two symbols must count for a code whose every length is at least
// one bit: give the first ones a count when they have none.
void AtLeastTwo(std::uint32_t* pCount, int n) {
    for (int i = 0;
         i < n && std::count_if(pCount, pCount + n, [](std::uint32_t c) { return c; }) < 2; ++i)
        if (!pCount[i]) pCount[i] = 1;
}

// The lengths of an optimal prefix code for the counts, none longer than
// nMax (symbols that never occur get 0). When Huffman's code is deeper, the
// counts are flattened and it is made again; they tend to all ones, whose code
// is as shallow as can be.
void CodeLengths(const std::uint32_t* pCount, int n, int nMax, std::uint8_t* pLen) {
    std::vector<std::uint64_t> vCount(pCount, pCount + n);
    std::vector<int> vParent(std::size_t(2 * n), -1);
    for (;;) {
        using CNode = std::pair<std::uint64_t, int>; // count, node; ties go by node
        std::priority_queue<CNode, std::vector<CNode>, std::greater<CNode>> queue;
        for (int i = 0; i < n; ++i)
            if (vCount[std::size_t(i)]) queue.push({vCount[std::size_t(i)], i});
        std::fill(vParent.begin(), vParent.end(), -1);
        int iNext = n;
        while (queue.size() > 1) {
            const CNode a = queue.top();
            queue.pop();
            const CNode b = queue.top();
            queue.pop();
            vParent[std::size_t(a.second)] = vParent[std::size_t(b.second)] = iNext;
            queue.push({a.first + b.first, iNext++});
        }
        int nDeepest = 0;
        for (int i = 0; i < n; ++i) {
            int nDepth = 0;
            if (vCount[std::size_t(i)])
                for (int j = i; vParent[std::size_t(j)] >= 0; j = vParent[std::size_t(j)])
                    ++nDepth;
            pLen[i] = static_cast<std::uint8_t>(nDepth);
            nDeepest = std::max(nDeepest, nDepth);
        }
        if (nDeepest <= nMax) return;
        for (std::uint64_t& c : vCount)
            if (c) c = (c >> 1) | 1;
    }
}

// The canonical codes of the lengths, bit-reversed: deflate sends a code's
// first bit first into a stream filled from each byte's low bit.
void CanonicalCodes(const std::uint8_t* pLen, int n, std::uint32_t* pCode) {
    int aCount[MAX_CODE_BITS + 1] = {}, aNext[MAX_CODE_BITS + 1] = {};
    for (int i = 0; i < n; ++i)
        if (pLen[i]) ++aCount[pLen[i]];
    for (int nBits = 1, iCode = 0; nBits <= MAX_CODE_BITS; ++nBits) {
        iCode = (iCode + aCount[nBits - 1] * (nBits > 1)) << 1;
        aNext[nBits] = iCode;
    }
    for (int i = 0; i < n; ++i) {
        pCode[i] = 0;
        if (!pLen[i]) continue;
        const std::uint32_t uCode = std::uint32_t(aNext[pLen[i]]++);
        for (int k = 0; k < pLen[i]; ++k)
            pCode[i] |= ((uCode >> k) & 1) << (pLen[i] - 1 - k);
    }
}

} // namespace

void CHuffmanDeflate::Spill() {
    const auto u = static_cast<std::uint32_t>(m_uBits);
    std::memcpy(m_p, &u, 4);
    m_p += 4;
    m_uBits >>= 32;
    m_nBits -= 32;
}

void CHuffmanDeflate::Block(const std::uint8_t* p, std::size_t n, bool bFinal) {
    // The literals' counts, in four tables so that repeated bytes do not wait
    // on each other's increments.
    std::uint32_t aCounts[4][256] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        ++aCounts[0][p[i]], ++aCounts[1][p[i + 1]], ++aCounts[2][p[i + 2]], ++aCounts[3][p[i + 3]];
    for (; i < n; ++i)
        ++aCounts[0][p[i]];
    std::uint32_t aCount[LITERALS];
    for (int b = 0; b < 256; ++b)
        aCount[b] = aCounts[0][b] + aCounts[1][b] + aCounts[2][b] + aCounts[3][b];
    aCount[256] = 1;
    AtLeastTwo(aCount, LITERALS);
    // The literals' lengths, then two distance codes of one bit: none is used,
    // and one bit each makes a complete code every decoder takes.
    std::uint8_t aLen[LITERALS + 2];
    CodeLengths(aCount, LITERALS, MAX_CODE_BITS, aLen);
    aLen[LITERALS] = aLen[LITERALS + 1] = 1;
    std::uint32_t aCode[LITERALS];
    CanonicalCodes(aLen, LITERALS, aCode);

    // The lengths are sent one by one with a code of their own.
    std::uint32_t aLenCount[19] = {};
    for (std::uint8_t n8 : aLen)
        ++aLenCount[n8];
    AtLeastTwo(aLenCount, 19);
    std::uint8_t aLenLen[19];
    CodeLengths(aLenCount, 19, MAX_LENGTH_CODE_BITS, aLenLen);
    std::uint32_t aLenCode[19];
    CanonicalCodes(aLenLen, 19, aLenCode);
    int nSent = 19;
    while (nSent > 4 && !aLenLen[LENGTH_CODE_ORDER[nSent - 1]])
        --nSent;

    Put(bFinal ? 1 : 0, 1);
    Put(2, 2);                        // a block with its own codes
    Put(LITERALS - 257, 5);           // literal and length codes, less 257
    Put(2 - 1, 5);                    // distance codes, less 1
    Put(std::uint32_t(nSent - 4), 4); // code-length codes, less 4
    for (int k = 0; k < nSent; ++k)
        Put(aLenLen[LENGTH_CODE_ORDER[k]], 3);
    for (std::uint8_t n8 : aLen)
        Put(aLenCode[n8], aLenLen[n8]);

    // The bytes, two codes of at most 15 bits between spills.
    std::uint32_t aSymbol[256];
    for (int b = 0; b < 256; ++b)
        aSymbol[b] = aCode[b] | std::uint32_t(aLen[b]) << 24;
    std::uint64_t uBits = m_uBits;
    int nBits = m_nBits;
    std::uint8_t* q = m_p;
    i = 0;
    for (; i + 2 <= n; i += 2) {
        const std::uint32_t s0 = aSymbol[p[i]], s1 = aSymbol[p[i + 1]];
        uBits |= std::uint64_t(s0 & 0xFFFFFF) << nBits;
        nBits += int(s0 >> 24);
        uBits |= std::uint64_t(s1 & 0xFFFFFF) << nBits;
        nBits += int(s1 >> 24);
        if (nBits >= 32) {
            const auto u = static_cast<std::uint32_t>(uBits);
            std::memcpy(q, &u, 4);
            q += 4, uBits >>= 32, nBits -= 32;
        }
    }
    m_uBits = uBits, m_nBits = nBits, m_p = q;
    for (; i < n; ++i)
        Put(aCode[p[i]], aLen[p[i]]);
    Put(aCode[256], aLen[256]);
}

void CHuffmanDeflate::EndBytes(bool bAfterFinal) {
    if (!bAfterFinal) Put(0, 3); // a stored block, not final: its length follows aligned
    while (m_nBits > 0) {
        *m_p++ = static_cast<std::uint8_t>(m_uBits);
        m_uBits >>= 8;
        m_nBits -= 8;
    }
    m_uBits = 0, m_nBits = 0;
    if (!bAfterFinal) {
        static const std::uint8_t EMPTY[4] = {0x00, 0x00, 0xFF, 0xFF};
        std::memcpy(m_p, EMPTY, 4);
        m_p += 4;
    }
}

} // namespace vic::detail
