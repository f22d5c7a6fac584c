/*
 * Builds and runs the main window. It creates one QAction per entry of the command table, the
 * menus, the toolbar and the status bar, an MDI workspace with one child window per document that
 * has an original, and two timers that drive the background work. Commands go through Run, which
 * holds step commands back while the active picture is being re-rendered, then asks the app and
 * then RunFrameCommand to carry them out. After each command, SyncDocuments matches the child
 * windows to the app's documents, and UpdateCommandStates and UpdateTitle refresh the enabled
 * states and the titles. PollGeneration notices each finished generation, shows progress and
 * releases one queued step.
 */
#include "MainFrame.h"

#include "Convert.h"
#include "Icons.h"
#include "QtUiPort.h"
#include "ViewWidget.h"
#include "app/Commands.h"
#include "app/Settings.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/Registry.h"
#include "dialogs1/Dialogs1.h"
#include "dialogs2/DialogKit.h"
#include "dialogs2/NewGradientDialog.h"
#include "dialogs2/ProOptionsDialog.h"
#include "doc/MivoApp.h"
#include "host/PluginInstaller.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace frame {

namespace {

// PollGeneration runs every 100 ms. TickMultiple runs every 1500 ms, but does nothing while a
// generation thread is running.
constexpr int POLL_MS = 100;
constexpr int MULTIPLE_MS = 1500;
// The status text scrolls one character for every this many polls.
constexpr int MARQUEE_POLLS = 5;
// The status pane is at least as wide as 40 'n' characters, so a scrolling status text does not
// make it jump in size.
constexpr int STATUS_CHARS = 40;
// The setting behind "Do not show these hints again".
constexpr const char* HINTS_OFF = "HINTS_OFF";
// The setting behind View > Tabbed Windows.
constexpr const char* TABBED_WINDOWS = "TABBED_WINDOWS";
constexpr const char* IDLE_MESSAGE = "For Help, press F1, for Inspiration, press F7";
// Steps waiting for a picture: more than a sequence holds is only held keys.
constexpr std::size_t MAX_QUEUED_STEPS = 27;

// These four are the only commands that can be queued in Run and that stay enabled while the
// picture is re-rendered.
bool IsStepCommand(int iId) {
    return iId == ID_TO_FIRST || iId == ID_GO_BACK || iId == ID_GO_FORWARD || iId == ID_TO_LAST;
}

// The menus of the menu bar and their entries in order (0: a separator). An
// entry's text is its command's (the second text where it has one in that menu).
struct CMenuDef {
    const char* pszTitle;
    std::vector<int> ids;
    bool bSecondText = false;
};

// Built once, on first use. The order of the entries matters: BuildMenus puts the PRO menu in
// before the sixth entry and picks out File and Edit by their position.
const std::vector<CMenuDef>& MainMenus() {
    static const std::vector<CMenuDef> menus = {
        {"&File",
         {32782, 57603, 32869, 57602, 0, 57606, 57607, 0, 32839, 32840, 32841, 32842, 0, 57665}},
        {"&Edit", {57634, 32856, 57637, 32855, 0, 32770}},
        {"&Sequence",
         {32803, 32773, 32774, 32801, 0, 32788, 32769, 32780, 32843, 32853, 32857, 0, 32771,
          32864}},
        {"&Properties", {32788, 32781, 32786, 0, 32804, 32771}, true},
        {"&View", {32850, 32809, 32851, 32811, 0, 32806, 32807, 0, 59392}},
        {"&Window", {57650, 57651}},
        {"&Help", {57667, 105, 0, 57664}},
    };
    return menus;
}

// With no tab, indexOf gives -1 and left(-1) returns the whole text. "&Open\tCtrl+O" gives
// "&Open".
QString MenuText(const char* psz) {
    // The part after the tab is the key; Qt shows the action's own shortcut.
    QString s = QString::fromUtf8(psz);
    return s.left(s.indexOf('\t'));
}

// Maps a key name to a Qt key code. A single letter maps by its offset from Key_A, in either case.
// "F" followed by digits maps from F1, so "F7" gives Key_F1 + 6; a lone "F" is caught by the
// letter rule first. The keypad flag affects only + and -. An unknown name gives 0.
int QtKey(const char* pszKey, unsigned uFlags) {
    const QString k = QString::fromLatin1(pszKey);
    if (k.size() == 1 && k[0].isLetter()) return Qt::Key_A + (k[0].toUpper().unicode() - 'A');
    if (k.startsWith('F') && k.size() > 1) return Qt::Key_F1 + k.mid(1).toInt() - 1;
    if (k == "Left") return Qt::Key_Left;
    if (k == "Right") return Qt::Key_Right;
    if (k == "Del") return Qt::Key_Delete;
    if (k == "Ins") return Qt::Key_Insert;
    if (k == "Esc") return Qt::Key_Escape;
    if (k == "Backspace") return Qt::Key_Backspace;
    const int iPad = (uFlags & KEYF_KEYPAD) ? int(Qt::KeypadModifier) : 0;
    if (k == "+") return int(Qt::Key_Plus) | iPad;
    if (k == "-") return int(Qt::Key_Minus) | iPad;
    return 0;
}

// The modifiers are ORed onto the key code. A key that QtKey cannot map gives an empty sequence,
// which BuildActions leaves out.
QKeySequence KeySequence(const CKeyBinding& k) {
    int iKey = QtKey(k.pszKey, k.uFlags);
    if (iKey == 0) return {};
    if (k.uMods & KEYMOD_CTRL) iKey |= Qt::ControlModifier;
    if (k.uMods & KEYMOD_SHIFT) iKey |= Qt::ShiftModifier;
    if (k.uMods & KEYMOD_ALT) iKey |= Qt::AltModifier;
    return QKeySequence(iKey);
}

} // namespace

