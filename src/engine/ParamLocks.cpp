/*
 * Keeps a filter's list of locked setting names, and reads, writes, resolves and applies it. A
 * name is a row key of the filter's parameter table, with "#n" added for the nth row sharing a
 * key, or one of the two special names for the mix and the colours. Read resolves each stored name
 * against the filter's table, and CopyLockedValues uses the names to choose which rows to copy
 * between two filters of one type.
 */
#include "ParamLocks.h"

#include "Filter.h"
#include "ParamTable.h"
#include "Preset.h"
#include "base/Log.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

bool CParamLocks::IsLocked(const std::string& szKey) const {
    return std::find(m_vKeys.begin(), m_vKeys.end(), szKey) != m_vKeys.end();
}

void CParamLocks::SetLocked(const std::string& szKey, bool bLocked) {
    const auto it = std::find(m_vKeys.begin(), m_vKeys.end(), szKey);
    // Locking a locked key or unlocking an absent one changes nothing, so the list has no
    // duplicates and keeps insertion order, which Write follows.
    if (bLocked && it == m_vKeys.end()) m_vKeys.push_back(szKey);
    if (!bLocked && it != m_vKeys.end()) m_vKeys.erase(it);
}

void CParamLocks::Write(std::FILE* pFile) const {
    for (const std::string& szKey : m_vKeys)
        std::fprintf(pFile, "%s=%s\n", LOCK_PRESET_KEY, szKey.c_str());
}

void CParamLocks::Read(std::FILE* pFile, const CFilter& filter) {
    m_vKeys.clear();
    const std::size_t nPrefix = std::strlen(LOCK_PRESET_KEY);
    char sz[PRESET_LINE_BYTES];
    // Reading stops at end of file or at the first line that is not a lock line, which has already
    // been consumed; the newline and then the carriage return are stripped so CRLF lines match
    // too.
    while (pFile && std::fgets(sz, sizeof sz, pFile)) {
        std::size_t n = std::strlen(sz);
        if (n > 0 && sz[n - 1] == '\n') sz[--n] = '\0';
        if (n > 0 && sz[n - 1] == '\r') sz[--n] = '\0';
        if (strncasecmp(sz, LOCK_PRESET_KEY, nPrefix) != 0 || sz[nPrefix] != '=') break;
        std::string szKey;
        if (ResolveLockKey(filter, sz + nPrefix + 1, szKey))
            SetLocked(szKey, true);
        else
            ZLog(LOG_TRACE, "Preset lock %s: %s has no such setting\n", sz + nPrefix + 1,
                 filter.GetName());
    }
}

std::string LockKeyOf(const CParamTable& table, const CParamRow& row) {
    const int iOccurrence = table.Occurrence(row);
    // Repeated keys are numbered from the second: the third row keyed "m_colBack" locks as
    // "m_colBack#3".
    return iOccurrence == 0 ? std::string(row.pszKey)
                            : std::string(row.pszKey) + "#" + std::to_string(iOccurrence + 1);
}

bool ResolveLockKey(const CFilter& filter, const std::string& szName, std::string& szKey) {
    for (const char* psz : {LOCK_MIX, LOCK_COLOURS})
        if (strcasecmp(szName.c_str(), psz) == 0) return szKey = psz, true;
    const CParamTable table = filter.Table();
    std::string szCaseless;
    for (const CParamRow& r : table.Rows()) {
        if (r.uFlags & PARAM_ALIAS) continue;
        const std::string sz = LockKeyOf(table, r);
        // An exact match wins at once; failing that the first caseless match is used, and the
        // special names are stored in their own spelling.
        if (sz == szName) return szKey = sz, true;
        if (szCaseless.empty() && strcasecmp(sz.c_str(), szName.c_str()) == 0) szCaseless = sz;
    }
    if (szCaseless.empty()) return false;
    szKey = szCaseless;
    return true;
}

std::string LockableKeys(const CFilter& filter) {
    const CParamTable table = filter.Table();
    std::string s;
    for (const CParamRow& r : table.Rows())
        if (!(r.uFlags & PARAM_ALIAS)) s += LockKeyOf(table, r) + " ";
    return s + LOCK_MIX + " " + LOCK_COLOURS;
}

std::string DescribeLocks(const CFilter& filter, const CParamLocks& locks) {
    if (locks.Empty()) return {};
    const CParamTable table = filter.Table();
    std::string s;
    for (const std::string& szKey : locks.Keys()) {
        std::string szWhat = szKey == LOCK_MIX       ? "the mix"
                             : szKey == LOCK_COLOURS ? "the colour selection"
                                                     : szKey;
        // The matching row's caption replaces the key when there is one; '&' and trailing colons
        // are dropped, giving for example "Locked: Brick Width %, the mix".
        for (const CParamRow& r : table.Rows())
            if (!(r.uFlags & PARAM_ALIAS) && LockKeyOf(table, r) == szKey)
                szWhat = table.CaptionOf(r);
        std::erase(szWhat, '&');
        while (!szWhat.empty() && szWhat.back() == ':')
            szWhat.pop_back();
        s += (s.empty() ? "Locked: " : ", ") + szWhat;
    }
    return s;
}

void CopyLockedValues(const CFilter& from, CFilter& to, const CParamLocks& locks) {
    if (locks.Empty() || from.GetType() != to.GetType()) return;
    const CParamTable tFrom = from.Table();
    const CParamTable tTo = to.Table();
    const auto& rowsFrom = tFrom.Rows();
    const auto& rowsTo = tTo.Rows();
    // Rows are paired by position, both tables coming from filters of one type, and a locked value
    // is copied as raw bytes only when both rows hold the same size.
    for (std::size_t i = 0; i < rowsFrom.size() && i < rowsTo.size(); ++i) {
        const CParamRow& r = rowsTo[i];
        if ((r.uFlags & PARAM_ALIAS) || !locks.IsLocked(LockKeyOf(tTo, r))) continue;
        if (rowsFrom[i].ValueBytes() == r.ValueBytes())
            std::memcpy(r.pValue, rowsFrom[i].pValue, r.ValueBytes());
    }
}
