// Texts are bytes. A text drawn or shown is read as UTF-8 when the whole of it
// is valid UTF-8, else byte by byte as Windows-1252, so texts written on either
// system print the same.
#pragma once

#include <cstddef>
#include <string>

namespace gdi {

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* p, std::size_t n);

// The code point a Windows-1252 byte stands for. Every byte maps: the five
// bytes the code page leaves unassigned map to the C1 controls of equal value.
char32_t Cp1252ToUnicode(unsigned char b);

// Appends the code points of the text to s.
void DecodeText(const char* p, std::size_t n, std::u32string& s);
std::u32string DecodeText(const char* p, std::size_t n);

// The text as UTF-8 (unchanged when it already is).
std::string TextToUtf8(const char* p, std::size_t n);

} // namespace gdi
