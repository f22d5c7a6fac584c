// A picture's recipe: the one "zarfex-cli render" line that remakes it from
// its original, every setting spelled out (effect, seed, anti-alias level,
// mix, colour selection when it is not the effect's own, and every
// parameter), so the line needs no file beside it. The reader takes such a
// line, or any render line a user wrote, back into a specification.
#pragma once

#include "base/WinTypes.h"

#include <string>
#include <vector>

class CFilSpec;
class CFilter;
class CHsvSelection;
class CParamTable;
struct CParamRow;

// The render command for the specification at the level, reading szIn and
// writing szOut.
std::string MakeRecipe(const CFilSpec& spec, int iAALevel, const std::string& szIn,
                       const std::string& szOut);

// Reads a render command line (with or without "zarfex-cli render", the
// files, --force and --vector, which are passed over) into spec and the
// level. --random draws as the command line does, for an original of
// szOriginal. False with the reason when the line does not make a picture.
bool ReadRecipe(const std::string& szLine, SIZE szOriginal, CFilSpec& spec, int& iAALevel,
                std::string& szError);

// Splits a command line as a shell does: blanks separate words, single
// quotes keep everything, double quotes and backslashes as in sh.
bool SplitCommandLine(const std::string& szLine, std::vector<std::string>& vWords);
// A word as sh reads it back unchanged: quoted when it needs to be.
std::string QuoteWord(const std::string& sz);

// Takes the colour selection's KEY=VALUE settings ("HSV_Hue=120") out of
// vSettings into hsv, except keys the effect has rows of its own for; false
// with the reason for a value it refuses.
bool TakeColourSettings(CHsvSelection& hsv, const CFilter& filter,
                        std::vector<std::string>& vSettings, std::string& szError);
// The row a --set key names: exactly (or as the UTF-8 text of a key of
// Windows bytes), else in any case; "KEY#2" names the second row of a key
// that repeats. Alias rows are never named. Null for none.
const CParamRow* FindSettingRow(const CParamTable& table, const std::string& szKey);
