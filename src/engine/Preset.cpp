#include "Preset.h"

#include "base/CLocale.h"
#include "base/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// One line as the readers see it: at most nBytes - 1 characters (a longer
// line is split), the newline and a carriage return taken off, and zeros
// beyond the end so that fixed offsets past a short line read as 0.
struct CLine {
    char sz[PRESET_LIST_LINE_BYTES * 2] = {};
    bool bGot = false;
};

void ReadLine(std::FILE* pFile, int nBytes, CLine& line) {
    std::memset(line.sz, 0, sizeof line.sz);
    line.bGot = pFile && std::fgets(line.sz, nBytes, pFile) != nullptr;
    std::size_t n = std::strlen(line.sz);
    if (n > 0 && line.sz[n - 1] == '\n') line.sz[--n] = '\0';
    if (n > 0 && line.sz[n - 1] == '\r') line.sz[--n] = '\0';
}

// The value of the expected key, or nullptr after reporting the mismatch.
const char* Expect(const CLine& line, const char* pszKey) {
    const std::size_t nKey = std::strlen(pszKey);
    if (line.bGot && strncasecmp(line.sz, pszKey, nKey) == 0) return line.sz + nKey + 1;
    Message("Error reading preset. Expected %s\nbut got %s", pszKey, line.sz);
    return nullptr;
}

const char* ReadValue(std::FILE* pFile, const char* pszKey, int nBytes, CLine& line) {
    ReadLine(pFile, nBytes, line);
    return Expect(line, pszKey);
}

} // namespace

void SerializeReal(std::FILE* pFile, const char* pszKey, double& v, bool bSave) {
    if (bSave) {
        std::fputs(CFormatString("%s=%24.12f\n", pszKey, v).c_str(), pFile);
        return;
    }
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line)) v = CAtof(p);
}

void SerializeInt(std::FILE* pFile, const char* pszKey, int& v, bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=%d\n", pszKey, v);
        return;
    }
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line)) v = CAtoi(p);
}

void SerializeUInt(std::FILE* pFile, const char* pszKey, unsigned& v, bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=%d\n", pszKey, static_cast<int>(v)); // a signed decimal
        return;
    }
    // What was written reads back as it was; a value written by hand as an
    // unsigned number (4294967295) means that number, saturated beyond.
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line)) {
        const long long ll = std::strtoll(p, nullptr, 10);
        v = ll < 0              ? static_cast<unsigned>(CAtoi(p))
            : ll > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                : unsigned(ll);
    }
}

void SerializeFlag(std::FILE* pFile, const char* pszKey, bool& v, bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=%d\n", pszKey, v ? 1 : 0);
        return;
    }
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line)) v = CAtoi(p) > 0;
}

void SerializeText(std::FILE* pFile, const char* pszKey, char* pszValue, int nBytes, bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=%s\n", pszKey, pszValue);
        return;
    }
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line)) {
        std::strncpy(pszValue, p, std::size_t(nBytes - 1));
        pszValue[nBytes - 1] = '\0';
    }
}

void SerializeColour(std::FILE* pFile, const char* pszKey, COLORREF& v, bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=%03d %03d %03d\n", pszKey, GetRValue(v), GetGValue(v),
                     GetBValue(v));
        return;
    }
    CLine line;
    if (const char* p = ReadValue(pFile, pszKey, PRESET_LINE_BYTES, line))
        v = RGB(CAtoi(p), CAtoi(p + 4), CAtoi(p + 8));
}

void SerializeColourList(std::FILE* pFile, const char* pszKey, COLORREF* pColours, int n,
                         bool bSave) {
    if (bSave) {
        std::fprintf(pFile, "%s=", pszKey);
        for (int i = 0; i < n; ++i)
            std::fprintf(pFile, "%03d %03d %03d,", GetRValue(pColours[i]), GetGValue(pColours[i]),
                         GetBValue(pColours[i]));
        std::fputc('\n', pFile);
        return;
    }
    CLine line;
    const char* p = ReadValue(pFile, pszKey, PRESET_LIST_LINE_BYTES, line);
    if (!p) return;
    // Entries at a stride of 12 characters; the line buffer has room for the
    // longest list the format knows, zeros beyond what was read.
    for (int i = 0; i < n; ++i) {
        const char* q = p + 12 * i;
        if (q + 12 > line.sz + sizeof line.sz) break;
        pColours[i] = RGB(CAtoi(q), CAtoi(q + 4), CAtoi(q + 8));
    }
}

// ---- preset files ----