// The order of steps matters. Actions must exist before the menus and toolbar look them up in
// m_Actions, and before SetTabbedWindows checks m_pTabbedAction. UpdateCommandStates runs last,
// once the timers and the window mode are in place.
CMainFrame::CMainFrame(CMivoApp& app) : m_App(app), m_pPort(std::make_unique<CQtUiPort>(*this)) {
    setObjectName("Zarfex 13.00");
    setWindowIcon(ProgramIcon());
    m_pMdi = new QMdiArea(this);
    m_pMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdi);
    // Image windows the program sized grow with the workspace (a window
    // maximised after the first images opened).
    m_pMdi->viewport()->installEventFilter(this);
    connect(m_pMdi, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    BuildActions();
    BuildMenus();
    BuildToolbar();
    BuildStatusBar();
    setAcceptDrops(true);
    // The port built over this window is registered here and withdrawn with nullptr in the
    // destructor.
    SetUiPort(m_pPort.get());
    UpdateTitle();
    bool bHintsOff = false;
    GetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, HINTS_OFF, false, bHintsOff);
    if (bHintsOff) m_App.SetGuidanceEnabled(false);

    m_pPollTimer = new QTimer(this);
    connect(m_pPollTimer, &QTimer::timeout, this, &CMainFrame::PollGeneration);
    m_pPollTimer->start(POLL_MS);
    m_pMultiTimer = new QTimer(this);
    connect(m_pMultiTimer, &QTimer::timeout, this, &CMainFrame::TickMultiple);
    m_pMultiTimer->start(MULTIPLE_MS);
    bool bTabbed = false;
    GetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, TABBED_WINDOWS, false, bTabbed);
    SetTabbedWindows(bTabbed);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The workspace outlives this object's own part: no more calls back.
    m_pMdi->viewport()->removeEventFilter(this);
    disconnect(m_pMdi, nullptr, this, nullptr);
    // The timers are stopped so PollGeneration and TickMultiple cannot fire on a frame that is
    // being torn down.
    m_pPollTimer->stop();
    m_pMultiTimer->stop();
    SetUiPort(nullptr);
}

// ---------------------------------------------------------------------------
// Building

void CMainFrame::BuildActions() {
    for (const CCommand& c : CommandTable()) {
        auto* pAction = new QAction(this);
        if (c.pszMenuText) pAction->setText(MenuText(c.pszMenuText));
        const int iId = c.iId;
        // Every action, whether triggered from a menu, the toolbar or a key, goes through Run with
        // its id.
        connect(pAction, &QAction::triggered, this, [this, iId] { Run(iId); });
        m_Actions[c.iId] = pAction;
        // Keys work wherever the focus is in the main window, also in a view.
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);
    }
    std::map<int, QList<QKeySequence>> keys;
    for (const CKeyBinding& k : AcceleratorTable()) {
        // Mouse bindings, and commands without a handler, get no key.
        if ((k.uFlags & KEYF_MOUSE) || !HasHandler(k.iCommand)) continue;
        const QKeySequence seq = KeySequence(k);
        // All the bindings of one command go into one list, so setShortcuts gives the action every
        // one of them.
        if (!seq.isEmpty()) keys[k.iCommand] << seq;
    }
    // Ctrl+W closes the image window on Linux (its own shortcut; two owners
    // would leave the key dead), so normal size takes Ctrl+0. The zoom and
    // quit keys of Linux image programs join the table's keys.
    keys[ID_ZOOM_NORMAL].removeAll(QKeySequence(Qt::ControlModifier | Qt::Key_W));
    keys[ID_ZOOM_NORMAL] << QKeySequence(Qt::ControlModifier | Qt::Key_0);
    keys[ID_ZOOM_IN] << QKeySequence(QKeySequence::ZoomIn)
                     << QKeySequence(Qt::ControlModifier | Qt::Key_Equal);
    keys[ID_ZOOM_OUT] << QKeySequence(QKeySequence::ZoomOut);
    keys[57665] << QKeySequence(QKeySequence::Quit);
    // setShortcuts replaces whatever the action had. Ids that have no action are skipped.
    for (auto& [iId, list] : keys)
        if (QAction* p = Action(iId)) p->setShortcuts(list);
    m_pFitAction = new QAction("&Fit Image in Window", this);
    m_pFitAction->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_J));
    m_pFitAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_pFitAction);
    connect(m_pFitAction, &QAction::triggered, this, &CMainFrame::FitToWindow);
    m_pTabbedAction = new QAction("T&abbed Windows", this);
    m_pTabbedAction->setCheckable(true);
    connect(m_pTabbedAction, &QAction::triggered, this, [this](bool bOn) {
        SetTabbedWindows(bOn);
        SetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, TABBED_WINDOWS, bOn);
    });
    // Only the ids in this list get a drawn icon, in the menus as well as on the toolbar.
    for (int iId :
         {32803, 32773, 32774, 32801, 32788, 32769, 32780, 32781, 32843, 32853, 32857, 32770,
          32792, 32771, 32806, 32807, 32811, 32786, 32782, 57603, 57607, 57634, 57637})
        if (QAction* p = Action(iId)) p->setIcon(CommandIcon(iId));
    if (QAction* p = Action(ID_STOP)) p->setText("STOP");
    // This entry starts checked because the toolbar starts shown. BuildToolbar keeps it in step
    // with the toolbar's visibility.
    if (QAction* p = Action(59392)) p->setCheckable(true), p->setChecked(true);
    // The compare actions must exist before BuildMenus, which adds them to View and Edit.
    BuildCompareActions();
}

