// The program's commands as data: every menu entry, accelerator and toolbar button with
// its id, text, owner and enabling rule, and the rules themselves evaluated on a plain
// snapshot of the application's state. The GUI builds its menus, shortcuts and toolbar
// from these tables and asks IsCommandEnabled before it shows or runs a command.
#pragma once

#include "app/Settings.h"

#include <span>
#include <string>

// Who handles a command.
enum class ECommandOwner {
    Doc,       // the document (CZarfFilterDoc)
    View,      // the view (CZarfView)
    App,       // the application (CMivoApp)
    Frame,     // the main frame (CMainFrame)
    Framework, // the framework's standard handler
};

// Enabling conditions; a command's rule is the set of conditions that must all hold.
// No condition at all means always enabled.
enum : unsigned {
    CMDR_ALWAYS = 0,
    CMDR_IDLE = 1u << 0,              // the application is idle
    CMDR_NO_THREAD = 1u << 1,         // no worker thread runs
    CMDR_NOT_IDLE = 1u << 2,          // a thread or a multiple-image run is under way
    CMDR_DOCUMENT = 1u << 3,          // a document is open
    CMDR_IMAGE = 1u << 4,             // the view has an image
    CMDR_HOST_EDITOR = 1u << 5,       // running as a host program's editor
    CMDR_GENERATABLE = 1u << 6,       // a new image may be made (see IsGeneratable)
    CMDR_HAS_ENTRIES = 1u << 7,       // at least one sequence entry
    CMDR_SEVERAL_ENTRIES = 1u << 8,   // more than one sequence entry
    CMDR_CURRENT_GENERATED = 1u << 9, // the current index is above 0
    CMDR_NOT_AT_LAST = 1u << 10,      // the current image is not the last entry
    CMDR_RECENT_SLOT = 1u << 11,      // the command's recent-file slot holds a file
    CMDR_ZOOMABLE = 1u << 12,         // the view may change its zoom (see IsZoomable)
    CMDR_ZOOM_IN_ROOM = 1u << 13,     // the zoom is below its maximum
    CMDR_ZOOM_OUT_ROOM = 1u << 14,    // the zoom is above its minimum
    CMDR_VECTOR_EFFECT = 1u << 15,    // the current image's effect can write vectors
};

// Modifiers of a key binding.
enum : unsigned {
    KEYMOD_NONE = 0,
    KEYMOD_CTRL = 1u << 0,
    KEYMOD_SHIFT = 1u << 1,
    KEYMOD_ALT = 1u << 2,
};

// Flags of a key binding.
enum : unsigned {
    KEYF_NONE = 0,
    KEYF_BARE = 1u << 0,   // pressed alone, without modifiers (a letter, arrow or Del)
    KEYF_KEYPAD = 1u << 1, // the key on the numeric keypad
    KEYF_MOUSE = 1u << 2,  // not a key: a double click on the image
};

constexpr int ZOOM_PCENT_MIN = 5;
constexpr int ZOOM_PCENT_MAX = 500;
constexpr int ZOOM_PCENT_STEP = 5;

// Menu and toolbar ids that the tables and the GUI refer to by name.
constexpr int ID_SEPARATOR = 0;
constexpr int ID_FILE_MRU_FIRST = 32839; // the four recent-file entries are 32839..32842
constexpr int ID_STOP = 32792;

// One row of the accelerator table. The key names are those a key-sequence parser
// reads ("Ctrl+" etc. are the modifiers): letters, "F1".."F12", "Left", "Right", "Del",
// "Ins", "Esc", "Backspace", "+" and "-" (with KEYF_KEYPAD), "DoubleClick".
struct CKeyBinding {
    int iCommand;       // the command run; one without a handler does nothing
    int iAccelId;       // the id the accelerator itself carries (often iCommand)
    const char* pszKey; // key name
    unsigned uMods;     // KEYMOD_* flags
    unsigned uFlags;    // KEYF_* flags
};

struct CCommand {
    int iId;
    const char* pszMenuText;  // nullptr: no menu entry (or rebuilt at run time)
    const char* pszMenuText2; // the text in a second menu that carries it, else nullptr
    ECommandOwner owner;
    unsigned uRule; // CMDR_* conditions, all required
};

struct CMenuItem {
    int iId;
    const char* pszText;
};

// A snapshot of everything the enabling rules look at, taken on the user-interface
// thread when a menu opens or a key is pressed.
struct CCommandState {
    bool bIdle = true;           // the application's idle test (no thread, no multiple-image run)
    bool bThreadRunning = false; // the application holds a worker thread handle
    bool bDocumentOpen = false;  // the main frame has an active child window with a document
    bool bViewHasImage = false;  // the active view's drawing surface exists
    bool bHostEditor = false;    // started by a host program to edit its image
    int iCurrImage = 0;          // the active document's current index (m_iCurrImage)
    int nEntries = 0;            // the active document's number of sequence entries
    bool bSequenceFull = false;  // the active document's sequence holds 27 entries
    bool bVectorEffect = false;  // the effect of the current entry has hasVectorOutput set
    bool bFrameShown = false;    // the active child frame is shown normal or maximised
    int iZoomPcent = 100;        // the active view's zoom in percent (m_iZoomPcent)
    bool abRecentSlotEmpty[MRU_COUNT] = {true, true, true, true}; // !IsMRUEntryUsed(i)
};

// The command table, one row per command id.
std::span<const CCommand> CommandTable();
// The accelerator table, including the keys that have no handler.
std::span<const CKeyBinding> AcceleratorTable();
// The PRO menu's items in order.
std::span<const CMenuItem> ProMenuItems();
// The image window's context menu in order.
std::span<const CMenuItem> ContextMenuItems();
// The toolbar's buttons in order; ID_SEPARATOR marks a separator.
std::span<const int> ToolbarButtons();

// The row of a command id, nullptr when there is none.
const CCommand* FindCommand(int iId);
// Whether a command id has a handler at all (the keys without one do nothing).
bool HasHandler(int iId);

// New images may be made: idle, and the sequence has room.
bool IsGeneratable(const CCommandState& st);
// The zoom may change: idle, and the image window is shown normal or maximised.
bool IsZoomable(const CCommandState& st);
// Whether a command is enabled. A command without a handler, and a document or view
// command while no document is open, is disabled.
bool IsCommandEnabled(int iId, const CCommandState& st);

// The File menu's entry for recent file i (0..3): "&1: path", the path shortened to
// "..." and its last 40 characters when longer; "(no file)" for an empty slot.
std::string RecentFileMenuText(int i, const char* pszPath);
// The main window's title with the edition mark: a text that begins with "Zarfex" but
// not "Zarfex(PRO)" gets "Zarfex(PRO)" in place of its leading "Zarfex".
std::string ProTitle(const std::string& szText);
