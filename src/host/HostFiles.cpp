// File copies of the host layer.
#include "host/HostFiles.h"

#include "base/FileUtil.h"

#include <cstdio>
#include <sys/stat.h>

bool CopyFileWhole(const std::string& szFrom, const std::string& szTo, unsigned uMode) {
    std::FILE* pIn = std::fopen(szFrom.c_str(), "rb");
    if (pIn == nullptr) return false;
    CAtomicFile file(szTo);
    bool bOk = file.Open();
    char aBuffer[65536];
    std::size_t n = 0;
    while (bOk && (n = std::fread(aBuffer, 1, sizeof aBuffer, pIn)) > 0)
        bOk = file.Write(aBuffer, n);
    // A failed read also ends the loop with fread returning 0, so ferror is what tells a read
    // error apart from end of file.
    bOk = bOk && !std::ferror(pIn);
    std::fclose(pIn);
    if (!bOk || !file.Close()) return false;
    // The mode goes on the temporary name before Commit, so the target appears with its run bit
    // already set.
    if (uMode != 0 && ::chmod(file.TempName().c_str(), uMode) != 0) return false;
    return file.Commit();
}
