/*
 * Builds the HTML fragments of the manual's first page: one table row per accelerator with its key
 * text and command text, one list item per mix geometry, and a gallery of numbered effect
 * pictures. Every text from the program passes through HtmlEscape before it goes into the markup.
 */
#include "HelpText.h"

#include "engine/Mix.h"

#include <cstdio>

namespace helpgen {

namespace {

// Commands the menus do not name.
struct CExtraText {
    int iCommand;
    const char* pszText;
};

// These are checked before the menu text, but only for commands that have a handler.
constexpr CExtraText EXTRA_TEXTS[] = {
    {57670, "Open this manual"},
    {57669, "Open this manual"},
    {ID_STOP, "Stop making the image"},
    {32814, "Undo is not used: a reminder of how to move among your images"},
};

} // namespace

// Escapes the four characters that matter in element text and in double-quoted attributes; a
// single quote passes through unchanged.
std::string HtmlEscape(const std::string& sz) {
    std::string s;
    for (char c : sz) {
        switch (c) {
        case '&':
            s += "&amp;";
            break;
        case '<':
            s += "&lt;";
            break;
        case '>':
            s += "&gt;";
            break;
        case '"':
            s += "&quot;";
            break;
        default:
            s += c;
        }
    }
    return s;
}

std::string KeyText(const CKeyBinding& key) {
    // A mouse binding ignores the modifiers and the key name. Otherwise the order is Ctrl, Shift,
    // Alt, then "Num " for the keypad: Ctrl and Shift on key S give "Ctrl+Shift+S".
    if (key.uFlags & KEYF_MOUSE) return "Double click";
    std::string sz;
    if (key.uMods & KEYMOD_CTRL) sz += "Ctrl+";
    if (key.uMods & KEYMOD_SHIFT) sz += "Shift+";
    if (key.uMods & KEYMOD_ALT) sz += "Alt+";
    if (key.uFlags & KEYF_KEYPAD) sz += "Num ";
    return sz + key.pszKey;
}

std::string CommandText(int iCommand) {
    if (!HasHandler(iCommand)) return "Not used";
    for (const CExtraText& extra : EXTRA_TEXTS)
        if (extra.iCommand == iCommand) return extra.pszText;
    const CCommand* pCmd = FindCommand(iCommand);
    if (!pCmd || !pCmd->pszMenuText) return "";
    std::string sz;
    // Stops at the first tab and drops ampersands, so "&Open\tCtrl+O" gives "Open".
    for (const char* p = pCmd->pszMenuText; *p && *p != '\t'; ++p)
        if (*p != '&') sz += *p;
    return sz;
}

std::string KeysTable() {
    std::string sz;
    for (const CKeyBinding& key : AcceleratorTable()) {
        char szId[32];
        std::snprintf(szId, sizeof szId, "%d", key.iCommand);
        sz += "<tr data-command=\"" + std::string(szId) + "\"><td class=\"key\"><kbd>" +
              HtmlEscape(KeyText(key)) + "</kbd></td><td>" + HtmlEscape(CommandText(key.iCommand)) +
              "</td></tr>\n";
    }
    return sz;
}

std::string MixList() {
    std::string sz;
    for (int i = 0; i < MIX_GEOMETRIES; ++i)
        sz += "<li>" + HtmlEscape(GetMixTypeDesc(i)) + "</li>\n";
    return sz;
}

std::string Gallery(const std::vector<std::string>& vNames) {
    if (vNames.empty()) return "<p>No effect is built in this copy of Zarfex.</p>\n";
    std::string sz = "<div class=\"gallery\">\n";
    for (std::size_t i = 0; i < vNames.size(); ++i) {
        char szFile[48];
        // Numbered from 1, three digits wide, in the order of vNames: the third name links to
        // gallery/effect-003.png.
        std::snprintf(szFile, sizeof szFile, "gallery/effect-%03zu.png", i + 1);
        const std::string szName = HtmlEscape(vNames[i]);
        sz += "<figure><img src=\"" + std::string(szFile) + "\" alt=\"" + szName + "\" title=\"" +
              szName + "\"></figure>\n";
    }
    return sz + "</div>\n";
}

} // namespace helpgen
