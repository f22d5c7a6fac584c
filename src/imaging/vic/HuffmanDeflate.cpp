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

// The 256 bytes, the end of the block and the 29 match lengths.
constexpr int END_OF_BLOCK = 256, MAX_LITERALS = 286;
constexpr std::size_t MAX_MATCH = 258;
constexpr std::uint16_t MATCH = 0x8000; // a token that is a run, with its length

// For each match length 3..258: its symbol, the length its symbol starts at,
// and how many extra bits tell the rest.
struct CLengthCodes {
    std::uint16_t aSymbol[MAX_MATCH + 1] = {}, aBase[MAX_MATCH + 1] = {};
    std::uint8_t aExtraBits[MAX_MATCH + 1] = {};
    constexpr CLengthCodes() {
        int nLength = 3;
        for (int iSymbol = 257; iSymbol < 285; ++iSymbol) {
            const int nExtra = iSymbol < 265 ? 0 : (iSymbol - 261) / 4;
            const int nBase = nLength;
            for (int k = 0; k < (1 << nExtra) && nLength < int(MAX_MATCH); ++k, ++nLength)
                aSymbol[nLength] = std::uint16_t(iSymbol), aBase[nLength] = std::uint16_t(nBase),
                aExtraBits[nLength] = std::uint8_t(nExtra);
        }
        aSymbol[MAX_MATCH] = 285, aBase[MAX_MATCH] = MAX_MATCH, aExtraBits[MAX_MATCH] = 0;
    }
};
constexpr CLengthCodes LENGTHS;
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

// The low 32 of the pending bits out as four bytes.
void SpillWord(std::uint64_t& uBits, int& nBits, std::uint8_t*& q) {
    const auto u = static_cast<std::uint32_t>(uBits);
    std::memcpy(q, &u, 4);
    q += 4, uBits >>= 32, nBits -= 32;
}

} // namespace

void CHuffmanDeflate::Spill() {
    SpillWord(m_uBits, m_nBits, m_p);
}

void CHuffmanDeflate::Block(const std::uint8_t* p, std::size_t n, bool bFinal) {
    // The block as literals and runs: a byte followed by more of it is sent
    // once, then the rest as a copy of the byte before (a match at distance
    // 1), which is all flat parts of filtered rows need.
    if (m_vTokens.size() < n) m_vTokens.resize(n);
    std::uint16_t* const pTokens = m_vTokens.data();
    std::size_t nTokens = 0;
    std::uint32_t aCount[MAX_LITERALS] = {};
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t b = p[i++];
        ++aCount[b];
        pTokens[nTokens++] = b;
        // Only runs of eight or more: shorter ones save little and would slow
        // every other byte.
        std::uint64_t uNext;
        if (i + 8 > n || (std::memcpy(&uNext, p + i, 8), uNext != b * 0x0101010101010101ULL))
            continue;
        std::size_t nRun = 8;
        while (nRun < MAX_MATCH && i + nRun < n && p[i + nRun] == b)
            ++nRun;
        ++aCount[LENGTHS.aSymbol[nRun]];
        pTokens[nTokens++] = static_cast<std::uint16_t>(MATCH | nRun);
        i += nRun;
    }
    aCount[END_OF_BLOCK] = 1;
    int nLiterals = MAX_LITERALS;
    while (nLiterals > 257 && !aCount[nLiterals - 1])
        --nLiterals;
    AtLeastTwo(aCount, nLiterals);
    // The literal and length codes' lengths, then two distance codes of one
    // bit: the first is distance 1, and two make a complete code every
    // decoder takes.
    std::uint8_t aLen[MAX_LITERALS + 2] = {};
    CodeLengths(aCount, nLiterals, MAX_CODE_BITS, aLen);
    aLen[nLiterals] = aLen[nLiterals + 1] = 1;
    const int nLengths = nLiterals + 2;
    std::uint32_t aCode[MAX_LITERALS];
    CanonicalCodes(aLen, nLiterals, aCode);

    // The lengths are sent one by one with a code of their own.
    std::uint32_t aLenCount[19] = {};
    for (int k = 0; k < nLengths; ++k)
        ++aLenCount[aLen[k]];
    AtLeastTwo(aLenCount, 19);
    std::uint8_t aLenLen[19];
    CodeLengths(aLenCount, 19, MAX_LENGTH_CODE_BITS, aLenLen);
    std::uint32_t aLenCode[19];
    CanonicalCodes(aLenLen, 19, aLenCode);
    int nSent = 19;
    while (nSent > 4 && !aLenLen[LENGTH_CODE_ORDER[nSent - 1]])
        --nSent;

    Put(bFinal ? 1 : 0, 1);
    Put(2, 2);                              // a block with its own codes
    Put(std::uint32_t(nLiterals - 257), 5); // literal and length codes, less 257
    Put(2 - 1, 5);                          // distance codes, less 1
    Put(std::uint32_t(nSent - 4), 4);       // code-length codes, less 4
    for (int k = 0; k < nSent; ++k)
        Put(aLenLen[LENGTH_CODE_ORDER[k]], 3);
    for (int k = 0; k < nLengths; ++k)
        Put(aLenCode[aLen[k]], aLenLen[aLen[k]]);

    // The tokens: a literal's code, or a length's code and extra bits and the
    // one-bit code of distance 1; at most 15 + 5 + 1 bits between spills.
    std::uint64_t uBits = m_uBits;
    int nBits = m_nBits;
    std::uint8_t* q = m_p;
    for (std::size_t k = 0; k < nTokens; ++k) {
        const std::uint16_t uToken = pTokens[k];
        if (uToken & MATCH) {
            const int nRun = uToken & ~MATCH, iSymbol = LENGTHS.aSymbol[nRun];
            uBits |= std::uint64_t(aCode[iSymbol]) << nBits;
            nBits += aLen[iSymbol];
            uBits |= std::uint64_t(nRun - LENGTHS.aBase[nRun]) << nBits;
            nBits += LENGTHS.aExtraBits[nRun] + 1; // then distance code 0: a zero bit
        } else {
            uBits |= std::uint64_t(aCode[uToken]) << nBits;
            nBits += aLen[uToken];
        }
        if (nBits >= 32) SpillWord(uBits, nBits, q);
    }
    m_uBits = uBits, m_nBits = nBits, m_p = q;
    Put(aCode[END_OF_BLOCK], aLen[END_OF_BLOCK]);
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
