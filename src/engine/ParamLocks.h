// What the user has locked in a specification: effect parameters by their
// preset keys, and the mix and the colour selection as wholes. Whatever draws
// new settings (variations, the wizard for the same effect, the command line)
// keeps the locked ones at their values and draws only the others. A key of a
// record that repeats within an effect carries its number: "Fleck_Angle#2".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CFilter;
struct CParamRow;
class CParamTable;

// The names of the two locks that are not effect parameters.
constexpr const char* LOCK_MIX = "MIX";
constexpr const char* LOCK_COLOURS = "COLOURS";
// The key of the preset lines that follow the effect's own.
constexpr const char* LOCK_PRESET_KEY = "Lock";

class CParamLocks {
public:
    bool IsLocked(const std::string& szKey) const;
    void SetLocked(const std::string& szKey, bool bLocked);
    void Clear() { m_vKeys.clear(); }
    bool Empty() const { return m_vKeys.empty(); }
    // In the order they were locked.
    const std::vector<std::string>& Keys() const { return m_vKeys; }
    friend bool operator==(const CParamLocks&, const CParamLocks&) = default;

    // One "Lock=KEY" line per key.
    void Write(std::FILE* pFile) const;
    // Reads "Lock=KEY" lines up to the end of the file or the first other
    // line; keys the effect does not have are dropped.
    void Read(std::FILE* pFile, const CFilter& filter);

private:
    std::vector<std::string> m_vKeys;
};

// The lock key of a row of the table: its preset key, numbered from the
// second occurrence of a repeated record on.
std::string LockKeyOf(const CParamTable& table, const CParamRow& row);
// The lock key a user's name stands for (exact first, then in any case: a
// parameter's key, MIX or COLOURS); false when the effect has no such key.
bool ResolveLockKey(const CFilter& filter, const std::string& szName, std::string& szKey);
// The keys a user may lock in this effect, for messages.
std::string LockableKeys(const CFilter& filter);
// What is locked, in the words the settings dialogs use: "Locked: Dir 0,
// the mix"; empty when nothing is.
std::string DescribeLocks(const CFilter& filter, const CParamLocks& locks);
// Copies the locked parameters' values of one effect into another of its type.
void CopyLockedValues(const CFilter& from, CFilter& to, const CParamLocks& locks);
