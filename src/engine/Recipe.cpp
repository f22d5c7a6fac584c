/*
 * Turns a specification into one render command line and reads such a line back. MakeRecipe writes
 * the effect, seed, level, mix, any changed colour selection and every clamped parameter, each
 * word passed through QuoteWord. ReadRecipe splits the line with SplitCommandLine, reads the
 * options, builds a fresh spec from an effect name or a preset, then applies the seed, the random
 * choice, the mix, the colour settings and the effect's own settings, in that order. spec and the
 * level are written only when every step succeeds.
 */
#include "Recipe.h"

#include "FilterRegistry.h"
#include "Pipeline.h"
#include "Preset.h"
#include "base/CLocale.h"
#include "base/ZrfMath.h"
#include "gdi/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Reals as the shortest text that reads back as the same double: the line
// must make the same bytes, not nearly the same picture.
std::string ExactText(const CParamRow& r) {
    // Texts are drawn as UTF-8 when they are valid UTF-8 and as Windows bytes
    // otherwise: in UTF-8 they draw the same and survive the clipboard.
    if (r.eKind == EParamKind::Text) {
        const std::string sz = r.ToText();
        return gdi::TextToUtf8(sz.data(), sz.size());
    }
    if (r.eKind != EParamKind::Real) return r.ToText();
    char sz[32];
    // With no precision given, to_chars writes the shortest digits that read back as the same
    // double, so a value survives a write and read unchanged.
    const auto res = std::to_chars(sz, sz + sizeof sz, r.RealRef());
    return std::string(sz, res.ptr);
}

// A key as a line of text spells it: keys of Windows bytes in UTF-8, as the
// clipboard and a terminal carry them.
std::string KeyText(const char* pszKey) {
    return gdi::TextToUtf8(pszKey, std::strlen(pszKey));
}

// The first '=' splits, so a value may itself hold '=': "A=b=c" gives key "A" and value "b=c".
// "=5" is refused for its empty key, while "A=" gives an empty value.
bool SplitSetting(const std::string& szSetting, std::string& szKey, std::string& szValue) {
    const std::size_t nEq = szSetting.find('=');
    if (nEq == std::string::npos || nEq == 0) return false;
    szKey = szSetting.substr(0, nEq);
    szValue = szSetting.substr(nEq + 1);
    return true;
}

// The type of the effect named (any case), NULL_FILTER for none, without a word to the user.
int TypeOfName(const std::string& szName) {
    // A linear search of the registry. The first row whose name matches without regard to case
    // wins.
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (strcasecmp(GetFilterRow(iRow).pszName, szName.c_str()) == 0)
            return GetFilterRow(iRow).iType;
    return NULL_FILTER;
}

// The whole string must be the number: "12x" fails the end-pointer test, and an empty string fails
// outright. Both bounds are inclusive.
bool ParseWholeIn(const std::string& s, long long llLo, long long llHi, long long& ll) {
    const auto res = std::from_chars(s.data(), s.data() + s.size(), ll);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() && ll >= llLo &&
           ll <= llHi;
}

} // namespace

const CParamRow* FindSettingRow(const CParamTable& table, const std::string& szSetKey) {
    // "KEY#2" is the second row of a key that repeats (records repeated in an effect).
    std::string szKey = szSetKey;
    int iOccurrence = 0;
    // "RADIUS#2" becomes key "RADIUS" with occurrence 1. A suffix outside 1..1000, or one that is
    // not a number, leaves the '#' in the key, which is then looked up as written. A leading '#'
    // (n == 0) is never split.
    if (const std::size_t n = szKey.rfind('#'); n != std::string::npos && n > 0) {
        long long ll = 0;
        if (ParseWholeIn(szKey.substr(n + 1), 1, 1000, ll)) {
            iOccurrence = static_cast<int>(ll) - 1;
            szKey.resize(n);
        }
    }
    // The exact pass runs over the whole table before any case-insensitive match is tried, so a
    // key spelled exactly wins over a row that differs only in case.
    for (const bool bExact : {true, false}) {
        int iSeen = 0;
        for (const CParamRow& r : table.Rows()) {
            if (r.uFlags & PARAM_ALIAS) continue;
            const bool bSame = bExact ? szKey == r.pszKey || szKey == KeyText(r.pszKey)
                                      : strcasecmp(szKey.c_str(), r.pszKey) == 0;
            // The post-increment makes the first matching row occurrence 0. Only rows that match
            // in this pass are counted.
            if (bSame && iSeen++ == iOccurrence) return &r;
        }
    }
    return nullptr;
}

