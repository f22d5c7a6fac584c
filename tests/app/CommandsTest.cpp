/*
 * Checks the command layer's pure functions: IsCommandEnabled against a table of application
 * states, the recent-file menu labels, ProTitle's rewrite of window titles, and that the command
 * table, toolbar, PRO menu, context menu and accelerator table agree. Each state is a copy of
 * IdleDocument with a few fields changed, so a case differs from the idle document only in what
 * its label names. Every check streams a label into its failure message and uses EXPECT, so one
 * failing row is reported without stopping the rest.
 */
#include "app/Commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>

namespace {

// An idle document at the middle of five entries, its window shown normally.
CCommandState IdleDocument() {
    CCommandState st;
    st.bDocumentOpen = true;
    st.bViewHasImage = true;
    st.nEntries = 5;
    // Index 2 of 5 is neither the first nor the last entry, so the cases below expect back and
    // forward both enabled here.
    st.iCurrImage = 2;
    st.bFrameShown = true;
    return st;
}

CCommandState ThreadRunning() {
    CCommandState st = IdleDocument();
    // A worker thread is running: the cases expect idle-only commands, Exit among them, to be off
    // and STOP on.
    st.bIdle = false;
    st.bThreadRunning = true;
    return st;
}

// Between two images of a multiple-image run: busy, yet no thread exists.
CCommandState MultipleRun() {
    CCommandState st = IdleDocument();
    // bThreadRunning stays false, which separates being busy from having a thread: STOP and
    // properties are still expected on, open, quality and wizard off.
    st.bIdle = false;
    return st;
}

// Index 0 is the original image: the cases expect delete, variations, twiddle, save preset and
// vectors off there.
CCommandState At(int iCurr, int nEntries) {
    CCommandState st = IdleDocument();
    st.iCurrImage = iCurr;
    st.nEntries = nEntries;
    return st;
}

// Ids of the commands checked below, given as plain numbers.
constexpr int ID_OPEN = 32782, ID_SAVE = 57603, ID_CLOSE = 57602, ID_PRINT = 57607;
constexpr int ID_EXIT = 57665, ID_COPY = 57634, ID_PASTE = 57637, ID_INTERNAL = 32770;
constexpr int ID_FIRST = 32803, ID_BACK = 32773, ID_FORWARD = 32774, ID_LAST = 32801;
constexpr int ID_CHOOSE = 32788, ID_WIZARD = 32769, ID_VARIATIONS = 32780, ID_VIGNETTE = 32843;
constexpr int ID_OVERVIEW = 32771, ID_MULTI = 32853, ID_FRAMER = 32857, ID_DELETE = 32864;
constexpr int ID_SETTINGS = 32781, ID_QUALITY = 32786, ID_PROPERTIES = 32804;
constexpr int ID_ZOOM_IN = 32806, ID_ZOOM_OUT = 32807, ID_ZOOM_NORMAL = 32811;
constexpr int ID_VECTORS = 32865, ID_SAVE_PRESET = 32866, ID_LOAD_PRESET = 32867;
constexpr int ID_TWIDDLE = 32861, ID_SELECTION = 1019, ID_SCENARA = 32869, ID_CTRL_Z = 32814;

// state is a factory rather than a value, so a row can name a builder or a lambda and each check
// gets a fresh state.
struct CEnableCase {
    const char* pszWhat;
    int iId;
    std::function<CCommandState()> state;
    bool bEnabled;
};

TEST(CommandsTest, EnableRules) {
    // Returns a factory per zoom percentage, so one row can hold an idle state at that zoom.
    const auto withZoom = [](int iZoom) {
        return [iZoom] {
            CCommandState st = IdleDocument();
            st.iZoomPcent = iZoom;
            return st;
        };
    };
    const auto full = [] {
        // The last of 27 entries with bSequenceFull set, so only the full flag can switch off the
        // commands that add an image.
        CCommandState st = At(26, 27);
        st.bSequenceFull = true;
        return st;
    };
    // A value-initialised state with no document open.
    const auto noDocument = [] { return CCommandState{}; };
    // The zoom rows pin both limits: zoom in is expected on at 495 and off at 500, zoom out on at
    // 10 and off at 5. Navigation rows cover index 0, 2 and 4 of five entries and a lone original,
    // where forward and last have nothing to go to.
    const CEnableCase aCases[] = {
        // The busy application: idle-only commands off, STOP on, Exit only without a thread.
        {"open, idle", ID_OPEN, IdleDocument, true},
        {"open, thread", ID_OPEN, ThreadRunning, false},
        {"open, multiple run", ID_OPEN, MultipleRun, false},
        {"save, thread", ID_SAVE, ThreadRunning, false},
        {"close, thread", ID_CLOSE, ThreadRunning, false},
        {"print, thread", ID_PRINT, ThreadRunning, false},
        {"copy, thread", ID_COPY, ThreadRunning, false},
        {"paste, idle", ID_PASTE, IdleDocument, true},
        {"paste, thread", ID_PASTE, ThreadRunning, false},
        {"internal copy, thread", ID_INTERNAL, ThreadRunning, false},
        {"overview, thread", ID_OVERVIEW, ThreadRunning, false},
        {"quality, multiple run", ID_QUALITY, MultipleRun, false},
        {"load preset, thread", ID_LOAD_PRESET, ThreadRunning, false},
        {"framer, thread", ID_FRAMER, ThreadRunning, false},
        {"wizard, thread", ID_WIZARD, ThreadRunning, false},
        {"wizard, multiple run", ID_WIZARD, MultipleRun, false},
        {"ctrl-z, thread", ID_CTRL_Z, ThreadRunning, false},
        {"stop, idle", ID_STOP, IdleDocument, false},
        {"stop, thread", ID_STOP, ThreadRunning, true},
        {"stop, multiple run", ID_STOP, MultipleRun, true},
        {"exit, idle", ID_EXIT, IdleDocument, true},
        {"exit, thread", ID_EXIT, ThreadRunning, false},
        // Navigation at the first, a middle and the last of five images, and alone.
        {"revert, first", ID_FIRST, [] { return At(0, 5); }, false},
        {"back, first", ID_BACK, [] { return At(0, 5); }, false},
        {"forward, first", ID_FORWARD, [] { return At(0, 5); }, true},
        {"last, first", ID_LAST, [] { return At(0, 5); }, true},
        {"revert, middle", ID_FIRST, [] { return At(2, 5); }, true},
        {"back, middle", ID_BACK, [] { return At(2, 5); }, true},
        {"forward, middle", ID_FORWARD, [] { return At(2, 5); }, true},
        {"last, middle", ID_LAST, [] { return At(2, 5); }, true},
        {"revert, last", ID_FIRST, [] { return At(4, 5); }, true},
        {"back, last", ID_BACK, [] { return At(4, 5); }, true},
        {"forward, last", ID_FORWARD, [] { return At(4, 5); }, false},
        {"last, last", ID_LAST, [] { return At(4, 5); }, false},
        {"forward, original alone", ID_FORWARD, [] { return At(0, 1); }, false},
        {"last, original alone", ID_LAST, [] { return At(0, 1); }, false},
        {"back, thread", ID_BACK, ThreadRunning, false},
        {"forward, thread", ID_FORWARD, ThreadRunning, false},
        // Commands that work on a generated image.
        {"variations, original", ID_VARIATIONS, [] { return At(0, 5); }, false},
        {"variations, generated", ID_VARIATIONS, [] { return At(1, 5); }, true},
        {"twiddle, original", ID_TWIDDLE, [] { return At(0, 5); }, false},
        {"twiddle, generated", ID_TWIDDLE, [] { return At(1, 5); }, true},
        {"save preset, original", ID_SAVE_PRESET, [] { return At(0, 5); }, false},
        {"save preset, generated", ID_SAVE_PRESET, [] { return At(1, 5); }, true},
        {"delete, original alone", ID_DELETE, [] { return At(0, 1); }, false},
        {"delete, original of two", ID_DELETE, [] { return At(0, 2); }, false},
        {"delete, generated of two", ID_DELETE, [] { return At(1, 2); }, true},
        {"delete, thread", ID_DELETE, ThreadRunning, false},
        {"settings, one entry", ID_SETTINGS, [] { return At(0, 1); }, false},
        {"settings, two entries", ID_SETTINGS, [] { return At(0, 2); }, true},
        // A full sequence stops every command that adds an image, not load preset.
        {"choose, full", ID_CHOOSE, full, false},
        {"wizard, full", ID_WIZARD, full, false},
        {"variations, full", ID_VARIATIONS, full, false},
        {"settings, full", ID_SETTINGS, full, false},
        {"vignette, full", ID_VIGNETTE, full, false},
        {"multiple, full", ID_MULTI, full, false},
        {"twiddle, full", ID_TWIDDLE, full, false},
        {"selection, full", ID_SELECTION, full, false},
        {"load preset, full", ID_LOAD_PRESET, full, true},
        {"quality, full", ID_QUALITY, full, true},
        // Zoom limits and the window's show state.
        {"zoom in at 495", ID_ZOOM_IN, withZoom(495), true},
        {"zoom in at 500", ID_ZOOM_IN, withZoom(500), false},
        {"zoom out at 10", ID_ZOOM_OUT, withZoom(10), true},
        {"zoom out at 5", ID_ZOOM_OUT, withZoom(5), false},
        {"zoom in, thread", ID_ZOOM_IN, ThreadRunning, false},
        {"normal size, minimised", ID_ZOOM_NORMAL,
         [] {
             CCommandState st = IdleDocument();
             // A window that is not shown normally, where normal size is expected off.
             st.bFrameShown = false;
             return st;
         },
         false},
        // Image properties whatever the state, given a document to show.
        {"properties, thread", ID_PROPERTIES, ThreadRunning, true},
        {"properties, multiple run", ID_PROPERTIES, MultipleRun, true},
        {"properties, empty sequence", ID_PROPERTIES, [] { return At(0, 0); }, true},
        {"properties, no document", ID_PROPERTIES, noDocument, false},
        // Document and view commands need a document; application ones do not.
        {"overview, no document", ID_OVERVIEW, noDocument, false},
        {"quality, no document", ID_QUALITY, noDocument, false},
        {"framer, no document", ID_FRAMER, noDocument, false},
        {"open, no document", ID_OPEN, noDocument, true},
        {"paste, no document", ID_PASTE, noDocument, true},
        {"save, no image", ID_SAVE,
         [] {
             CCommandState st = IdleDocument();
             // A document without an image in its view, where save is expected off.
             st.bViewHasImage = false;
             return st;
         },
         false},
        // Vector output needs an effect that writes vectors.
        {"vectors, no vector effect", ID_VECTORS, IdleDocument, false},
        {"vectors, vector effect", ID_VECTORS,
         [] {
             CCommandState st = IdleDocument();
             // A vector effect on a generated image, where vector output is expected on.
             st.bVectorEffect = true;
             return st;
         },
         true},
        {"vectors, vector effect on original", ID_VECTORS,
         [] {
             CCommandState st = At(0, 5);
             // The same effect with the original shown: vector output is expected off.
             st.bVectorEffect = true;
             return st;
         },
         false},
        {"scenara, not a host's editor", ID_SCENARA, IdleDocument, false},
        {"scenara, host's editor", ID_SCENARA,
         [] {
             CCommandState st = IdleDocument();
             // Scenara is expected on only with bHostEditor set.
             st.bHostEditor = true;
             return st;
         },
         true},
        // Keys without a handler do nothing.
        {"ctrl-x", 57635, IdleDocument, false},
        {"m", 32768, IdleDocument, false},
    };
    // Each row builds its state here and is labelled with pszWhat on failure.
    for (const CEnableCase& c : aCases)
        EXPECT_EQ(IsCommandEnabled(c.iId, c.state()), c.bEnabled) << c.pszWhat;
}

TEST(CommandsTest, RecentFileEntriesFollowTheirSlots) {
    CCommandState st;
    // Only slot 2 holds a file, in a default state without a document, so the entries are expected
    // to follow their slots alone.
    st.abRecentSlotEmpty[2] = false;
    // ID_FILE_MRU_FIRST + i is the entry of slot i.
    for (int i = 0; i < MRU_COUNT; ++i)
        EXPECT_EQ(IsCommandEnabled(ID_FILE_MRU_FIRST + i, st), i == 2) << i;
    // Busy, even a filled slot's entry is expected off.
    st.bIdle = false;
    EXPECT_FALSE(IsCommandEnabled(ID_FILE_MRU_FIRST + 2, st));
}

TEST(CommandsTest, RecentFileMenuText) {
    // A 40-byte path is shown whole; the 60- and 41-byte paths below are cut to their last 40
    // behind "...".
    const std::string sz40 = "/home/user/pictures/holiday/beach-01.jpg";
    ASSERT_EQ(sz40.size(), 40u);
    const std::string sz60 = "/home/user/pictures/" + sz40;
    ASSERT_EQ(sz60.size(), 60u);
    const std::string sz41 = "x" + sz40;
    // 43 characters, four of them two bytes long: the last 40 bytes would start inside one.
    const std::string szUtf8 =
        "/x/\xC3\xA9t\xC3\xA9/\xC3\xA0/\xC3\xBC/abcdefghijklmnopqrstuvwxyz01.jpg";
    // Each row holds the index, whose label number is index + 1, the path and the expected label.
    // A '&' is doubled so the menu shows it instead of taking it as a mnemonic. The UTF-8 path has
    // 43 characters in 47 bytes; the expected text drops only its first three bytes, keeping the
    // last 40 characters in 44 bytes, so the cut counts characters rather than bytes.
    const std::tuple<int, const char*, std::string> aCases[] = {
        {0, sz60.c_str(), "&1: ..." + sz40},
        {1, sz40.c_str(), "&2: " + sz40},
        {3, sz41.c_str(), "&4: ..." + sz40},
        {2, "", "(no file)"},
        {2, nullptr, "(no file)"},
        {0, "/tmp/Tom & Jerry.png", "&1: /tmp/Tom && Jerry.png"},
        {0, szUtf8.c_str(), "&1: ..." + szUtf8.substr(3)},
    };
    for (const auto& [i, pszPath, szExpected] : aCases)
        EXPECT_EQ(RecentFileMenuText(i, pszPath), szExpected) << (pszPath ? pszPath : "null");
}

TEST(CommandsTest, ProTitle) {
    // "(PRO)" is expected after the program name only when the title starts with that name
    // exactly: never twice, not when the name comes later or in another case, and an empty title
    // stays empty.
    const std::pair<const char*, const char*> aCases[] = {
        {"Zarfex", "Zarfex(PRO)"},
        {"Zarfex - [Image1 (50%)]", "Zarfex(PRO) - [Image1 (50%)]"},
        {"Zarfex(PRO) - [Image1]", "Zarfex(PRO) - [Image1]"},
        {"Zarfex(PRO)", "Zarfex(PRO)"},
        {"Image1 - Zarfex", "Image1 - Zarfex"},
        {"zarfex", "zarfex"},
        {"", ""},
    };
    for (const auto& [pszIn, pszOut] : aCases)
        EXPECT_EQ(ProTitle(pszIn), pszOut) << pszIn;
}

TEST(CommandsTest, TablesAreConsistent) {
    // Gathers every command id; a duplicate or a separator id fails.
    std::set<int> setIds;
    for (const CCommand& cmd : CommandTable()) {
        EXPECT_TRUE(setIds.insert(cmd.iId).second) << "duplicate id " << cmd.iId;
        EXPECT_NE(cmd.iId, ID_SEPARATOR);
    }
    // 23 buttons at 24 pixels each fill the 552-pixel bitmaps; separators are not counted, as they
    // are not commands.
    int nButtons = 0;
    for (int iId : ToolbarButtons()) {
        if (iId == ID_SEPARATOR) continue;
        ++nButtons;
        EXPECT_TRUE(setIds.count(iId)) << "toolbar " << iId;
    }
    // One image each in the 552-pixel toolbar bitmaps.
    EXPECT_EQ(nButtons, 23);
    for (const CMenuItem& item : ProMenuItems()) {
        // ASSERT rather than EXPECT, since the next line dereferences FindCommand's result.
        ASSERT_TRUE(setIds.count(item.iId)) << "PRO " << item.iId;
        // The PRO menu must use the same text as the command table.
        EXPECT_STREQ(FindCommand(item.iId)->pszMenuText, item.pszText);
    }
    for (const CMenuItem& item : ContextMenuItems())
        EXPECT_TRUE(setIds.count(item.iId)) << "context " << item.iId;
}

TEST(CommandsTest, AcceleratorTable) {
    // Commands bound to keys yet without a handler; they must also be disabled.
    const std::set<int> setUnhandled = {32768, 57643, 57635, 57681};
    std::set<std::pair<std::string, unsigned>> setKeys;
    for (const CKeyBinding& key : AcceleratorTable()) {
        // The suffixes keep a key on the keypad or a mouse binding apart from the main key of the
        // same name.
        const std::string szKey = std::string(key.pszKey) +
                                  ((key.uFlags & KEYF_KEYPAD) ? "/keypad" : "") +
                                  ((key.uFlags & KEYF_MOUSE) ? "/mouse" : "");
        // Each key and modifier combination may be bound only once.
        EXPECT_TRUE(setKeys.insert({szKey, key.uMods}).second) << "bound twice: " << szKey;
        EXPECT_EQ(HasHandler(key.iCommand), !setUnhandled.count(key.iCommand)) << szKey;
        if (!(key.uFlags & KEYF_MOUSE)) {
            // For keyboard bindings KEYF_BARE is set exactly when there are no modifiers.
            EXPECT_EQ((key.uFlags & KEYF_BARE) != 0, key.uMods == KEYMOD_NONE) << szKey;
        }
    }
    // Even in the idle state the unhandled commands must be off, as the "ctrl-x" and "m" rows also
    // check.
    for (int iId : setUnhandled)
        EXPECT_FALSE(IsCommandEnabled(iId, IdleDocument())) << iId;
}

} // namespace
