#include "Textures.h"

#include "base/Log.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <unistd.h>

namespace {

std::mutex g_FolderMutex;
std::string g_szTexturesFolder;

// The texture's file in the folder, its name and extension matched without
// regard to case; empty when there is none. Names are plain file names: a
// name that reaches into other folders is refused.
std::string FindTextureFile(const std::string& szFolder, const std::string& szName) {
    if (szName.empty() || szName.find('/') != std::string::npos) return {};
    const std::string szFile = szName + ".JPG";
    const std::string szExact = szFolder + "/" + szFile;
    if (::access(szExact.c_str(), R_OK) == 0) return szExact;
    DIR* pDir = ::opendir(szFolder.c_str());
    if (!pDir) return {};
    std::string szFound;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (strcasecmp(pEntry->d_name, szFile.c_str()) == 0) {
            szFound = szFolder + "/" + pEntry->d_name;
            break;
        }
    }
    ::closedir(pDir);
    return szFound;
}

} // namespace

void SetTexturesFolder(const std::string& szFolder) {
    std::lock_guard lock(g_FolderMutex);
    g_szTexturesFolder = szFolder;
}

std::string GetTexturesFolder() {
    std::lock_guard lock(g_FolderMutex);
    return g_szTexturesFolder;
}

CDADC* AcquireTexture(const char* pszName, SIZE sz, int iStretch) {
    if (!pszName || sz.cx <= 0 || sz.cy <= 0) return nullptr;
    const std::string szPath = FindTextureFile(GetTexturesFolder(), pszName);
    if (szPath.empty()) {
        ZLog(LOG_TRACE, "AcquireTexture, no texture file for %s\n", pszName);
        return nullptr;
    }
    CDADC* pTile = DadcPool().AcquireByFile(szPath.c_str());
    if (!pTile) return nullptr;
    CDADC* pOut = DadcPool().AcquireBySize(sz);
    if (!pOut || !pOut->IsValid() || !pTile->IsValid()) {
        if (pOut) DadcPool().Release(pOut);
        DadcPool().Release(pTile);
        return nullptr;
    }
    // A factor beyond the surface's longer side shows one source pixel either
    // way; keeping it there keeps the tile size within int.
    const int k = std::clamp(iStretch, 1, std::max(sz.cx, sz.cy));
    const std::int64_t tw = std::int64_t(pTile->Width()) * k;
    const std::int64_t th = std::int64_t(pTile->Height()) * k;
    if (tw > INT32_MAX / 2 || th > INT32_MAX / 2) {
        DadcPool().Release(pOut);
        DadcPool().Release(pTile);
        return nullptr;
    }
    gdi::CDC* pDC = pOut->GetDC();
    const int iModeOld = pDC->SetStretchBltMode(gdi::COLORONCOLOR);
    for (std::int64_t y = 0; y < sz.cy; y += th)
        for (std::int64_t x = 0; x < sz.cx; x += tw)
            pDC->StretchBlt(static_cast<int>(x), static_cast<int>(y), static_cast<int>(tw),
                            static_cast<int>(th), pTile->GetDC(), 0, 0, pTile->Width(),
                            pTile->Height(), gdi::SRCCOPY);
    pDC->SetStretchBltMode(iModeOld);
    DadcPool().Release(pTile);
    return pOut;
}
