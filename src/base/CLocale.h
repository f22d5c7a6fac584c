// Numbers in files (presets, settings, PostScript, the log) are written and read
// in the C locale whatever locale the user or a toolkit has set: "%24.12f"
// always has a point.
#pragma once

#include <locale.h>
#include <string>

// Switches this thread to the C locale for the scope (for printf-style writes
// to a stream).
class CScopedCLocale {
public:
    CScopedCLocale();
    ~CScopedCLocale();
    CScopedCLocale(const CScopedCLocale&) = delete;
    CScopedCLocale& operator=(const CScopedCLocale&) = delete;

private:
    locale_t m_Old;
};

// atoi and atof as the C library has them, in the C locale.
int CAtoi(const char* pszText);
double CAtof(const char* pszText);
// snprintf in the C locale; returns what snprintf returns.
int CFormat(char* pszBuffer, std::size_t nSize, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
std::string CFormatString(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
