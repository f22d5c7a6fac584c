// The main window: the document windows in a workspace, the menus, toolbar and
// keys built from the command table, the status bar with the status text and
// the progress bar, the poll and multiple-image timers, drag and drop, and
// closing. Every menu entry, key and toolbar button goes through Run(), which
// asks the command table whether it is enabled and hands the command to the
// document layer (or, for the windows' own commands, handles it here).
#pragma once

#include "engine/ParamGroups.h"

#include <QMainWindow>
#include <QPrinter>

#include <map>
#include <memory>
#include <vector>

class CMivoApp;
class CZarfFilterDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QToolBar;
struct CCommandState;

namespace frame {

class CChildFrame;
class CViewWidget;
class CQtUiPort;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CMivoApp& app);
    ~CMainFrame() override;

    CMivoApp& App() const { return m_App; }
    QMdiArea* MdiArea() const { return m_pMdi; }
    CQtUiPort& Port() const { return *m_pPort; }
    QAction* FitAction() const { return m_pFitAction; }

    // The one way commands run: false when the command is disabled or unknown.
    bool Run(int iId);
    // The action of a command id (menus, toolbar and keys share it), or null.
    QAction* Action(int iId) const;
    // Opens image files as new documents (command line, drops, a second start).
    void OpenFiles(const QStringList& files);
    // Files handed over by a second start: the window comes to the front and
    // opens them one by one from the event loop, once no dialog is up and no
    // image is being made.
    void QueueFiles(const QStringList& files);
    // "Do not show these hints again": for this run and the next ones.
    void TurnHintsOff();
    int QueuedFileCount() const { return static_cast<int>(m_QueuedFiles.size()); }
    // Enables and disables every action from the command table's rules.
    void UpdateCommandStates();
    CCommandState CommandState() const;

    // Called by the views and the port.
    void RefreshView(CZarfFilterDoc& doc);
    void ViewPainted(CViewWidget& view);
    void OnViewDoubleClick(CViewWidget& view);
    void OnViewPressed(CViewWidget& view);
    void ShowContextMenu(CViewWidget& view, const QPoint& ptGlobal);
    bool CloseDocumentOf(CChildFrame& child);
    CChildFrame* ChildOf(const CZarfFilterDoc* pDoc) const;

    // The two timers' work, callable from tests.
    void PollGeneration();
    void TickMultiple();
    // The status pane's text and whether the progress bar shows.
    QString StatusPaneText() const;
    bool ProgressShown() const;
    // Widens the window to show its whole toolbar where the screen allows.
    void WidenToToolbar();
    // Image windows as tabs that fill the workspace (a View option, kept).
    void SetTabbedWindows(bool bTabbed);
    QAction* TabbedWindowsAction() const { return m_pTabbedAction; }
    // Comparing with the original and the picture's recipe.
    QAction* SplitViewAction() const { return m_pSplitAction; }
    QAction* CopyRecipeAction() const { return m_pCopyRecipeAction; }
    QAction* OpenRecipeAction() const { return m_pOpenRecipeAction; }
    // The active picture's recipe onto the clipboard; false when there is none.
    bool CopyRecipe();
    // Makes a recipe line on the active document's original as a new picture;
    // false after saying why it could not.
    bool OpenRecipeLine(const QString& szLine);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void BuildActions();
    void BuildCompareActions();
    void OpenRecipe();
    void UpdateCompareActions(const CCommandState& st);
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    void RebuildRecentFiles();
    // Makes windows for new documents and drops those of closed ones.
    void SyncDocuments();
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    bool RunFrameCommand(int iId);
    void Print();
    void NewGradientImage();
    void UpdateTitle();
    void FitToWindow();
    void ShowProgress(int iPercent);
    void OpenQueuedFiles();
    bool ReRendering() const;
    void RunQueuedStep();

    CMivoApp& m_App;
    std::unique_ptr<CQtUiPort> m_pPort;
    QMdiArea* m_pMdi = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QAction* m_pFitAction = nullptr;
    QMenu* m_pFileMenu = nullptr;
    std::map<int, QAction*> m_Actions;
    QStackedWidget* m_pMessageStack = nullptr;
    QLabel* m_pMessage = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pStatusPane = nullptr;
    QTimer* m_pPollTimer = nullptr;
    QTimer* m_pMultiTimer = nullptr;
    QPrinter m_Printer;
    CBkg m_GradientBkg; // the last new gradient image's settings
    int m_iGradientWidth = 640;
    int m_iGradientHeight = 480;
    std::string m_szShownStatus;
    int m_iMarquee = 0;
    int m_iPollCount = 0;
    bool m_bInPoll = false;
    QStringList m_QueuedFiles;
    bool m_bOpeningQueued = false;
    // Steps through the sequence pressed while a picture is made again.
    std::vector<int> m_QueuedSteps;
    QAction* m_pTabbedAction = nullptr;
    QAction* m_pSplitAction = nullptr;
    QAction* m_pCopyRecipeAction = nullptr;
    QAction* m_pOpenRecipeAction = nullptr;
    const CZarfFilterDoc* m_pStepDocument = nullptr;
};

} // namespace frame
