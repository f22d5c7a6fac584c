/*
 * Converts numbers in the C locale. One C locale, made on first use and kept for the process, is
 * shared. CScopedCLocale installs it for the calling thread around each vsnprintf and then
 * restores the previous locale, while CAtof passes it straight to strtod_l.
 */
#include "CLocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocaleHandle() {
    static const locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

CScopedCLocale::CScopedCLocale() : m_Old(::uselocale(CLocaleHandle())) {}
CScopedCLocale::~CScopedCLocale() {
    ::uselocale(m_Old);
}

int CAtoi(const char* pszText) {
    // atoi's digits do not depend on the locale, but its saturation is
    // undefined: go through strtol and clamp.
    const long l = std::strtol(pszText, nullptr, 10);
    // Out-of-range values clamp to the int limits, for example "9999999999" gives 2147483647.
    return l > 2147483647L ? 2147483647 : (l < -2147483647L - 1 ? -2147483647 - 1 : int(l));
}

double CAtof(const char* pszText) {
    const locale_t loc = CLocaleHandle();
    // If newlocale failed, the handle is null and parsing falls back to the current locale.
    return loc ? ::strtod_l(pszText, nullptr, loc) : std::strtod(pszText, nullptr);
}

int CFormat(char* pszBuffer, std::size_t nSize, const char* pszFormat, ...) {
    CScopedCLocale c;
    va_list args;
    va_start(args, pszFormat);
    const int n = std::vsnprintf(pszBuffer, nSize, pszFormat, args);
    va_end(args);
    return n;
}

std::string CFormatString(const char* pszFormat, ...) {
    CScopedCLocale c;
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string s(n > 0 ? std::size_t(n) : 0, '\0');
    // Passing size() + 1 leaves room for the terminating null that std::string keeps after its
    // characters.
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, pszFormat, args);
    va_end(args);
    return s;
}
