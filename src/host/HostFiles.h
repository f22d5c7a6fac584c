// File copies of the host layer: what a host or the paint program will read
// must never be seen half-written.
#pragma once

#include <string>

// Copies a file's bytes to szTo under a temporary name and renames the copy into
// place: the target is replaced whole or left as it was. A uMode other than 0 is
// given to the copy before the rename (a program copied with its run bit).
bool CopyFileWhole(const std::string& szFrom, const std::string& szTo, unsigned uMode = 0);