#include "Filter.h"
#include "FilterRegistry.h"
#include "HsvSelection.h"
#include "Mix.h"
#include "ParamLocks.h"
#include "base/FileUtil.h"
#include "base/Log.h"

bool SaveFilter(const CFilter& filter, const char* pszFileName, unsigned uSeed,
                const CHsvSelection& hsv, const CMixRecord& mix, const CParamLocks* pLocks) {
    CAtomicFile file(pszFileName ? pszFileName : "");
    if (!pszFileName || !file.Open()) {
        Message("Can't save filter\n");
        return false;
    }
    std::FILE* pFile = file.Get();
    char szName[PRESET_LINE_BYTES];
    std::snprintf(szName, sizeof szName, "%s", filter.GetName());
    SerializeText(pFile, "Name", szName, sizeof szName, true);
    int iSeed = static_cast<int>(uSeed);
    SerializeInt(pFile, "Seed", iSeed, true);
    CHsvSelection hsvCopy = hsv;
    CMixRecord mixCopy = mix;
    CParamTable t;
    hsvCopy.Describe(t);
    mixCopy.Describe(t);
    t.Serialize(pFile, true);
    const_cast<CFilter&>(filter).Serialize(pFile, true);
    if (pLocks) pLocks->Write(pFile);
    if (!file.Commit()) {
        Message("Can't save filter\n");
        return false;
    }
    return true;
}

bool MatchPresetText(CFilter& filter, CHsvSelection& hsv, CMixRecord& mix) {
    char* pText = nullptr;
    std::size_t uSize = 0;
    std::FILE* pOut = ::open_memstream(&pText, &uSize);
    if (!pOut) return false;
    {
        CParamTable t;
        hsv.Describe(t);
        mix.Describe(t);
        t.Serialize(pOut, true);
    }
    filter.Serialize(pOut, true);
    const bool bWritten = std::fclose(pOut) == 0;
    std::FILE* pIn = bWritten && uSize > 0 ? ::fmemopen(pText, uSize, "r") : nullptr;
    if (pIn) {
        CParamTable t;
        hsv.Describe(t);
        mix.Describe(t);
        t.Serialize(pIn, false);
        filter.Serialize(pIn, false);
        std::fclose(pIn);
    }
    std::free(pText);
    return pIn != nullptr;
}

namespace {

// Opens a preset for reading. Only regular files: a folder reads as an empty
// file, a pipe would block the program and a device may never end.
std::FILE* OpenPreset(const char* pszFileName) {
    struct stat st {};
    if (!pszFileName || ::stat(pszFileName, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::fopen(pszFileName, "r");
}

} // namespace

bool ReadPresetName(const char* pszFileName, std::string& szName) {
    szName.clear();
    std::FILE* pFile = OpenPreset(pszFileName);
    if (!pFile) return false;
    CLine line;
    ReadLine(pFile, PRESET_LINE_BYTES, line);
    std::fclose(pFile);
    // As SerializeText reads it: the value after "Name" and one character.
    if (line.bGot && strncasecmp(line.sz, "Name", 4) == 0) szName = line.sz + 5;
    return true;
}

std::unique_ptr<CFilter> LoadFilter(const char* pszFileName, unsigned& uSeed, CHsvSelection& hsv,
                                    CMixRecord& mix, CParamLocks* pLocks) {
    if (pLocks) pLocks->Clear();
    std::FILE* pFile = OpenPreset(pszFileName);
    if (!pFile) {
        Message("Can't load filter from\n%s", pszFileName ? pszFileName : "");
        CHsvSelection scratch;
        return CreateDefaultFilter("Sepia", scratch);
    }
    char szName[PRESET_LINE_BYTES] = {};
    SerializeText(pFile, "Name", szName, sizeof szName, false);
    int iSeed = static_cast<int>(uSeed);
    SerializeInt(pFile, "Seed", iSeed, false);
    uSeed = static_cast<unsigned>(iSeed);
    CParamTable t;
    hsv.Describe(t);
    mix.Describe(t);
    t.Serialize(pFile, false);
    // A scratch record: the factory's smoothing must not replace the one just read.
    CHsvSelection scratch;
    std::unique_ptr<CFilter> pFilter = CreateDefaultFilter(szName, scratch);
    if (!pFilter) {
        std::fclose(pFile);
        return nullptr;
    }
    ZLog(LOG_TRACE, "About to load %s\n", szName);
    pFilter->Serialize(pFile, false);
    if (pLocks) pLocks->Read(pFile, *pFilter);
    std::fclose(pFile);
    return pFilter;
}
