// The main window's entries for comparing with the original (View > Split
// view) and for the picture's recipe (Edit > Copy recipe, Open recipe).
#include "MainFrame.h"
#include "RecipeDialog.h"
#include "ViewWidget.h"
#include "app/Commands.h"
#include "base/MessageBox.h"
#include "doc/MivoApp.h"
#include "engine/Recipe.h"
#include "imaging/DADC.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QStatusBar>

namespace frame {

// Adds the split-view toggle and the two recipe entries to the main window and keeps them in step
// with the active document. BuildCompareActions creates the three actions, and
// UpdateCompareActions is handed the command state on each refresh to set their enabled and
// checked states. The recipe entries run through CopyRecipe, OpenRecipe and OpenRecipeLine, each
// of which works only on the active document and only while the app is idle. After a generation
// has been asked for, the windows are resynced first, then the command states, then the title.
void CMainFrame::BuildCompareActions() {
    m_pSplitAction = new QAction("S&plit View", this);
    m_pSplitAction->setCheckable(true);
    m_pSplitAction->setStatusTip("Show the original left of a line you drag and the picture "
                                 "right of it; hold Space or the middle button to see the "
                                 "whole original");
    // The toggle acts only on the view of the active document's window. With no such window the
    // check mark still flips, and the next UpdateCompareActions sets it back from the view.
    connect(m_pSplitAction, &QAction::triggered, this, [this](bool bOn) {
        if (CChildFrame* pChild = ChildOf(m_App.ActiveDocument())) pChild->View()->SetSplit(bOn);
    });
    m_pCopyRecipeAction = new QAction("Copy &Recipe", this);
    m_pCopyRecipeAction->setStatusTip(
        "Put the zarfex-cli command that makes this picture again on the clipboard");
    connect(m_pCopyRecipeAction, &QAction::triggered, this, [this] { CopyRecipe(); });
    m_pOpenRecipeAction = new QAction("Open R&ecipe...", this);
    m_pOpenRecipeAction->setStatusTip(
        "Make a recipe or a preset on this original as a new picture of the sequence");
    connect(m_pOpenRecipeAction, &QAction::triggered, this, &CMainFrame::OpenRecipe);
    // Each action is added to the window itself with a window-wide context, so its shortcut works
    // wherever the focus is, separately from the menus it is later placed in.
    for (QAction* p : {m_pSplitAction, m_pCopyRecipeAction, m_pOpenRecipeAction}) {
        p->setShortcutContext(Qt::WindowShortcut);
        addAction(p);
    }
}

void CMainFrame::UpdateCompareActions(const CCommandState& st) {
    const CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    CChildFrame* pChild = ChildOf(pDoc);
    // The checked state is read back from the view on every refresh, so it follows the view when
    // another window becomes active.
    m_pSplitAction->setEnabled(pChild != nullptr);
    m_pSplitAction->setChecked(pChild && pChild->View()->IsSplit());
    const bool bIdle = m_App.IsIdle() && pDoc && pDoc->Original();
    // Copying also needs a current image index above 0. At index 0 the entry stays grey even when
    // idle.
    m_pCopyRecipeAction->setEnabled(bIdle && pDoc->CurrentImage() > 0);
    // A new picture is made: as the wizard, it needs room in the sequence.
    m_pOpenRecipeAction->setEnabled(bIdle && IsCommandEnabled(ID_WIZARD, st));
}

bool CMainFrame::CopyRecipe() {
    const CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    if (!pDoc || !m_App.IsIdle()) return false;
    std::string szNote;
    const std::string szLine = pDoc->RecipeText(szNote);
    // An empty recipe text means there is nothing to copy: the clipboard is left as it was and
    // false is returned.
    if (szLine.empty()) return false;
    QApplication::clipboard()->setText(QString::fromUtf8(szLine.c_str()));
    statusBar()->showMessage("The recipe of this picture is on the clipboard", 8000);
    // RecipeText fills szNote alongside the line. A non-empty note is shown in a message box after
    // the status message.
    if (!szNote.empty()) Message("%s", szNote.c_str());
    return true;
}

bool CMainFrame::OpenRecipeLine(const QString& szLine) {
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    if (!pDoc || !pDoc->Original() || !m_App.IsIdle()) return false;
    CFilSpec spec;
    // The spec and the AA level start from defaults, with iAALevel at 1, and ReadRecipe fills them
    // from the line.
    int iAALevel = 1;
    std::string szError;
    // ReadRecipe gets the original's size along with the text. On failure its error text is shown
    // and nothing is started.
    if (!ReadRecipe(szLine.toStdString(), pDoc->Original()->Size(), spec, iAALevel, szError)) {
        Message("This recipe cannot be made:\n%s", szError.c_str());
        return false;
    }
    const bool bStarted = pDoc->GenerateFromSpec(spec, iAALevel);
    // The windows, states and title are refreshed whatever GenerateFromSpec returned. The returned
    // value only reports whether a generation started.
    SyncDocuments();
    UpdateCommandStates();
    UpdateTitle();
    return bStarted;
}

void CMainFrame::OpenRecipe() {
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    if (!pDoc || !pDoc->Original() || !m_App.IsIdle()) return;
    CRecipeDialog dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    // A chosen preset file wins over a typed line. When both are empty, nothing happens.
    if (!dlg.PresetFile().isEmpty()) {
        // The path goes through QFile::encodeName to reach the char-based loader in the local
        // file-name encoding.
        pDoc->LoadPresetAndGenerate(QFile::encodeName(dlg.PresetFile()).constData());
        SyncDocuments();
        UpdateCommandStates();
        UpdateTitle();
    } else if (!dlg.Line().isEmpty()) {
        OpenRecipeLine(dlg.Line());
    }
}

} // namespace frame
