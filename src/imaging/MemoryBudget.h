// How much memory a picture takes before it is made, and how much the process
// may still take: a large image whose file is small (a compressed PNG of
// 17,000 pixels a side) is refused with a clear word instead of swapping the
// machine to a halt or failing half-way.
#pragma once

#include <cstdint>
#include <string>

// A 24-bit surface of w x h, rows padded to 4 bytes.
std::int64_t SurfaceBytes(std::int64_t w, std::int64_t h);
// The most a render of a w x h original at anti-alias level iAA holds at once:
// the original and the result at their size, the working surface at the
// level's size and, beside it, the force field and whatever working copy the
// effect draws from. iAA 0: only reading the file and writing it again (the
// decoded image beside the surface).
std::int64_t PictureBytes(std::int64_t w, std::int64_t h, int iAA);
// What the process may still allocate: the system's available memory, or less
// where the control group's limit or the address-space limit (ulimit -v)
// leaves less. -1 when none of them can be read.
std::int64_t AvailableMemoryBytes(const char* pszMeminfo = "/proc/meminfo");
// Empty when the picture fits in iAvailable bytes (or that is unknown, -1);
// else the refusal: "a picture of W x H pixels at anti-alias level L needs
// about N MB of memory, and only M MB are available".
std::string MemoryRefusal(std::int64_t w, std::int64_t h, int iAA, std::int64_t iAvailable);
