/*
 * These are the static tables of commands (id, menu text, second text, owner and rule bits), key
 * bindings, the PRO and context menus and the toolbar, exposed as spans. IsCommandEnabled finds a
 * command by id and refuses document and view commands while no document is open. It then tests
 * every bit set in the command's rule through ConditionHolds against a CCommandState snapshot, and
 * every bit must hold. Recent-file menu entries shorten long paths to their last 40 characters,
 * counting UTF-8 code points where the text is valid UTF-8, and double ampersands. ProTitle
 * inserts the PRO mark after the program name in a title.
 */
#include "app/Commands.h"

namespace {

using O = ECommandOwner;

// Conditions shared by many rows.
constexpr unsigned IDLE_IMAGE = CMDR_IDLE | CMDR_DOCUMENT | CMDR_IMAGE;
// IDLE_DOC leaves out CMDR_IMAGE, for commands that need a document but no shown image.
constexpr unsigned IDLE_DOC = CMDR_IDLE | CMDR_DOCUMENT;
// GEN and ZOOM are single bits whose checks include idleness: IsGeneratable also needs a sequence
// that is not full, and IsZoomable needs the frame shown.
constexpr unsigned GEN = CMDR_GENERATABLE;
constexpr unsigned ZOOM = CMDR_ZOOMABLE;

// FindCommand takes the first row with a given id, so ids must not repeat here. HasHandler is true
// only for ids listed in this table.
constexpr CCommand s_aCommands[] = {
    // File
    {32782, "&Open image file...\tCtrl-O", nullptr, O::App, CMDR_IDLE},
    {57603, "&Save image file...\tCtrl-S", nullptr, O::View, IDLE_IMAGE},
    {57604, nullptr, nullptr, O::View, IDLE_IMAGE},
    {57602, "Close image file", nullptr, O::Framework, IDLE_DOC},
    {32869, "Save the Scenara Image", nullptr, O::View, IDLE_IMAGE | CMDR_HOST_EDITOR},
    {57606, "Printer Setup...", nullptr, O::Framework, IDLE_DOC},
    {57607, "&Print...\tCtrl-P", nullptr, O::View, IDLE_IMAGE},
    {57665, "E&xit\tAlt-F4", nullptr, O::Framework, CMDR_NO_THREAD},
    {32839, nullptr, nullptr, O::App, CMDR_IDLE | CMDR_RECENT_SLOT},
    {32840, nullptr, nullptr, O::App, CMDR_IDLE | CMDR_RECENT_SLOT},
    {32841, nullptr, nullptr, O::App, CMDR_IDLE | CMDR_RECENT_SLOT},
    {32842, nullptr, nullptr, O::App, CMDR_IDLE | CMDR_RECENT_SLOT},
    // Edit
    {57634, "&Copy to clipboard\tCtrl+C", nullptr, O::View, IDLE_IMAGE},
    {32856, "Copy Bordered...", nullptr, O::View, IDLE_IMAGE},
    {57637, "&Paste from clipboard\tCtrl+V", nullptr, O::App, CMDR_IDLE | CMDR_NO_THREAD},
    {32855, "Paste Bordered...", nullptr, O::App, CMDR_IDLE},
    {32770, "Copy-Paste &Internal\tF10", nullptr, O::View, IDLE_IMAGE},
    // Sequence
    {32803, "Revert to &Original\tO", nullptr, O::Doc,
     CMDR_IDLE | CMDR_HAS_ENTRIES | CMDR_CURRENT_GENERATED},
    {32773, "&Back\tLeft Arrow", nullptr, O::Doc,
     CMDR_IDLE | CMDR_SEVERAL_ENTRIES | CMDR_CURRENT_GENERATED},
    {32774, "&Forward\tRight Arrow", nullptr, O::Doc,
     CMDR_IDLE | CMDR_SEVERAL_ENTRIES | CMDR_NOT_AT_LAST},
    {32801, "&Last", nullptr, O::Doc, CMDR_IDLE | CMDR_HAS_ENTRIES | CMDR_NOT_AT_LAST},
    {32788, "Choose Effect\tF6", "Choose &Effect\tF6", O::Doc, GEN},
    {32769, "&Wizard chooses all\tF7", nullptr, O::Doc, GEN},
    {32780, "&Variations on theme\tF8", nullptr, O::Doc, GEN | CMDR_CURRENT_GENERATED},
    {32843, "Make a Vignette\tF11", nullptr, O::Doc, GEN},
    {32771, "Sequence &Overview", "&Sequence Overview", O::Doc, CMDR_IDLE},
    {32853, "Multiple Images...\tF12", nullptr, O::Doc, GEN},
    {32857, "Magic Framer\t\"F\"", nullptr, O::App, IDLE_DOC},
    {32864, "Delete Image...", nullptr, O::Doc,
     CMDR_IDLE | CMDR_SEVERAL_ENTRIES | CMDR_CURRENT_GENERATED},
    {32781, "Effect &Settings\tF9", nullptr, O::Doc, GEN | CMDR_SEVERAL_ENTRIES},
    {32786, "Image &Quality\tQ", nullptr, O::Doc, CMDR_IDLE},
    {32804, "Image &Properties", nullptr, O::Doc, CMDR_ALWAYS},
    // View
    {32850, "View Size &30%", nullptr, O::View, ZOOM},
    {32809, "View Size &50%", nullptr, O::View, ZOOM},
    {32851, "View Size &70%", nullptr, O::View, ZOOM},
    {32811, "View Size &Normal\tCtrl-W", nullptr, O::View, ZOOM},
    {32806, "Zoom &In\tNum+", nullptr, O::View, ZOOM | CMDR_ZOOM_IN_ROOM},
    {32807, "Zoom &Out\tNum -", nullptr, O::View, ZOOM | CMDR_ZOOM_OUT_ROOM},
    {59392, "&Toolbar", nullptr, O::Framework, CMDR_ALWAYS},
    // Window and Help
    {57650, "&Cascade", nullptr, O::Framework, CMDR_ALWAYS},
    {57651, "&Tile", nullptr, O::Framework, CMDR_ALWAYS},
    {57667, "&Help Topics\tF1", nullptr, O::Framework, CMDR_ALWAYS},
    {57670, nullptr, nullptr, O::Framework, CMDR_ALWAYS},
    {57669, nullptr, nullptr, O::Framework, CMDR_ALWAYS},
    {105, "Helpful T&ip...", nullptr, O::App, CMDR_ALWAYS},
    {57664, "&About Zarfex", nullptr, O::App, CMDR_ALWAYS},
    // PRO
    {32865, "Save &vectors...\tShft-Alt-V", nullptr, O::Doc,
     CMDR_IDLE | CMDR_CURRENT_GENERATED | CMDR_VECTOR_EFFECT},
    {32866, "Save &preset...\tShft-Alt-S", nullptr, O::Doc, CMDR_IDLE | CMDR_CURRENT_GENERATED},
    {32867, "&Load preset...\tShft-Alt-L", nullptr, O::Doc, CMDR_IDLE},
    {32861, "Twiddle effect...\tCtrl-F8", nullptr, O::Doc, GEN | CMDR_CURRENT_GENERATED},
    {32863, "Paste &resized...", nullptr, O::App, CMDR_IDLE},
    {32871, "&New gradient image...", nullptr, O::App, CMDR_IDLE},
    {32870, "PRO &Options...", nullptr, O::App, CMDR_ALWAYS},
    {1019, "&Advanced Selection...", nullptr, O::Doc, GEN},
    {32872, "Install as plugin...", nullptr, O::App, CMDR_IDLE},
    // Toolbar and keys only
    {ID_STOP, nullptr, nullptr, O::App, CMDR_NOT_IDLE},
    {32814, nullptr, nullptr, O::Frame, CMDR_IDLE},
};

// These short names keep the key table rows on one line each.
constexpr unsigned B = KEYF_BARE;
constexpr unsigned C = KEYMOD_CTRL;
constexpr unsigned S = KEYMOD_SHIFT;
constexpr unsigned A = KEYMOD_ALT;
constexpr unsigned N = KEYMOD_NONE;

// Each row gives a command id, a second id, the key name, its modifiers and its flags. Several
// rows may name one command; for example, 57634 is bound to both Ctrl+C and Ctrl+Ins.
constexpr CKeyBinding s_aKeys[] = {
    {32782, 32782, "O", C, 0},
    {57603, 57603, "S", C, 0},
    {57607, 57607, "P", C, 0},
    {57665, 57665, "F4", A, 0},
    {57634, 57634, "C", C, 0},
    {57634, 57634, "Ins", C, 0},
    {57637, 57637, "V", C, 0},
    {57637, 57637, "Ins", S, 0},
    {32770, 32770, "F10", N, B},
    {32770, 32770, "I", C, 0},
    {32803, 32803, "O", N, B},
    {32773, 32828, "Left", N, B},
    {32774, 32829, "Right", N, B},
    {32774, 32774, "Y", C, 0},
    {32801, 32801, "L", N, B},
    {32788, 32788, "F6", N, B},
    {32788, 32788, "E", N, B},
    {32769, 32769, "F7", N, B},
    {32769, 32769, "G", N, B},
    {32780, 32780, "F8", N, B},
    {32843, 32843, "F11", N, B},
    {32843, 32843, "V", N, B},
    {32853, 32853, "F12", N, B},
    {32857, 32857, "F", N, B},
    {32864, 32864, "Del", N, B},
    {32781, 32781, "F9", N, B},
    {32781, 32781, "DoubleClick", N, KEYF_MOUSE},
    {32786, 32786, "Q", N, B},
    {32811, 32811, "W", C, 0},
    {32811, 32811, "N", C | A, 0},
    {32806, 32806, "+", N, B | KEYF_KEYPAD},
    {32806, 32806, "+", C, KEYF_KEYPAD},
    {32807, 32807, "-", N, B | KEYF_KEYPAD},
    {32807, 32807, "-", C, KEYF_KEYPAD},
    {57670, 57670, "F1", N, B},
    {57669, 57669, "F1", S, 0},
    {32865, 32865, "V", S | A, 0},
    {32866, 32866, "S", S | A, 0},
    {32867, 32867, "L", S | A, 0},
    {32861, 32861, "F8", C, 0},
    {1019, 1019, "S", N, B},
    {ID_STOP, ID_STOP, "Esc", N, B},
    {32814, 32814, "Z", C, 0},
    // In the table but without a handler: they do nothing.
    {32768, 32768, "M", N, B},
    {57643, 57643, "Backspace", A, 0},
    {57635, 57635, "X", C, 0},
    {57635, 57635, "Del", S, 0},
    {57681, 57681, "F6", S, 0},
};

// These rows repeat the ids and texts of the PRO rows in s_aCommands. Their enabling comes from
// IsCommandEnabled by id.
constexpr CMenuItem s_aProMenu[] = {
    {32865, "Save &vectors...\tShft-Alt-V"},
    {32866, "Save &preset...\tShft-Alt-S"},
    {32867, "&Load preset...\tShft-Alt-L"},
    {32861, "Twiddle effect...\tCtrl-F8"},
    {32863, "Paste &resized..."},
    {32871, "&New gradient image..."},
    {32870, "PRO &Options..."},
    {1019, "&Advanced Selection..."},
    {32872, "Install as plugin..."},
};

// These texts differ from the command table's texts for the same ids, but the enabling still comes
// from the id.
constexpr CMenuItem s_aContextMenu[] = {
    {32788, "Choose &Effect...\tF6"},
    {32769, "&Wizard Creates\tF7"},
    {32781, "Effect &Settings...\tF9"},
    {32770, "Internal Copy/Paste\tF10"},
    {57634, "Copy to clipboard\tCtl-C"},
    {32803, "Revert to &Original\tO"},
    {32801, "Go to &Last image\tL"},
    {32804, "&Image Properties..."},
    {32864, "Delete Image...\tDEL"},
    {32869, "Save to Scenara"},
    {32870, "PRO Options"},
};

// ID_SEPARATOR entries split the buttons into the groups noted at the line ends.
constexpr int s_aToolbar[] = {
    32782,        57603,   57607,        ID_SEPARATOR, // file
    57634,        57637,   ID_SEPARATOR,               // clipboard
    32788,        32769,   32853,        32857,        32780, 32781, 32843,
    32770,        ID_STOP,                                                         // making images
    ID_SEPARATOR, 32803,   32773,        32771,        32774, 32801, ID_SEPARATOR, // the sequence
    32806,        32807,   32811,        ID_SEPARATOR,                             // zoom
    32786,                                                                         // quality
};

// Being idle needs the idle flag and also no running thread.
bool IsIdle(const CCommandState& st) {
    return st.bIdle && !st.bThreadRunning;
}

// Whether one condition holds for command iId.
bool ConditionHolds(unsigned uCond, int iId, const CCommandState& st) {
    // c is the current entry's index and n is the number of entries.
    const int c = st.iCurrImage;
    const int n = st.nEntries;
    switch (uCond) {
    case CMDR_IDLE:
        return IsIdle(st);
    case CMDR_NO_THREAD:
        return !st.bThreadRunning;
    case CMDR_NOT_IDLE:
        return !IsIdle(st);
    case CMDR_DOCUMENT:
        return st.bDocumentOpen;
    case CMDR_IMAGE:
        return st.bViewHasImage;
    case CMDR_HOST_EDITOR:
        return st.bHostEditor;
    case CMDR_GENERATABLE:
        return IsGeneratable(st);
    case CMDR_HAS_ENTRIES:
        return n > 0;
    case CMDR_SEVERAL_ENTRIES:
        return n > 1;
    case CMDR_CURRENT_GENERATED:
        // Only the first entry, index 0, fails this test.
        return c > 0;
    case CMDR_NOT_AT_LAST:
        // Below the last entry, so that a stale index never steps past the end.
        return c < n - 1;
    case CMDR_RECENT_SLOT: {
        // Recent-file ids map to slots from ID_FILE_MRU_FIRST. An id outside the MRU_COUNT slots
        // fails before the array is indexed.
        const int i = iId - ID_FILE_MRU_FIRST;
        return i >= 0 && i < MRU_COUNT && !st.abRecentSlotEmpty[i];
    }
    case CMDR_ZOOMABLE:
        return IsZoomable(st);
    case CMDR_ZOOM_IN_ROOM:
        return st.iZoomPcent < ZOOM_PCENT_MAX;
    case CMDR_ZOOM_OUT_ROOM:
        return st.iZoomPcent > ZOOM_PCENT_MIN;
    case CMDR_VECTOR_EFFECT:
        return st.bVectorEffect;
    // An unhandled bit fails, so a rule that uses it leaves the command disabled.
    default:
        return false;
    }
}

// The length in characters of a valid UTF-8 text, or -1 when it is not valid UTF-8.
long Utf8Length(const std::string& sz) {
    long nChars = 0;
    for (size_t i = 0; i < sz.size();) {
        const unsigned char b = static_cast<unsigned char>(sz[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
        // is 4. A continuation or any other lead byte gives 0. For example, 0xC3 >> 5 is 6, so it
        // starts a 2-byte character.
        size_t nLen = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
        // A zero length or a sequence cut off by the end of the text makes the whole text invalid.
        if (nLen == 0 || i + nLen > sz.size()) return -1;
        for (size_t k = 1; k < nLen; ++k)
            if ((static_cast<unsigned char>(sz[i + k]) & 0xC0) != 0x80) return -1;
        i += nLen;
        ++nChars;
    }
    return nChars;
}

// The last nKeep characters of a text: code points when it is UTF-8, else bytes, so a
// shortened name never starts inside a character.
std::string LastChars(const std::string& sz, size_t nKeep) {
    const long nChars = Utf8Length(sz);
    // For text that is not UTF-8, the last nKeep bytes are kept. The caller only asks for fewer
    // than the text's length, so substr stays in range.
    if (nChars < 0) return sz.substr(sz.size() - nKeep);
    size_t iStart = sz.size();
    // The loop walks back from the end and counts every byte that is not 10xxxxxx as a character
    // start, stopping at the nKeep-th one. For 41 two-byte characters and nKeep = 40, iStart ends
    // at byte 2.
    for (size_t nSeen = 0; nSeen < nKeep && iStart > 0;) {
        --iStart;
        if ((static_cast<unsigned char>(sz[iStart]) & 0xC0) != 0x80) ++nSeen;
    }
    return sz.substr(iStart);
}

size_t CharCount(const std::string& sz) {
    const long nChars = Utf8Length(sz);
    // Invalid text is counted in bytes, the same fallback that LastChars uses.
    return nChars < 0 ? sz.size() : static_cast<size_t>(nChars);
}

} // namespace

// The spans view static arrays, so they stay valid for the program's whole run.
std::span<const CCommand> CommandTable() {
    return s_aCommands;
}
std::span<const CKeyBinding> AcceleratorTable() {
    return s_aKeys;
}
std::span<const CMenuItem> ProMenuItems() {
    return s_aProMenu;
}
std::span<const CMenuItem> ContextMenuItems() {
    return s_aContextMenu;
}
std::span<const int> ToolbarButtons() {
    return s_aToolbar;
}

const CCommand* FindCommand(int iId) {
    // This is a linear scan over about sixty rows; the first match wins.
    for (const CCommand& cmd : s_aCommands)
        if (cmd.iId == iId) return &cmd;
    return nullptr;
}

bool HasHandler(int iId) {
    return FindCommand(iId) != nullptr;
}

bool IsGeneratable(const CCommandState& st) {
    return IsIdle(st) && !st.bSequenceFull;
}

bool IsZoomable(const CCommandState& st) {
    return IsIdle(st) && st.bFrameShown;
}

// An id missing from the table is always disabled.
bool IsCommandEnabled(int iId, const CCommandState& st) {
    const CCommand* pCmd = FindCommand(iId);
    if (pCmd == nullptr) return false;
    // Document and view commands reach a handler only through an open document.
    if ((pCmd->owner == ECommandOwner::Doc || pCmd->owner == ECommandOwner::View) &&
        !st.bDocumentOpen)
        return false;
    // The loop tests each bit from 1 up to the rule's value and stops at the first one that fails.
    // uCond != 0 ends the loop if the shift passes the top bit. A rule of zero tests nothing.
    for (unsigned uCond = 1; uCond != 0 && uCond <= pCmd->uRule; uCond <<= 1)
        if ((pCmd->uRule & uCond) && !ConditionHolds(uCond, iId, st)) return false;
    return true;
}

std::string RecentFileMenuText(int i, const char* pszPath) {
    // A null or empty path gives a placeholder entry instead of an empty one.
    if (pszPath == nullptr || *pszPath == '\0') return "(no file)";
    constexpr size_t MAX_SHOWN = 40;
    std::string szPath = pszPath;
    // For example, a 50-character path becomes "..." followed by its last 40 characters, 43 shown
    // in all.
    if (CharCount(szPath) > MAX_SHOWN) szPath = "..." + LastChars(szPath, MAX_SHOWN);
    // An ampersand in a file name is shown as itself, not taken as the entry's mnemonic.
    std::string szShown;
    for (char ch : szPath) {
        // Each ampersand is doubled.
        if (ch == '&') szShown += '&';
        szShown += ch;
    }
    // The index i is zero-based, and the mnemonic is on the shown digit: i = 0 gives "&1: ".
    return "&" + std::to_string(i + 1) + ": " + szShown;
}

std::string ProTitle(const std::string& szText) {
    static const std::string szName = "Zarfex";
    static const std::string szPro = "Zarfex(PRO)";
    // Text not starting with the name is returned unchanged, and so is text already marked PRO.
    // Otherwise the mark is inserted, so "Zarfex - a.png" becomes "Zarfex(PRO) - a.png". Since
    // only the prefix is compared, "ZarfexAbc" becomes "Zarfex(PRO)Abc".
    if (szText.compare(0, szName.size(), szName) != 0) return szText;
    if (szText.compare(0, szPro.size(), szPro) == 0) return szText;
    return szPro + szText.substr(szName.size());
}
