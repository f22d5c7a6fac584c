/*
 * Decides for a whole text whether its bytes are UTF-8 or Windows-1252, then turns them into code
 * points or into UTF-8. IsValidUtf8 walks the bytes with DecodeOne, which asks LeadLength for the
 * expected sequence length and the lowest code point that length may carry. DecodeText and
 * TextToUtf8 run that check on the whole text first and only then pick one decoding for all of it,
 * so a single malformed sequence sends every byte through Cp1252ToUnicode.
 */
#include "TextCodec.h"

namespace gdi {

namespace {

// 0x80..0x9F of Windows-1252; the unassigned bytes keep their own value.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the sequence led by b and the smallest code point it may carry,
// or 0 for a byte that cannot lead.
int LeadLength(unsigned char b, char32_t& cMin) {
    if (b < 0x80) return cMin = 0, 1;
    // 0xC0 and 0xC1 are left out because they could only lead overlong two-byte forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) return cMin = 0x80, 2;
    if (b >= 0xE0 && b <= 0xEF) return cMin = 0x800, 3;
    // Leads above 0xF4 could only start code points beyond U+10FFFF.
    if (b >= 0xF0 && b <= 0xF4) return cMin = 0x10000, 4;
    return 0;
}

// Decodes one sequence at p (n bytes left); returns its length, 0 when malformed.
int DecodeOne(const unsigned char* p, std::size_t n, char32_t& c) {
    char32_t cMin = 0;
    const int iLen = LeadLength(p[0], cMin);
    if (iLen == 0 || std::size_t(iLen) > n) return 0;
    if (iLen == 1) return c = p[0], 1;
    // Keeps the lead's payload bits: for iLen 3 the mask is 0x7F >> 3 = 0x0F, so lead 0xE2 starts
    // c at 0x2.
    c = p[0] & (0x7F >> iLen);
    for (int i = 1; i < iLen; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms by the lead's minimum (E0 80 80 decodes to 0, below 0x800), values
    // past U+10FFFF (F4 90 80 80 gives 0x110000) and surrogates.
    if (c < cMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return iLen;
}

} // namespace

bool IsValidUtf8(const char* p, std::size_t n) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n;) {
        if (q[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c;
        const int iLen = DecodeOne(q + i, n - i, c);
        if (iLen == 0) return false;
        i += iLen;
    }
    return true;
}

char32_t Cp1252ToUnicode(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? char32_t(k1252High[b - 0x80]) : char32_t(b);
}

void DecodeText(const char* p, std::size_t n, std::u32string& s) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    if (n == 0) return;
    if (IsValidUtf8(p, n)) {
        for (std::size_t i = 0; i < n;) {
            char32_t c = q[i];
            // The whole text was validated above, so DecodeOne returns a nonzero length here and
            // the loop always advances.
            i += c < 0x80 ? 1 : DecodeOne(q + i, n - i, c);
            s.push_back(c);
        }
        return;
    }
    // Even sequences that were valid UTF-8 become one Windows-1252 character per byte here.
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(Cp1252ToUnicode(q[i]));
}

std::u32string DecodeText(const char* p, std::size_t n) {
    std::u32string s;
    DecodeText(p, n, s);
    return s;
}

std::string TextToUtf8(const char* p, std::size_t n) {
    if (IsValidUtf8(p, n)) return std::string(p, n);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(p[i]));
        if (c < 0x80) {
            s.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes hold up to 11 bits: byte 0xE9 maps to U+00E9 and becomes C3 A9.
            s.push_back(static_cast<char>(0xC0 | (c >> 6)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Cp1252ToUnicode never exceeds 0xFFFF, so three bytes always suffice: U+2026 becomes
            // E2 80 A6.
            s.push_back(static_cast<char>(0xE0 | (c >> 12)));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

} // namespace gdi