void CMainFrame::BuildMenus() {
    // iMenu is incremented at the top of each pass, so in the rest of the loop body it is 1 for
    // File, 2 for Edit and 6 for Window.
    int iMenu = 0;
    for (const CMenuDef& def : MainMenus()) {
        // The PRO menu goes in before Window.
        if (iMenu++ == 5) {
            QMenu* pPro = menuBar()->addMenu("PRO");
            for (const CMenuItem& item : ProMenuItems())
                if (QAction* p = Action(item.iId)) {
                    p->setText(MenuText(item.pszText));
                    pPro->addAction(p);
                }
            // The PRO menu refreshes the enabled states each time it opens, like the other menus.
            connect(pPro, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        }
        QMenu* pMenu = menuBar()->addMenu(def.pszTitle);
        for (int iId : def.ids) {
            if (iId == 0) {
                pMenu->addSeparator();
                continue;
            }
            QAction* pAction = Action(iId);
            if (!pAction) continue;
            // Fit Image in Window goes in just before zoom in.
            if (iId == ID_ZOOM_IN) pMenu->addAction(m_pFitAction);
            const CCommand* pCmd = FindCommand(iId);
            // One QAction has one text, so a second name needs an action of its own. It follows
            // the main action's enabled state through the changed signal and runs the same id. Its
            // shortcuts are not copied, so keys stay with the main action.
            if (def.bSecondText && pCmd && pCmd->pszMenuText2) {
                // The same command under its second name: an action of its own.
                auto* pSecond = new QAction(MenuText(pCmd->pszMenuText2), pMenu);
                connect(pSecond, &QAction::triggered, this, [this, iId] { Run(iId); });
                connect(pAction, &QAction::changed, pSecond,
                        [pSecond, pAction] { pSecond->setEnabled(pAction->isEnabled()); });
                pMenu->addAction(pSecond);
            } else {
                pMenu->addAction(pAction);
            }
        }
        // The View menu is recognised by its last entry.
        if (def.ids.back() == 59392) { // View ends with how image windows show
            pMenu->addSeparator();
            pMenu->addAction(m_pSplitAction);
            pMenu->addAction(m_pTabbedAction);
        }
        if (iMenu == 2) { // Edit: the picture's recipe
            pMenu->addSeparator();
            pMenu->addAction(m_pCopyRecipeAction);
            pMenu->addAction(m_pOpenRecipeAction);
        }
        connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        if (iMenu == 1) {
            m_pFileMenu = pMenu;
            // Slots run in the order they were connected, so on opening File, RebuildRecentFiles
            // runs after UpdateCommandStates, and its enabled state for the recent-file entries is
            // the one that holds.
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::RebuildRecentFiles);
        }
    }
    // The first fill, so the entries have their texts before File is ever opened.
    RebuildRecentFiles();
}

void CMainFrame::BuildToolbar() {
    m_pToolBar = addToolBar("Toolbar");
    m_pToolBar->setObjectName("toolbar");
    m_pToolBar->setIconSize(QSize(24, 24));
    for (int iId : ToolbarButtons()) {
        if (iId == ID_SEPARATOR) {
            m_pToolBar->addSeparator();
            continue;
        }
        if (QAction* p = Action(iId)) {
            m_pToolBar->addAction(p);
            const CCommand* pCmd = FindCommand(iId);
            // The tooltip is the menu text without the ampersand, plus the first shortcut in
            // brackets. "&Save" with Ctrl+S gives "Save (Ctrl+S)".
            QString tip = pCmd && pCmd->pszMenuText ? MenuText(pCmd->pszMenuText) : p->text();
            tip.remove('&');
            if (!p->shortcut().isEmpty()) tip += " (" + p->shortcut().toString() + ")";
            p->setToolTip(tip);
        }
    }
    if (QAction* p = Action(59392)) {
        // However the toolbar is hidden or shown, including from its own context menu, the View
        // entry's check follows it.
        connect(m_pToolBar, &QToolBar::visibilityChanged, p, &QAction::setChecked);
    }
}

