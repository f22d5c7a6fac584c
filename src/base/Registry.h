// The registry layer: text values under key paths such as
// "HKEY_CURRENT_USER\Software\Koblin Software\Zarf13\JPGQUALITY\" (root, backslash,
// subkeys each ending in a backslash, then the value name; an empty name is the
// key's default value). Key paths and value names compare without regard to
// (ASCII) case. The store is one text file shared by every program of the package,
// rewritten atomically, so two processes writing at once keep each other's keys.
#pragma once

#include <string>

// Full path of a value: at most REG_PATH_MAX - 1 characters.
constexpr int REG_PATH_MAX = 1000;

// Reads the text value at a full path. False when the key or value does not exist
// (silently, or with a trace) or on a bad path (with an error).
bool GetRegistryStringValue(const char* pszPath, std::string& szValue);
// Writes the text value at a full path; nothing is written when the stored text is
// already equal. False after an error box.
bool SetRegistryStringValue(const char* pszPath, const char* pszValue);

// Checks that a full path begins with a known root followed by a backslash; shows
// "GIKS:Bad initial key value:\n%s" otherwise.
bool CheckRegistryRoot(const char* pszPath);

// Settings: the value at pszBase + pszSub + "\". The base ends with a backslash,
// the name neither begins nor ends with one. The result always holds a usable value
// (the default when the value is missing or unusable); false on bad arguments, and
// for booleans when the stored text is neither "0" nor "1".
bool GetRegBaseAndSubStringValue(const char* pszBase, const char* pszSub, const char* pszDefault,
                                 std::string& szResult);
bool GetRegBaseAndSubIntValue(const char* pszBase, const char* pszSub, int iDefault, int& iResult);
bool GetRegBaseAndSubRealValue(const char* pszBase, const char* pszSub, double dDefault,
                               double& dResult);
bool GetRegBaseAndSubBoolValue(const char* pszBase, const char* pszSub, bool bDefault,
                               bool& bResult);

bool SetRegBaseAndSubStringValue(const char* pszBase, const char* pszSub, const char* pszValue);
bool SetRegBaseAndSubIntValue(const char* pszBase, const char* pszSub, int iValue);
bool SetRegBaseAndSubRealValue(const char* pszBase, const char* pszSub, double dValue);
bool SetRegBaseAndSubBoolValue(const char* pszBase, const char* pszSub, bool bValue);

// Conversions of stored texts, in the C locale whatever the process locale:
// leading white space, optional sign, then as many digits as fit ("12abc" is 12,
// "abc" is 0; out-of-range integers saturate). Reals are written "%12.6f".
int RegTextToInt(const char* pszText);
double RegTextToReal(const char* pszText);
std::string RegRealToText(double dValue);

// The user's home for every per-user folder: $ZARFEX_HOME when set, else $HOME,
// else the password database.
std::string ZarfexHomeFolder();
// An XDG base folder: the variable (say XDG_CONFIG_HOME) when it holds an absolute
// path and ZARFEX_HOME is not set, else <home>/<szUnderHome> (say ".config").
std::string UserBaseFolder(const char* pszXdgVariable, const char* pszUnderHome);
// UserBaseFolder("XDG_CONFIG_HOME", ".config") + "/zarfex".
std::string ZarfexConfigFolder();
// ZarfexConfigFolder() + "/registry".
std::string DefaultRegistryFile();

// The file in use; an empty path (the start) means DefaultRegistryFile(). Tests
// point the layer at a file of their own.
void SetRegistryFile(const std::string& szPath);
std::string GetRegistryFile();