std::string QuoteWord(const std::string& sz) {
    // An empty word is never plain, so it becomes '' and still reads back as one word.
    const bool bPlain =
        !sz.empty() && sz.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./=,:+-@%") == std::string::npos;
    if (bPlain) return sz;
    std::string s = "'";
    for (char c : sz)
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

std::string MakeRecipe(const CFilSpec& spec, int iAALevel, const std::string& szIn,
                       const std::string& szOut) {
    // A spec with no effect has no recipe.
    if (!spec.Filter()) return {};
    std::string s =
        "zarfex-cli render " + QuoteWord(szIn) + " " + QuoteWord(szOut) + " --effect " +
        QuoteWord(spec.Filter()->GetName()) + " --seed " + std::to_string(spec.m_uSeed) + " --aa " +
        std::to_string(iAALevel) +
        CFormatString(" --mix %d,%d,%d", spec.m_Mix.iGeom, spec.m_Mix.iSharp, spec.m_Mix.iMargin);
    // The colour selection only where it is not the one the effect starts
    // with, and not where the effect has one of its own under the same keys.
    const std::unique_ptr<CFilter> pSafe = spec.Filter()->Clone();
    const CParamTable table = pSafe->Table();
    // A fresh spec of the same type holds the colour selection the effect starts with. Only a
    // selection that differs from it is written out.
    CFilSpec fresh;
    fresh.SetFilter(spec.GetFilterType(), true);
    if (!(fresh.m_Hsv == spec.m_Hsv)) {
        CHsvSelection hsv = spec.m_Hsv;
        CParamTable t;
        hsv.Describe(t);
        t.ClampToRanges();
        // Keys the effect has rows for are left out here. TakeColourSettings hands such keys to
        // the effect, so writing them as colour settings would set the wrong row on reading.
        for (const CParamRow& r : t.Rows())
            if (!table.Find(r.pszKey))
                s += " --set " + QuoteWord(std::string(r.pszKey) + "=" + ExactText(r));
    }
    // Every parameter as the render draws with it: within its range, where
    // the command line accepts it; a repeated record's rows numbered.
    const_cast<CParamTable&>(table).ClampToRanges();
    for (const CParamRow& r : table.Rows()) {
        if (r.uFlags & PARAM_ALIAS) continue;
        // Occurrences count from 0, so the second row of a repeated key is written "#2", the form
        // FindSettingRow reads.
        const int iOccurrence = table.Occurrence(r);
        const std::string szKey =
            KeyText(r.pszKey) + (iOccurrence > 0 ? "#" + std::to_string(iOccurrence + 1) : "");
        s += " --set " + QuoteWord(szKey + "=" + ExactText(r));
    }
    return s;
}

bool SplitCommandLine(const std::string& szLine, std::vector<std::string>& vWords) {
    vWords.clear();
    std::string szWord;
    bool bInWord = false;
    for (std::size_t i = 0; i < szLine.size(); ++i) {
        const char c = szLine[i];
        // bInWord, not a non-empty szWord, decides whether a word ends here, so "a '' b" gives
        // three words, the middle one empty.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (bInWord) vWords.push_back(szWord);
            szWord.clear();
            bInWord = false;
            continue;
        }
        bInWord = true;
        if (c == '\'') {
            // Inside single quotes nothing is special. A quote with no closing partner makes the
            // whole line fail.
            const std::size_t j = szLine.find('\'', i + 1);
            if (j == std::string::npos) return false;
            szWord += szLine.substr(i + 1, j - i - 1);
            i = j;
        } else if (c == '"') {
            std::size_t j = i + 1;
            for (; j < szLine.size() && szLine[j] != '"'; ++j) {
                if (szLine[j] == '\\' && j + 1 < szLine.size() &&
                    std::strchr("\"\\$`", szLine[j + 1]))
                    ++j;
                szWord += szLine[j];
            }
            // The loop ran off the end without finding the closing quote.
            if (j >= szLine.size()) return false;
            i = j;
        } else if (c == '\\') {
            // A backslash as the last character of the line has nothing to escape, and the line is
            // refused.
            if (i + 1 >= szLine.size()) return false;
            // A backslash before the line's end joins the lines.
            if (szLine[i + 1] != '\n') szWord += szLine[i + 1];
            ++i;
        } else {
            szWord += c;
        }
    }
    if (bInWord) vWords.push_back(szWord);
    return true;
}