void CMainFrame::BuildStatusBar() {
    // The idle message and the progress bar share one slot. ShowProgress decides which one shows.
    m_pMessageStack = new QStackedWidget(this);
    m_pMessage = new QLabel(IDLE_MESSAGE, m_pMessageStack);
    m_pProgress = new QProgressBar(m_pMessageStack);
    m_pProgress->setRange(0, 100);
    m_pProgress->setTextVisible(true);
    m_pMessageStack->addWidget(m_pMessage);
    m_pMessageStack->addWidget(m_pProgress);
    statusBar()->addWidget(m_pMessageStack, 1);
    m_pStatusPane = new QLabel("Welcome", this);
    m_pStatusPane->setFrameShape(QFrame::StyledPanel);
    m_pStatusPane->setMinimumWidth(
        m_pStatusPane->fontMetrics().horizontalAdvance(QString(STATUS_CHARS, 'n')));
    statusBar()->addPermanentWidget(m_pStatusPane);
}

void CMainFrame::RebuildRecentFiles() {
    const CAppSettings& settings = m_App.Settings();
    // Every slot keeps its action. An unused slot gets the text RecentFileMenuText gives for no
    // path, and is disabled. A used slot is disabled while the app is busy.
    for (int i = 0; i < MRU_COUNT; ++i) {
        QAction* p = Action(ID_FILE_MRU_FIRST + i);
        if (!p) continue;
        const bool bUsed = IsMRUEntryUsed(settings, i);
        p->setText(QString::fromStdString(
            RecentFileMenuText(i, bUsed ? settings.aszMRU[i].c_str() : nullptr)));
        p->setEnabled(bUsed && m_App.IsIdle());
    }
}

// ---------------------------------------------------------------------------
// Commands

QAction* CMainFrame::Action(int iId) const {
    auto it = m_Actions.find(iId);
    return it == m_Actions.end() ? nullptr : it->second;
}

// Adds to the app's state whether there is an active child window that is not minimised.
CCommandState CMainFrame::CommandState() const {
    CCommandState st = m_App.CommandState();
    const QMdiSubWindow* pActive = m_pMdi->activeSubWindow();
    st.bFrameShown = pActive && !pActive->isMinimized();
    return st;
}

void CMainFrame::UpdateCommandStates() {
    const CCommandState st = CommandState();
    const bool bReRendering = ReRendering();
    for (auto& [iId, pAction] : m_Actions)
        pAction->setEnabled(IsCommandEnabled(iId, st) || (bReRendering && IsStepCommand(iId)));
    m_pFitAction->setEnabled(IsCommandEnabled(ID_ZOOM_NORMAL, st));
    // Saving for the host program means nothing to a user who did not come from it.
    if (QAction* pHostSave = Action(ID_SAVE_TO_HOST)) pHostSave->setVisible(st.bHostEditor);
    UpdateCompareActions(st);
}

// Returns whether the command was carried out. A step that is queued counts as done.
bool CMainFrame::Run(int iId) {
    // A step pressed while the picture of the last one is still being made
    // waits for it: dropping it would lose keys of a user stepping along.
    if (IsStepCommand(iId) && ReRendering()) {
        // The queue holds steps for one document only: a step pressed in another window drops the
        // earlier ones.
        if (m_pStepDocument != m_App.ActiveDocument()) m_QueuedSteps.clear();
        m_pStepDocument = m_App.ActiveDocument();
        // When the queue is full, the press is dropped but still reported as done.
        if (m_QueuedSteps.size() < MAX_QUEUED_STEPS) m_QueuedSteps.push_back(iId);
        return true;
    }
    // Stop empties the queue, so held steps do not start once the generation has stopped.
    if (iId == ID_STOP) m_QueuedSteps.clear();
    const CCommandState st = CommandState();
    if (!IsCommandEnabled(iId, st)) return false;
    bool bDone = false;
    switch (iId) {
    case 57602: // close: through the window, which asks first
        if (QMdiSubWindow* p = m_pMdi->activeSubWindow()) p->close();
        bDone = true;
        break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        // Steps that double and halve: five-percent steps take dozens of presses.
        if (CZarfFilterDoc* pDoc = m_App.ActiveDocument()) {
            // ZoomStep gets the current zoom and the direction from the id; the view is then
            // redrawn and the titles updated.
            pDoc->View().SetZoom(ZoomStep(pDoc->View().Zoom(), iId == ID_ZOOM_IN));
            RefreshView(*pDoc);
            bDone = true;
        }
        break;
    default:
        // For a recent-file entry, that slot's path is the file context while the command runs. It
        // is cleared afterwards in every case.
        if (iId >= ID_FILE_MRU_FIRST && iId < ID_FILE_MRU_FIRST + MRU_COUNT)
            m_pPort->SetFileContext(m_App.Settings().aszMRU[iId - ID_FILE_MRU_FIRST]);
        // The app is asked first. RunFrameCommand runs only if the app returns false.
        bDone = m_App.RunCommand(iId) || RunFrameCommand(iId);
        m_pPort->ClearFileContext();
        break;
    }
    SyncDocuments();
    if (CChildFrame* pChild = ChildOf(m_App.ActiveDocument())) {
        // After a zoom command the window is resized to the new image size.
        if (IsZoomCommand(iId)) pChild->FitToImage();
        // A save or a move changes the window's title as well.
        ViewPainted(*pChild->View());
    }
    UpdateCommandStates();
    UpdateTitle();
    return bDone;
}

