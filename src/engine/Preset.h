// The preset text format: one "key=value" line per value, read back strictly in
// the order written. Each reader takes the next line, checks that it begins
// with the key it expects (ignoring case), parses the value right after the
// key and the one character following it, and on a mismatch reports the line
// and leaves the value unchanged. The line is consumed either way.
#pragma once

#include "base/WinTypes.h"

#include <cstdio>
#include <memory>
#include <string>

// Line buffers of the readers: longer lines are split and break the sequence.
constexpr int PRESET_LINE_BYTES = 256;
constexpr int PRESET_LIST_LINE_BYTES = 1024;

void SerializeReal(std::FILE* pFile, const char* pszKey, double& v, bool bSave);
void SerializeInt(std::FILE* pFile, const char* pszKey, int& v, bool bSave);
void SerializeUInt(std::FILE* pFile, const char* pszKey, unsigned& v, bool bSave);
void SerializeFlag(std::FILE* pFile, const char* pszKey, bool& v, bool bSave);
// A text buffer of nBytes bytes, terminator included.
void SerializeText(std::FILE* pFile, const char* pszKey, char* pszValue, int nBytes, bool bSave);
void SerializeColour(std::FILE* pFile, const char* pszKey, COLORREF& v, bool bSave);
void SerializeColourList(std::FILE* pFile, const char* pszKey, COLORREF* pColours, int n,
                         bool bSave);

class CFilter;
class CHsvSelection;
class CParamLocks;
struct CMixRecord;

// Writes the preset file: name, seed, colour selection, mix record, then the
// effect's own parameters, then one line per lock. Readers that know no locks
// stop after the effect's lines, so the file reads the same in them. The file
// appears complete or not at all.
bool SaveFilter(const CFilter& filter, const char* pszFileName, unsigned uSeed,
                const CHsvSelection& hsv, const CMixRecord& mix,
                const CParamLocks* pLocks = nullptr);
// Gives the effect and records the values their preset would read back (reals
// rounded as the file writes them), so a picture made from them is the one its
// saved preset remakes. False when the text could not be made in memory.
bool MatchPresetText(CFilter& filter, CHsvSelection& hsv, CMixRecord& mix);
// Reads a preset file into the seed and records and returns the effect it
// names (a default Sepia when the file cannot be opened or is not a regular
// file; none when the name is 64 characters or longer). The locks, when asked
// for, are those the file has after the effect's lines (none in older files).
std::unique_ptr<CFilter> LoadFilter(const char* pszFileName, unsigned& uSeed, CHsvSelection& hsv,
                                    CMixRecord& mix, CParamLocks* pLocks = nullptr);
// The effect name the preset's first line gives, read as LoadFilter reads it
// (empty when that line is not a "Name" line), without a word to the user.
// False when the file is not a regular file that can be read.
bool ReadPresetName(const char* pszFileName, std::string& szName);
