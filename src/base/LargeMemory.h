// Large buffers (surfaces, decoded pictures, whole files) backed by huge pages
// where the system offers them. A fresh 4 KB page costs a fault and a zeroing;
// a surface of a few megapixels touches thousands of them, and on a virtual
// machine that was most of a quick effect's time. With huge pages it is one
// fault per 2 MB.
#pragma once

#include <cstddef>
#include <vector>

// n zero bytes, or nullptr. Free with FreeLarge and the same n.
void* AllocateLargeZeroed(std::size_t n);
void FreeLarge(void* p, std::size_t n);

// For a process that does one job and ends: memory it frees is kept and
// reused for its next buffers (a picture's file, its decoded rows and the
// rows it writes come in the same few sizes) instead of being given back and
// faulted in afresh. Surfaces of several megabytes are mapped on their own
// either way. Call first thing, before any thread starts.
void KeepFreedMemoryForReuse();

// v holds n bytes, all zero; new storage of 4 to 64 MB is advised for huge
// pages before the zeros are written. Throws std::bad_alloc as vector::assign does.
void AssignZeroed(std::vector<unsigned char>& v, std::size_t n);
// v holds n bytes (the first ones kept, the rest zero), advised the same way.
void ResizeLarge(std::vector<unsigned char>& v, std::size_t n);