bool CMainFrame::RunFrameCommand(int iId) {
    switch (iId) {
    // Page setup edits m_Printer, which Print later uses.
    case 57606: {
        QPageSetupDialog dlg(&m_Printer, this);
        dlg.exec();
        return true;
    }
    case 57607:
        Print();
        return true;
    case 57665:
        close();
        return true;
    case 59392:
        m_pToolBar->setVisible(!m_pToolBar->isVisible());
        return true;
    case 57650:
        m_pMdi->cascadeSubWindows();
        return true;
    case 57651:
        m_pMdi->tileSubWindows();
        return true;
    case 32814:
        ui::ShowGuidance(this, 277,
                         "Control-Z and Control-Y are not used in Zarfex. You can use the "
                         "sequence overview dialog (see the toolbar icon) to move among the "
                         "images you have created.\nAlternatively use the back and forward "
                         "cursor keys on your keyboard or in the toolbar");
        return true;
    case 57667: // the manual from its top
        ui::OpenHelp(this);
        return true;
    case 57670: // F1 in the main window: how to work in it
        ui::OpenHelp(this, "Keys");
        return true;
    case 57669:
        ui::OpenHelp(this, "Keys");
        return true;
    case 105:
        ui::ShowTipsDialog(this, m_App.Settings().iTipCount);
        return true;
    case 57664:
        ui::ShowAboutDialog(this);
        return true;
    case 32870: { // PRO options
        CAppSettings& settings = m_App.Settings();
        // The dialog is given the three settings fields. Only when it returns true is the JPEG
        // quality passed on to SetJpgQuality.
        if (ui::RunProOptionsDialog(this, settings.iJpgQuality, settings.bWizOn,
                                    settings.bAskResize))
            SetJpgQuality(settings.iJpgQuality);
        return true;
    }
    case 32871:
        NewGradientImage();
        return true;
    case 32872:
        OfferPluginInstall(m_App.Settings(), FindPluginSource());
        return true;
    default:
        return false;
    }
}

void CMainFrame::NewGradientImage() {
    if (!ui::RunNewGradientDialog(this, m_GradientBkg, m_iGradientWidth, m_iGradientHeight)) return;
    std::unique_ptr<CDADC> pImage;
    // Both a failed allocation and an invalid surface end in the same message, and no document is
    // made.
    try {
        pImage = std::make_unique<CDADC>(SIZE{m_iGradientWidth, m_iGradientHeight});
    } catch (const std::bad_alloc&) {}
    if (!pImage || !pImage->IsValid()) {
        Message("Not enough memory for an image of %d by %d pixels.", m_iGradientWidth,
                m_iGradientHeight);
        return;
    }
    m_GradientBkg.DrawIntoSurface(*pImage);
    // The gradient is drawn on the surface, then passed through a QImage to a DIB, the form
    // NewDocumentFromDib takes.
    const CDibBytes dib = DibFromImage(ImageFromDADC(pImage.get()));
    m_App.NewDocumentFromDib(dib, 0.0, 0, true, true);
    SyncDocuments();
}