bool TakeColourSettings(CHsvSelection& hsv, const CFilter& filter,
                        std::vector<std::string>& vSettings, std::string& szError) {
    CParamTable t;
    hsv.Describe(t);
    const CParamTable tEffect = filter.Table();
    bool bChanged = false;
    for (auto it = vSettings.begin(); it != vSettings.end();) {
        std::string szKey, szValue;
        // A key counts as a colour setting only when the effect has no row of that name, which is
        // the same rule MakeRecipe uses to leave such keys out.
        const CParamRow* pRow = SplitSetting(*it, szKey, szValue) && !FindSettingRow(tEffect, szKey)
                                    ? FindSettingRow(t, szKey)
                                    : nullptr;
        if (!pRow) {
            ++it;
            continue;
        }
        // A refused value stops the loop at once. Settings taken before it are already gone from
        // vSettings.
        if (!pRow->FromText(szValue, szError)) return false;
        bChanged = true;
        it = vSettings.erase(it);
    }
    // The RGB side is recomputed once, and only when some setting was taken.
    if (bChanged) hsv.UpdateRgb();
    return true;
}

bool ReadRecipe(const std::string& szLine, SIZE szOriginal, CFilSpec& spec, int& iAALevel,
                std::string& szError) {
    std::vector<std::string> vWords;
    if (!SplitCommandLine(szLine, vWords)) return szError = "a quote is not closed", false;
    std::size_t i = 0;
    // A first word that ends in "zarfex-cli", such as a path to the program, is skipped, then an
    // optional "render". The files after them are plain words, and the loop passes over them.
    if (i < vWords.size() && vWords[i].size() >= 10 &&
        vWords[i].compare(vWords[i].size() - 10, 10, "zarfex-cli") == 0)
        ++i;
    if (i < vWords.size() && vWords[i] == "render") ++i;
    std::string szEffect, szPreset;
    std::vector<std::string> vSettings;
    long long llSeed = 0, llAA = 1;
    bool bSeed = false, bRandom = false, bMix = false;
    CMixRecord mix;
    auto value = [&](std::string& sz) {
        // The option is the last word, so it has no value.
        if (i + 1 >= vWords.size()) return szError = vWords[i] + " needs a value", false;
        sz = vWords[++i];
        return true;
    };
    for (std::string sz; i < vWords.size(); ++i) {
        const std::string& w = vWords[i];
        if (w == "-e" || w == "--effect") {
            if (!value(szEffect)) return false;
        } else if (w == "-p" || w == "--preset") {
            if (!value(szPreset)) return false;
        } else if (w == "-s" || w == "--seed") {
            if (!value(sz)) return false;
            if (!ParseWholeIn(sz, 0, 0xFFFFFFFFLL, llSeed))
                return szError = "the seed must be a whole number 0..4294967295", false;
            bSeed = true;
        } else if (w == "-a" || w == "--aa") {
            if (!value(sz)) return false;
            // Levels 1, 2 and 4 only: 3 falls inside the range but is refused.
            if (!ParseWholeIn(sz, 1, 4, llAA) || llAA == 3)
                return szError = "the anti-alias level must be 1, 2 or 4", false;
        } else if (w == "-m" || w == "--mix") {
            if (!value(sz)) return false;
            int g = 0, sh = 0, m = 0;
            char cEnd = 0;
            // A fourth conversion succeeds only when something follows the third number, so
            // "2,50,10x" returns 4 and is refused.
            if (std::sscanf(sz.c_str(), "%d,%d,%d%c", &g, &sh, &m, &cEnd) != 3 || g < 0 ||
                g >= MIX_GEOMETRIES || sh < 0 || sh > 100 || m < 0 || m > 100)
                return szError = "--mix takes GEOMETRY,SHARPNESS,MARGIN: 0..11,0..100,0..100",
                       false;
            mix = {g, sh, m};
            bMix = true;
        } else if (w == "--set") {
            if (!value(sz)) return false;
            vSettings.push_back(sz);
        } else if (w == "-v" || w == "--vector") {
            // --vector's file name is read and dropped, as the line is read here only for the
            // picture.
            if (!value(sz)) return false;
        } else if (w == "-r" || w == "--random") {
            bRandom = true;
        } else if (w == "-f" || w == "--force") {
        } else if (!w.empty() && w[0] == '-') {
            return szError = "unknown option " + w, false;
        }
    }
    // Exactly one of --effect and --preset must be given: neither and both are refused alike.
    if (szEffect.empty() == szPreset.empty())
        return szError = "the line names no effect (--effect NAME or --preset FILE)", false;
    CFilSpec made;
    if (!szEffect.empty()) {
        const int iType = TypeOfName(szEffect);
        CHsvSelection scratch;
        // Building a default filter into a scratch selection checks that the named effect can be
        // made without touching made.
        if (iType == NULL_FILTER || !CreateDefaultFilter(iType, scratch))
            return szError = "no effect is named '" + szEffect + "'", false;
        made.SetFilter(iType, true);
    } else {
        std::string szName;
        if (!ReadPresetName(szPreset.c_str(), szName))
            return szError = "cannot read the preset " + szPreset, false;
        if (TypeOfName(szName) == NULL_FILTER)
            return szError = "the preset " + szPreset + " names no known effect", false;
        if (!made.RestorePreset(szPreset.c_str()))
            return szError = "cannot load the preset " + szPreset, false;
    }
    // The seed is set before --random draws, so the same seed gives the same random choice. An
    // explicit --mix is applied after and replaces the drawn mix.
    if (bSeed) made.m_uSeed = static_cast<unsigned>(llSeed);
    if (bRandom) {
        SeedRandom(made.m_uSeed);
        made.ChooseMixForFilter();
        made.AutoChooseFilterParams(szOriginal);
    }
    if (bMix) made.m_Mix = mix;
    // Colour settings are taken out first, so every setting still in the list must name a row of
    // the effect.
    if (!TakeColourSettings(made.m_Hsv, *made.Filter(), vSettings, szError)) return false;
    const CParamTable table = made.Filter()->Table();
    for (const std::string& szSetting : vSettings) {
        std::string szKey, szValue;
        if (!SplitSetting(szSetting, szKey, szValue))
            return szError = "--set takes KEY=VALUE, not '" + szSetting + "'", false;
        const CParamRow* pRow = FindSettingRow(table, szKey);
        if (!pRow)
            return szError =
                       std::string(made.GetFilterName()) + " has no parameter '" + szKey + "'",
                   false;
        if (!pRow->FromText(szValue, szError)) return false;
    }
    made.SuppressNewParams();
    // spec and the level change only here, after every setting is accepted.
    spec = made;
    iAALevel = static_cast<int>(llAA);
    return true;
}