void CMainFrame::Print() {
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    // With no document or no surface, only a log line is written and no dialog opens.
    if (!pDoc || !pDoc->View().Surface()) {
        ZLog(LOG_ERROR, "m_pDrwDC == NULL in CZarfView::PrintDraw\n");
        return;
    }
    QPrintDialog dlg(&m_Printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    const QImage image = ImageFromDADC(pDoc->View().Surface());
    QPainter p;
    if (!p.begin(&m_Printer)) {
        Message("Could not start printing.");
        return;
    }
    // The whole image, as large as the page allows, centred.
    const QRect page = p.viewport();
    // e is the height the image would take at full page width, and f the width it would take at
    // full page height; 64-bit products keep large page sizes from overflowing. For a 800 x 1000
    // page and a 400 x 300 image, e = 600 fits, so the target is 800 x 600 at top 200.
    const int pw = page.width(), ph = page.height(), w = image.width(), h = image.height();
    const long long e = static_cast<long long>(pw) * h / w, f = static_cast<long long>(ph) * w / h;
    QRect target = ph < e ? QRect(static_cast<int>((pw - f) / 2), 0, static_cast<int>(f), ph)
                          : QRect(0, static_cast<int>((ph - e) / 2), pw, static_cast<int>(e));
    p.drawImage(target, image);
    p.end();
}

void CMainFrame::OpenFiles(const QStringList& files) {
    for (const QString& file : files) {
        // The loop stops as soon as the app is not idle. The files still in the list are not
        // opened.
        if (!m_App.IsIdle()) break;
        const std::string szPath =
            QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
        // Each open runs with its absolute path as the file context, which is cleared right after.
        m_pPort->SetFileContext(szPath);
        m_App.OpenDocumentFile(szPath.c_str());
        m_pPort->ClearFileContext();
        SyncDocuments();
    }
    UpdateCommandStates();
    UpdateTitle();
}

void CMainFrame::WidenToToolbar() {
    if (m_pToolBar->isHidden()) return;
    // The wanted width is the toolbar's width plus twice the layout margin, capped at the screen's
    // available width. The window only ever grows here, never shrinks.
    int iWant =
        m_pToolBar->sizeHint().width() + 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const QScreen* pScreen = screen();
    const QRect avail = pScreen ? pScreen->availableGeometry() : QRect();
    if (pScreen) iWant = std::min(iWant, avail.width());
    if (width() >= iWant) return;
    resize(iWant, height());
    // Wider, it may now reach past the screen's right edge: move it back in.
    const int iOuter = iWant + frameGeometry().width() - geometry().width();
    if (pScreen && frameGeometry().left() + iOuter > avail.right() + 1)
        move(std::max(avail.left(), avail.right() + 1 - iOuter), y());
}

void CMainFrame::SetTabbedWindows(bool bTabbed) {
    m_pTabbedAction->setChecked(bTabbed);
    // Document mode, closable tabs and movable tabs are set only when tabs are turned on.
    m_pMdi->setViewMode(bTabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (!bTabbed) return;
    m_pMdi->setDocumentMode(true);
    m_pMdi->setTabsClosable(true);
    m_pMdi->setTabsMovable(true);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Only workspace resizes in window mode count. Every child that follows its image and is
    // neither maximised nor minimised is refitted. The event is always passed on.
    if (pWatched == m_pMdi->viewport() && pEvent->type() == QEvent::Resize &&
        m_pMdi->viewMode() == QMdiArea::SubWindowView)
        for (QMdiSubWindow* p : m_pMdi->subWindowList()) {
            auto* pChild = qobject_cast<CChildFrame*>(p);
            if (pChild && pChild->FollowsImage() && !pChild->isMaximized() &&
                !pChild->isMinimized())
                pChild->FitToImage();
        }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::TurnHintsOff() {
    m_App.SetGuidanceEnabled(false);
    SetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, HINTS_OFF, true);
}

void CMainFrame::QueueFiles(const QStringList& files) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Files are appended to the queue and opened one at a time from the event loop, never inside
    // the caller's call.
    m_QueuedFiles << files;
    QTimer::singleShot(0, this, &CMainFrame::OpenQueuedFiles);
}

void CMainFrame::OpenQueuedFiles() {
    // The flag keeps a nested call from starting while OpenFiles is still working on the previous
    // file.
    if (m_bOpeningQueued || m_QueuedFiles.isEmpty()) return;
    // A dialog or a generation first; the files wait, none is dropped.
    if (QApplication::activeModalWidget() || !m_App.IsIdle()) {
        // With a modal dialog open or a generation running, the queue is retried every 200 ms
        // until both are gone.
        QTimer::singleShot(200, this, &CMainFrame::OpenQueuedFiles);
        return;
    }
    m_bOpeningQueued = true;
    const QString file = m_QueuedFiles.takeFirst();
    OpenFiles({file});
    m_bOpeningQueued = false;
    // The next file is opened on the next turn of the event loop, so windows and states settle
    // between files.
    if (!m_QueuedFiles.isEmpty()) QTimer::singleShot(0, this, &CMainFrame::OpenQueuedFiles);
}

// ---------------------------------------------------------------------------
// Documents and their windows

CChildFrame* CMainFrame::ChildOf(const CZarfFilterDoc* pDoc) const {
    // A linear search of the child windows. A null pDoc matches none, so it gives nullptr.
    for (QMdiSubWindow* p : m_pMdi->subWindowList()) {
        auto* pChild = qobject_cast<CChildFrame*>(p);
        if (pChild && &pChild->Document() == pDoc) return pChild;
    }
    return nullptr;
}

void CMainFrame::SyncDocuments() {
    const auto& docs = m_App.Documents();
    // First, windows whose document is gone are closed. Then windows are made for documents that
    // have an original and no window. Then the active document's window is made active.
    for (QMdiSubWindow* p : m_pMdi->subWindowList()) {
        auto* pChild = qobject_cast<CChildFrame*>(p);
        if (!pChild) continue;
        const bool bAlive = std::any_of(docs.begin(), docs.end(), [&](const auto& d) {
            return d.get() == &pChild->Document();
        });
        // The document no longer exists, so there is nothing to ask about before closing.
        if (!bAlive) pChild->CloseWithoutAsking();
    }
    for (const auto& pDoc : docs) {
        // A document without an original gets no window yet. A later call makes one once it has an
        // original.
        if (!pDoc->Original() || ChildOf(pDoc.get())) continue;
        auto* pChild = new CChildFrame(*pDoc, *this);
        m_pMdi->addSubWindow(pChild);
        pChild->show();
        pChild->FitToImage();
    }
    if (CChildFrame* pActive = ChildOf(m_App.ActiveDocument()))
        if (m_pMdi->activeSubWindow() != pActive) m_pMdi->setActiveSubWindow(pActive);
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pWindow) {
    // A null window, as when the last one loses focus, or a window of another kind leaves the
    // active document as it was.
    if (auto* pChild = qobject_cast<CChildFrame*>(pWindow))
        m_App.SetActiveDocument(&pChild->Document());
    UpdateCommandStates();
    UpdateTitle();
}

bool CMainFrame::CloseDocumentOf(CChildFrame& child) {
    // The document is made active before CloseDocument is asked. A false result keeps the window
    // open.
    m_App.SetActiveDocument(&child.Document());
    if (!m_App.CloseDocument(&child.Document())) return false;
    // The refresh waits for the next turn of the event loop, after the window has finished
    // closing.
    QTimer::singleShot(0, this, [this] {
        UpdateCommandStates();
        UpdateTitle();
    });
    return true;
}

void CMainFrame::RefreshView(CZarfFilterDoc& doc) {
    if (CChildFrame* pChild = ChildOf(&doc)) {
        pChild->View()->Refresh();
        ViewPainted(*pChild->View());
    }
}

void CMainFrame::ViewPainted(CViewWidget& view) {
    CZarfFilterDoc& doc = view.Document();
    // The view still shows the picture before the step: so do the titles.
    if (&doc == m_App.ActiveDocument() && ReRendering()) return;
    doc.UpdateTitle(doc.View().Zoom());
    if (CChildFrame* pChild = ChildOf(&doc)) {
        const QString title = QString::fromStdString(doc.Title());
        // The window title is set only when it changes.
        if (pChild->windowTitle() != title) pChild->setWindowTitle(title);
    }
    UpdateTitle();
}

void CMainFrame::FitToWindow() {
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    CChildFrame* pChild = ChildOf(pDoc);
    if (!pDoc || !pChild || !IsCommandEnabled(ID_ZOOM_NORMAL, CommandState())) return;
    // The room is the workspace less the window's own frame.
    const QSize frameExtra = pChild->size() - pChild->View()->viewport()->size();
    const QSize room = m_pMdi->viewport()->size() - frameExtra;
    pChild->move(0, 0);
    pDoc->View().SetZoom(FitZoom(pChild->View()->Image().size(), room));
    RefreshView(*pDoc);
    pChild->FitToImage();
    UpdateCommandStates();
    UpdateTitle();
}

bool CMainFrame::ReRendering() const {
    const CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    // Re-rendering means there is an active document, a generation thread is running, and the
    // document's generation mode has the REGEN bit.
    return pDoc && m_App.IsThreadRunning() && (pDoc->GenMode() & REGEN);
}

void CMainFrame::RunQueuedStep() {
    // Only one step runs per call. Each ended generation calls this once, so three queued presses
    // run one after another, each after the previous picture is done.
    if (m_QueuedSteps.empty() || !m_App.IsIdle()) return;
    // Steps belong to the window they were pressed in.
    if (m_pStepDocument != m_App.ActiveDocument()) {
        m_QueuedSteps.clear();
        return;
    }
    const int iId = m_QueuedSteps.front();
    // The step is removed before Run, since Run may queue it again if a re-render is already under
    // way.
    m_QueuedSteps.erase(m_QueuedSteps.begin());
    Run(iId);
}

void CMainFrame::UpdateTitle() {
    // The title is frozen while the active picture is re-rendered.
    if (ReRendering()) return;
    std::string sz = "Zarfex";
    // The zoom once, after the document's part: "[name] 50%", not "[name[50%]]".
    if (const CZarfFilterDoc* pDoc = m_App.ActiveDocument())
        if (pDoc->Original()) {
            sz += " - [" + pDoc->TitleText(100) + "]";
            // The zoom is added only when it is not 100: "Zarfex - [name] 50%".
            if (pDoc->View().Zoom() != 100) sz += " " + std::to_string(pDoc->View().Zoom()) + "%";
        }
    const QString title = QString::fromStdString(ProTitle(sz));
    if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::OnViewDoubleClick(CViewWidget& view) {
    m_App.SetActiveDocument(&view.Document());
    if (!m_App.IsIdle()) {
        StringBox(61220);
        return;
    }
    // Double-clicking at image index 0 does nothing. While busy, a stored message box is shown
    // instead of the settings.
    if (view.Document().CurrentImage() != 0) Run(ID_EFFECT_SETTINGS);
}

void CMainFrame::OnViewPressed(CViewWidget& view) {
    // A click during a multiple-image run ends the run.
    if (view.Document().Batcher().IsActive()) m_App.OnStop();
}

void CMainFrame::ShowContextMenu(CViewWidget& view, const QPoint& ptGlobal) {
    // The window and document are made active first, so the command state below belongs to this
    // view.
    if (CChildFrame* pChild = ChildOf(&view.Document())) m_pMdi->setActiveSubWindow(pChild);
    m_App.SetActiveDocument(&view.Document());
    const CCommandState st = CommandState();
    QMenu menu(this);
    for (const CMenuItem& item : ContextMenuItems()) {
        // The menu's items are new actions. Their enabled states are taken when the menu opens,
        // their shortcuts are copied only to be shown, and triggering one goes through Run.
        QAction* pItem = menu.addAction(MenuText(item.pszText));
        const int iId = item.iId;
        pItem->setEnabled(IsCommandEnabled(iId, st));
        if (QAction* pMain = Action(iId)) pItem->setShortcuts(pMain->shortcuts());
        connect(pItem, &QAction::triggered, this, [this, iId] { Run(iId); });
    }
    menu.exec(ptGlobal);
}

// ---------------------------------------------------------------------------
// Timers and the status bar

void CMainFrame::PollGeneration() {
    // The guard stops a timer tick from re-entering while Poll or the refresh is still running,
    // for example inside a message box's event loop.
    if (m_bInPoll) return;
    m_bInPoll = true;
    const bool bEnded = m_App.Poll(false);
    if (bEnded) {
        SyncDocuments();
        // The new picture shows: the titles catch up with it.
        if (CChildFrame* pChild = ChildOf(m_App.ActiveDocument())) ViewPainted(*pChild->View());
    }
    // With no thread running, 101 is passed on, which is outside 0 to 99, so the idle message
    // shows.
    ShowProgress(m_App.IsThreadRunning() ? m_App.Generation().CurrentPercent() : 101);
    UpdateCommandStates();
    UpdateTitle();
    m_bInPoll = false;
    // The queued step and the pending help run after the guard is cleared, so if they start a new
    // generation, later ticks poll it normally.
    if (bEnded) RunQueuedStep();
    // The help for the first images comes once the window shows the new one.
    if (bEnded) m_App.ShowPendingGuidance();
}

void CMainFrame::TickMultiple() {
    if (m_App.IsThreadRunning()) return;
    m_App.Tick1500();
    UpdateCommandStates();
}

void CMainFrame::ShowProgress(int iPercent) {
    const std::string szStatus = m_App.Generation().StatusText();
    // A percentage from 0 to 99 shows the bar. 100 or more, or a negative value, shows the
    // message.
    if (iPercent >= 0 && iPercent < 100) {
        if (m_pMessageStack->currentWidget() != m_pProgress) {
            m_pMessageStack->setCurrentWidget(m_pProgress);
            m_iMarquee = 0;
        }
        m_pProgress->setValue(iPercent);
        // A new status text starts its scrolling from its first character again.
        if (szStatus != m_szShownStatus) m_iMarquee = 0;
        m_szShownStatus = szStatus;
        // While the bar shows, the status text turns one character a step.
        if (!szStatus.empty() && ++m_iPollCount % MARQUEE_POLLS == 0) {
            std::string szTurned;
            for (std::size_t i = 0; i < szStatus.size(); ++i)
                szTurned += szStatus[(i + static_cast<std::size_t>(m_iMarquee)) % szStatus.size()];
            ++m_iMarquee;
            m_pStatusPane->setText(QString::fromStdString(szTurned));
        } else if (m_pStatusPane->text().isEmpty() || szStatus.empty()) {
            m_pStatusPane->setText(QString::fromStdString(szStatus));
        }
        return;
    }
    // Without the bar the status text stands still ("Welcome" until the first
    // generation ends).
    if (m_pMessageStack->currentWidget() != m_pMessage) {
        m_pMessageStack->setCurrentWidget(m_pMessage);
        m_pStatusPane->setText(QString::fromStdString(szStatus));
    }
    m_szShownStatus = szStatus;
}

QString CMainFrame::StatusPaneText() const {
    return m_pStatusPane->text();
}

bool CMainFrame::ProgressShown() const {
    return m_pMessageStack->currentWidget() == m_pProgress;
}

// ---------------------------------------------------------------------------
// Closing and dropping

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // While a generation thread is running, the close is refused after a message.
    if (m_App.IsThreadRunning()) {
        StringBox(61220);
        pEvent->ignore();
        return;
    }
    // QRect's right() and bottom() include the last pixel, so 1 is added to give the exclusive
    // edges of a RECT.
    const RECT rc{geometry().left(), geometry().top(), geometry().right() + 1,
                  geometry().bottom() + 1};
    if (isMaximized()) {
        // A maximised window stores its normal geometry and is marked maximised, so the normal
        // size survives for the next start.
        const QRect r = normalGeometry();
        StoreWindowPlacement(m_App.Settings(), EPlacementReport::Ok,
                             RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                             EWindowShow::Maximised);
    } else {
        StoreWindowPlacement(m_App.Settings(), EPlacementReport::Ok, rc, EWindowShow::Normal);
    }
    for (QMdiSubWindow* p : m_pMdi->subWindowList()) {
        // Each window is made active before it is closed, so any question it asks is about the
        // right picture. One refusal stops the whole close, though the placement has already been
        // stored.
        m_pMdi->setActiveSubWindow(p);
        if (!p->close()) {
            pEvent->ignore();
            return;
        }
    }
    pEvent->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    // Only drags that carry URLs are accepted.
    if (pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    const QList<QUrl> urls = pEvent->mimeData()->urls();
    if (urls.isEmpty()) {
        Message("This file cannot be dropped into Zarfex");
        return;
    }
    // With several files, a message says so and only the first is used.
    if (urls.size() > 1)
        Message("You can only drop one file at a time.\nZarfex will now pick the first file\n");
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        Message("Files of this type cannot be dropped into Zarfex");
        return;
    }
    pEvent->acceptProposedAction();
    // The drop is accepted, but the file is opened only if File Open is enabled at that moment.
    if (!IsCommandEnabled(ID_FILE_OPEN, CommandState())) return;
    OpenFiles({path});
}

} // namespace frame
