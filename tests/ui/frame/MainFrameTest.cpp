// The main window driven through its keys and menus: the command table decides
// what is enabled, F7 makes images on the worker while the window stays live,
// Esc stops one, the arrows step through the sequence, the zoom keys work.
#include "frame/MainFrame.h"
#include "TestSupport.h"
#include "app/Settings.h"
#include "base/Log.h"
#include "base/Registry.h"
#include "dialogs1/GuidanceDialog.h"
#include "dialogs2/OpenImageWizard.h"
#include "doc/ImageCache.h"
#include "doc/MivoApp.h"
#include "engine/FilterRegistry.h"
#include "frame/Convert.h"
#include "frame/QtUiPort.h"
#include "frame/SingleInstance.h"
#include "frame/ViewWidget.h"
#include "imaging/DADC.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string SAMPLE = std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png";

class MainFrameTest : public testing::Test {
protected:
    void SetUp() override {
        SetRegistryFile(m_Dir.File("registry"));
        CStartOptions options;
        options.isValidEffectType = IsFilterType;
        ASSERT_TRUE(m_App.StartUp(options));
        m_App.Settings().iAALevel = 1;
        // The open-image wizard would wait for a user.
        m_App.Settings().bWizOn = false;
        m_App.SetGuidanceEnabled(false);
        m_pFrame = std::make_unique<frame::CMainFrame>(m_App);
        // Opening an image asks for an effect; this user always cancels
        // dialogs, as the tests here drive only keys and menus.
        m_pCloser = new QTimer(m_pFrame.get());
        QObject::connect(m_pCloser, &QTimer::timeout, [this] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!pDialog) return;
            if (auto* pBox = qobject_cast<QMessageBox*>(pDialog))
                m_Boxes.push_back(pBox->text() + "|" + pBox->informativeText() + "|" +
                                  pBox->windowTitle() + "|" + QString::number(pBox->icon()));
            auto* pStep = qobject_cast<ui::CWizStepDlg*>(pDialog);
            if (pStep && m_bWizardNext)
                pStep->NextButton()->click();
            else
                pDialog->reject();
        });
        m_pCloser->start(50);
        m_pFrame->resize(1000, 800);
        m_pFrame->show();
        m_pFrame->activateWindow();
        // Keys reach the actions only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    }
    void TearDown() override {
        m_pFrame.reset();
        m_App.ShutDown();
        SetUiThread(false);
        SetRegistryFile("");
        TheImageCache().SetTempFolder("");
        TheLogger().Reset();
    }
    void Key(int iKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* pTarget = QApplication::focusWidget();
        QTest::keyClick(pTarget ? pTarget : m_pFrame.get(), static_cast<Qt::Key>(iKey), mods);
    }
    // Lets the timers run until the generation has ended.
    bool WaitIdle(int iMs = 20000) {
        return QTest::qWaitFor([this] { return !m_App.IsThreadRunning(); }, iMs);
    }
    bool Enabled(int iId) { return m_pFrame->Action(iId)->isEnabled(); }

    CTempDir m_Dir;
    CScopedEnv m_Home{"ZARFEX_HOME", m_Dir.File("home")};
    // The build tree holds the read-only data beside zarfex-cli.
    CScopedEnv m_Data{"ZARFEX_DATA_DIR", std::filesystem::path(ZARFEX_CLI).parent_path().string()};
    CMivoApp m_App;
    std::unique_ptr<frame::CMainFrame> m_pFrame;
    QTimer* m_pCloser = nullptr;
    bool m_bWizardNext = false; // the user goes through the open-image wizard
    QStringList m_Boxes;        // text|informative text|title|icon of each box shown
};

TEST_F(MainFrameTest, CommandsFollowTheTableAndKeysDriveTheSequence) {
    m_pFrame->UpdateCommandStates();
    // No document: only what needs none.
    for (int iId : {int(ID_WIZARD), int(ID_FILE_SAVE), int(ID_GO_BACK), ID_STOP, int(ID_ZOOM_IN)})
        EXPECT_FALSE(Enabled(iId)) << iId;
    for (int iId : {int(ID_FILE_OPEN), int(ID_EDIT_PASTE), 57664})
        EXPECT_TRUE(Enabled(iId)) << iId;

    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    ASSERT_EQ(m_pFrame->MdiArea()->subWindowList().size(), 1);
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    EXPECT_TRUE(Enabled(ID_WIZARD));
    EXPECT_FALSE(Enabled(ID_VARIATIONS));
    EXPECT_FALSE(Enabled(ID_EFFECT_SETTINGS));
    auto* pChild = static_cast<frame::CChildFrame*>(m_pFrame->MdiArea()->subWindowList()[0]);
    // Back from the choose-effect dialog the user had cancelled.
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    pChild->View()->setFocus();

    // F7 starts the worker: the window goes on, STOP is the only way out.
    Key(Qt::Key_F7);
    EXPECT_TRUE(m_App.IsThreadRunning() || pDoc->Entries() == 2);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(250);
    EXPECT_EQ(pDoc->Entries(), 2);
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_FALSE(m_pFrame->ProgressShown());
    EXPECT_TRUE(Enabled(ID_VARIATIONS));
    EXPECT_TRUE(Enabled(ID_EFFECT_SETTINGS));
    EXPECT_TRUE(m_pFrame->windowTitle().startsWith("Zarfex(PRO) - [astronaut, ("));
    const QImage first = pChild->View()->Image();

    // Esc right after F7 stops it: the entry goes, the picture stays.
    Key(Qt::Key_F7);
    ASSERT_TRUE(m_App.IsThreadRunning());
    EXPECT_TRUE(Enabled(ID_STOP));
    EXPECT_FALSE(Enabled(ID_WIZARD));
    EXPECT_FALSE(Enabled(ID_GO_BACK));
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(250);
    EXPECT_EQ(pDoc->Entries(), 2);
    EXPECT_EQ(pChild->View()->Image(), first);

    Key(Qt::Key_F7);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(250);
    ASSERT_EQ(pDoc->Entries(), 3);
    // Left with the view focused steps back (from the cache: no thread).
    Key(Qt::Key_Left);
    EXPECT_FALSE(m_App.IsThreadRunning());
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_EQ(pChild->View()->Image(), first);
    Key(Qt::Key_O);
    EXPECT_EQ(pDoc->CurrentImage(), 0);
    EXPECT_FALSE(Enabled(ID_TO_FIRST));
    Key(Qt::Key_L);
    EXPECT_EQ(pDoc->CurrentImage(), 2);

    // Zoom: the table's keypad keys, the usual Ctrl keys and Ctrl+wheel, in
    // steps that double and halve; Ctrl+W stays the image window's own.
    EXPECT_FALSE(m_pFrame->Action(ID_ZOOM_NORMAL)->shortcuts().contains(QKeySequence("Ctrl+W")));
    struct CZoomKey {
        int iKey;
        Qt::KeyboardModifiers mods;
        int iZoom;
    };
    const CZoomKey zoomKeys[] = {
        {Qt::Key_0, Qt::ControlModifier, 100},     {Qt::Key_Minus, Qt::KeypadModifier, 50},
        {Qt::Key_Plus, Qt::KeypadModifier, 100},   {Qt::Key_Plus, Qt::ControlModifier, 200},
        {Qt::Key_Minus, Qt::ControlModifier, 100}, {Qt::Key_Equal, Qt::ControlModifier, 200}};
    for (const CZoomKey& k : zoomKeys) {
        Key(k.iKey, k.mods);
        EXPECT_EQ(pDoc->View().Zoom(), k.iZoom) << k.iKey;
    }
    for (int iDelta : {-120, -120, 120}) {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, iDelta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pChild->View()->viewport(), &wheel);
    }
    EXPECT_EQ(pDoc->View().Zoom(), 100);
    EXPECT_EQ(pChild->windowTitle().toStdString(), pDoc->TitleText(100));
    // One bracket pair in the main title, the zoom after it.
    m_pFrame->FitAction()->trigger();
    const int iFit = pDoc->View().Zoom();
    EXPECT_LE(pChild->View()->ZoomedSize().width(), m_pFrame->MdiArea()->viewport()->width());
    EXPECT_LE(pChild->View()->ZoomedSize().height(), m_pFrame->MdiArea()->viewport()->height());
    EXPECT_FALSE(m_pFrame->windowTitle().contains("]]")) << m_pFrame->windowTitle().toStdString();
    EXPECT_TRUE(m_pFrame->windowTitle().endsWith(QString("] %1%").arg(iFit)))
        << m_pFrame->windowTitle().toStdString();
    EXPECT_EQ(pChild->windowTitle().toStdString(), pDoc->TitleText(iFit));

    // Saving names the file in the titles.
    const std::string szSaved = m_Dir.File("saved.png");
    struct CSavePort : frame::CQtUiPort {
        using frame::CQtUiPort::CQtUiPort;
        std::string szPath;
        bool SaveFileDialog(const CFileDialogRequest&, CFileDialogAnswer& answer) override {
            answer.szPath = szPath;
            return true;
        }
    } port(*m_pFrame);
    port.szPath = szSaved;
    SetUiPort(&port);
    Key(Qt::Key_S, Qt::ControlModifier);
    SetUiPort(&m_pFrame->Port());
    EXPECT_TRUE(std::filesystem::exists(szSaved));
    EXPECT_TRUE(pChild->windowTitle().endsWith(QString("saved as:\"saved.png\"[%1%]").arg(iFit)))
        << pChild->windowTitle().toStdString();
}

TEST_F(MainFrameTest, ClosingIsRefusedWhileAnImageIsMade) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    ASSERT_TRUE(m_App.ActiveDocument());
    CRecordingSink sink;
    // Boxes go to the recording sink instead of modal windows.
    struct CPort : frame::CQtUiPort {
        using frame::CQtUiPort::CQtUiPort;
        CRecordingSink* pSink = nullptr;
        int ShowBox(const CBoxRequest& box) override { return pSink->ShowBox(box); }
    } port(*m_pFrame);
    port.pSink = &sink;
    SetUiPort(&port);
    ASSERT_TRUE(m_pFrame->Run(ID_WIZARD));
    ASSERT_TRUE(m_App.IsThreadRunning());
    EXPECT_FALSE(m_pFrame->close());
    EXPECT_TRUE(m_pFrame->isVisible());
    ASSERT_EQ(sink.Count(), 1u);
    EXPECT_NE(sink.TakeBoxes()[0].szText.find("Still creating image"), std::string::npos);
    ASSERT_TRUE(WaitIdle());
    SetUiPort(&m_pFrame->Port());
}

TEST_F(MainFrameTest, CopyAndPasteGoThroughTheSystemClipboard) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    ASSERT_TRUE(m_pFrame->Run(ID_EDIT_COPY));
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(pDoc->Original()->Width(), pDoc->Original()->Height()));
    ASSERT_TRUE(m_pFrame->Run(ID_EDIT_PASTE));
    ASSERT_EQ(m_App.Documents().size(), 2u);
    CZarfFilterDoc* pPasted = m_App.ActiveDocument();
    EXPECT_EQ(pPasted->DocName(), "Image1");
    ASSERT_TRUE(pPasted->Original());
    EXPECT_EQ(std::memcmp(pPasted->Original()->Bits(), pDoc->Original()->Bits(),
                          pDoc->Original()->ImageBytes()),
              0);
    EXPECT_EQ(m_pFrame->MdiArea()->subWindowList().size(), 2);
}

// A file that ends early opens with a remark in the status line, not a box.
TEST_F(MainFrameTest, AnIncompleteFileOpensWithANoteInTheStatusLine) {
    std::ifstream in(SAMPLE, std::ios::binary);
    const std::string szBytes((std::istreambuf_iterator<char>(in)), {});
    const std::string szCut = m_Dir.File("cut.png");
    std::ofstream(szCut, std::ios::binary) << szBytes.substr(0, szBytes.size() / 2);
    m_pFrame->OpenFiles({QString::fromStdString(szCut)});
    ASSERT_TRUE(m_App.ActiveDocument());
    EXPECT_TRUE(m_pFrame->statusBar()->currentMessage().startsWith("cut.png: file is incomplete"))
        << m_pFrame->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(m_Boxes.isEmpty()) << m_Boxes.join("\n").toStdString();
}

// A second start hands a file over while the first window holds a picture;
// the open-image wizard (Next through it, or Cancel) and an error box for a bad
// file run their event loops after the connection is gone. This crashed once.
TEST_F(MainFrameTest, AHandedOverFileOpensAfterTheConnectionIsDone) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pFirst = m_App.ActiveDocument();
    ASSERT_TRUE(pFirst);
    ASSERT_TRUE(m_pFrame->Run(ID_WIZARD));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(pFirst->Entries(), 2);
    m_App.Settings().bWizOn = true;

    const QString key = frame::InstanceKey("test", QString::fromStdString(m_Dir.File("cfg")));
    frame::CSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    QObject::connect(&first, &frame::CSingleInstance::FilesArrived, m_pFrame.get(),
                     &frame::CMainFrame::QueueFiles);
    const std::string szBad = m_Dir.File("broken.png");
    std::ofstream(szBad, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really a picture";

    struct CCase {
        bool bNext;
        QString file;
        size_t nDocs;
        qsizetype nBoxes;
    };
    int nArrived = 0;
    QObject::connect(&first, &frame::CSingleInstance::FilesArrived, [&] { ++nArrived; });
    // The wizard's Cancel opens nothing; a bad file gives one box, naming it.
    const CCase cases[] = {{true, QString::fromStdString(SAMPLE), 2, 0},
                           {false, QString::fromStdString(SAMPLE), 2, 0},
                           {false, QString::fromStdString(szBad), 2, 1}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.bNext ? " next" : " cancel"));
        m_bWizardNext = c.bNext;
        m_Boxes.clear();
        nArrived = 0;
        ASSERT_TRUE(frame::CSingleInstance(key).HandOver({c.file}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return nArrived == 1 && m_pFrame->QueuedFileCount() == 0 &&
                       !QApplication::activeModalWidget();
            },
            10000));
        QTest::qWait(300);
        ASSERT_EQ(m_Boxes.size(), c.nBoxes) << m_Boxes.join("\n").toStdString();
        // The decoder's message, the file it is about, a warning, the program.
        if (c.nBoxes == 1)
            EXPECT_TRUE(m_Boxes[0].startsWith("PNG image data error") &&
                        m_Boxes[0].contains("|File: broken.png|Zarfex") &&
                        m_Boxes[0].endsWith(QString::number(QMessageBox::Warning)))
                << m_Boxes[0].toStdString();
        EXPECT_EQ(m_App.Documents().size(), c.nDocs);
    }
    // The picture made before is still there.
    EXPECT_EQ(pFirst->Entries(), 2);
}

// Window sizes: the main window shows its whole toolbar; an image window the
// program sized grows with the workspace until the user sizes it; tabbed
// windows are an option that is kept.
TEST_F(MainFrameTest, WindowsFitTheirRoom) {
    m_pFrame->resize(300, 400);
    m_pFrame->WidenToToolbar();
    const QToolBar* pToolBar = m_pFrame->findChild<QToolBar*>("toolbar");
    ASSERT_TRUE(pToolBar);
    EXPECT_GE(m_pFrame->width(), std::min(pToolBar->sizeHint().width(),
                                          m_pFrame->screen()->availableGeometry().width()));

    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    ASSERT_EQ(m_pFrame->MdiArea()->subWindowList().size(), 1);
    auto* pChild = static_cast<frame::CChildFrame*>(m_pFrame->MdiArea()->subWindowList()[0]);
    const QSize small = pChild->size();
    EXPECT_LE(small.height(), m_pFrame->MdiArea()->viewport()->height());
    m_pFrame->resize(m_pFrame->width(), 1200);
    QTest::qWait(50);
    EXPECT_GT(pChild->height(), small.height());
    EXPECT_TRUE(pChild->FollowsImage());

    pChild->resize(200, 150);
    EXPECT_FALSE(pChild->FollowsImage());
    m_pFrame->resize(m_pFrame->width(), 1000);
    QTest::qWait(50);
    EXPECT_EQ(pChild->size(), QSize(200, 150));

    m_pFrame->TabbedWindowsAction()->trigger();
    EXPECT_EQ(m_pFrame->MdiArea()->viewMode(), QMdiArea::TabbedView);
    bool bTabbed = false;
    EXPECT_TRUE(GetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, "TABBED_WINDOWS", false, bTabbed));
    EXPECT_TRUE(bTabbed);
    frame::CMainFrame later(m_App);
    EXPECT_EQ(later.MdiArea()->viewMode(), QMdiArea::TabbedView);
}

// Left to a picture that must be made again: until it is there, both titles
// name the picture the view still shows, and further Left presses wait for
// it instead of being lost.
TEST_F(MainFrameTest, TitlesFollowThePictureShownAndStepsWaitForIt) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    auto* pChild = static_cast<frame::CChildFrame*>(m_pFrame->MdiArea()->subWindowList()[0]);
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    pChild->View()->setFocus();
    for (int i = 1; i <= 3; ++i) {
        Key(Qt::Key_F7);
        ASSERT_TRUE(WaitIdle());
        QTest::qWait(150);
    }
    ASSERT_EQ(pDoc->CurrentImage(), 3);
    const QString mainAt3 = m_pFrame->windowTitle(), childAt3 = pChild->windowTitle();
    const QImage pictureAt3 = pChild->View()->Image();

    // Without its cache file the picture before is made again on the worker.
    RemoveDocCacheFiles(pDoc->DocName().c_str());
    Key(Qt::Key_Left);
    ASSERT_TRUE(m_App.IsThreadRunning());
    EXPECT_EQ(pChild->View()->Image(), pictureAt3);
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), mainAt3.toStdString());
    EXPECT_EQ(pChild->windowTitle().toStdString(), childAt3.toStdString());
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pDoc->CurrentImage() == 0 && !m_App.IsThreadRunning(); }, 20000));
    QTest::qWait(250);
    EXPECT_TRUE(m_pFrame->windowTitle().contains("(Original)"))
        << m_pFrame->windowTitle().toStdString();
    EXPECT_TRUE(pChild->windowTitle().contains("(Original)"))
        << pChild->windowTitle().toStdString();

    // Esc drops the steps still waiting.
    Key(Qt::Key_L);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(150);
    RemoveDocCacheFiles(pDoc->DocName().c_str());
    Key(Qt::Key_Left);
    ASSERT_TRUE(m_App.IsThreadRunning());
    Key(Qt::Key_Left);
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(350);
    EXPECT_FALSE(m_App.IsThreadRunning());
    EXPECT_GE(pDoc->CurrentImage(), 2);
}

// The hints after the first images: each once a run, beside the window (F7
// still works while one shows), and "Do not show these hints again" sticks.
TEST_F(MainFrameTest, HintsComeOnceAndLeaveTheKeysAlone) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    m_App.SetGuidanceEnabled(true);
    std::vector<int> shown;
    struct CHintPort : frame::CQtUiPort {
        using frame::CQtUiPort::CQtUiPort;
        std::vector<int>* pShown = nullptr;
        void Guidance(int iPicture, const char* pszText) override {
            pShown->push_back(iPicture);
            frame::CQtUiPort::Guidance(iPicture, pszText);
        }
    } port(*m_pFrame);
    port.pShown = &shown;
    SetUiPort(&port);
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    auto hints = [] {
        std::vector<ui::CGuidanceDialog*> open;
        for (QWidget* p : QApplication::topLevelWidgets())
            if (auto* pHint = qobject_cast<ui::CGuidanceDialog*>(p); pHint && pHint->isVisible())
                open.push_back(pHint);
        return open;
    };
    for (int i = 1; i <= 3; ++i) {
        // F7 with the previous hint still up.
        Key(Qt::Key_F7);
        ASSERT_TRUE(WaitIdle());
        QTest::qWait(250);
        ASSERT_EQ(pDoc->CurrentImage(), i);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(hints().size(), 1u);
    }
    EXPECT_EQ(shown, (std::vector<int>{237, 275, 277}));
    // Back to #2 and a new picture at #3's place: no hint again.
    Key(Qt::Key_Left);
    EXPECT_EQ(pDoc->CurrentImage(), 2);
    Key(Qt::Key_Right);
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(250);
    EXPECT_EQ(shown.size(), 3u);

    ASSERT_EQ(hints().size(), 1u);
    ui::CGuidanceDialog* pHint = hints()[0];
    ASSERT_TRUE(pHint->NeverAgain());
    pHint->NeverAgain()->setChecked(true);
    pHint->accept();
    EXPECT_FALSE(m_App.GuidanceEnabled());
    bool bOff = false;
    EXPECT_TRUE(GetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, "HINTS_OFF", false, bOff));
    EXPECT_TRUE(bOff);
    // A new window of a later run starts with the hints off.
    m_App.SetGuidanceEnabled(true);
    { frame::CMainFrame later(m_App); }
    EXPECT_FALSE(m_App.GuidanceEnabled());
    SetUiPort(&m_pFrame->Port());
}

TEST(SingleInstanceTest, TheKeySeparatesDisplaysAndSettingsFolders) {
    const QString a = frame::InstanceKey("x11::1", "/home/u/.config/zarfex");
    EXPECT_EQ(a, frame::InstanceKey("x11::1", "/home/u/.config/zarfex/"));
    EXPECT_NE(a, frame::InstanceKey("x11::2", "/home/u/.config/zarfex"));
    EXPECT_NE(a, frame::InstanceKey("x11::1", "/tmp/other/.config/zarfex"));
    {
        CTempDir runtime;
        CScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
        const QString inRuntime = frame::InstanceKey("x11::1", "/home/u/.config/zarfex");
        EXPECT_TRUE(inRuntime.startsWith(QString::fromStdString(runtime.Path())))
            << inRuntime.toStdString();
        // A server there is reached by a second start with the same key.
        frame::CSingleInstance first(inRuntime);
        ASSERT_TRUE(first.Listen());
        EXPECT_TRUE(frame::CSingleInstance(inRuntime).HandOver({"/tmp/a.png"}));
        EXPECT_FALSE(frame::CSingleInstance(a).HandOver({"/tmp/a.png"}));
    }
}

TEST(SingleInstanceTest, ASecondStartHandsItsFilesToTheFirst) {
    const QString key = "zarfex-test-" + QString::number(QCoreApplication::applicationPid());
    frame::CSingleInstance first(key);
    // Nobody listens yet: the second start must run itself.
    EXPECT_FALSE(frame::CSingleInstance(key).HandOver({"/tmp/a.png"}));
    ASSERT_TRUE(first.Listen());
    QStringList arrived;
    QObject::connect(&first, &frame::CSingleInstance::FilesArrived,
                     [&](const QStringList& files) { arrived = files; });
    frame::CSingleInstance second(key);
    EXPECT_TRUE(second.HandOver({"/tmp/a b.png", "/tmp/c.jpg"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !arrived.isEmpty(); }, 5000));
    EXPECT_EQ(arrived, (QStringList{"/tmp/a b.png", "/tmp/c.jpg"}));
}

} // namespace

namespace {

// The viewport as painted.
QImage Painted(frame::CViewWidget& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb PixelOf(const QImage& image, int x, int y) {
    return image.convertToFormat(QImage::Format_RGB32).pixel(x, y);
}

} // namespace

TEST_F(MainFrameTest, HoldAndSplitShowTheOriginalAndLeaveTheSequenceAlone) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    auto* pChild = static_cast<frame::CChildFrame*>(m_pFrame->MdiArea()->subWindowList()[0]);
    frame::CViewWidget& view = *pChild->View();
    view.setFocus();
    ASSERT_TRUE(m_pFrame->Run(ID_WIZARD));
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(150);
    ASSERT_EQ(pDoc->CurrentImage(), 1);
    const QImage picture = view.Image();
    const QImage original = frame::ImageFromDADC(pDoc->Original());
    ASSERT_EQ(original.size(), picture.size());
    ASSERT_NE(original, picture);
    const int iEntries = pDoc->Entries();

    // Points away from the captions in the top corners.
    const int w = std::min(view.viewport()->width(), picture.width());
    const int h = std::min(view.viewport()->height(), picture.height());
    const QPoint aPoints[] = {{w / 5, h * 3 / 4}, {w / 2 + 7, h / 2 + 31}, {w * 4 / 5, h - 5}};
    auto shows = [&](const QImage& image, int iZoom, QPoint ptScroll) {
        const QImage painted = Painted(view);
        for (const QPoint& pt : aPoints) {
            const QPoint ptImage = (pt + ptScroll) * 100 / iZoom;
            if (PixelOf(painted, pt.x(), pt.y()) != PixelOf(image, ptImage.x(), ptImage.y()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(shows(picture, 100, {}));
    for (int iWay = 0; iWay < 2; ++iWay) {
        if (iWay == 0)
            QTest::keyPress(&view, Qt::Key_Space);
        else
            QTest::mousePress(view.viewport(), Qt::MiddleButton, {}, aPoints[0]);
        EXPECT_TRUE(view.ShowsOriginal()) << iWay;
        EXPECT_TRUE(shows(original, 100, {})) << iWay;
        if (iWay == 0)
            QTest::keyRelease(&view, Qt::Key_Space);
        else
            QTest::mouseRelease(view.viewport(), Qt::MiddleButton, {}, aPoints[0]);
        EXPECT_FALSE(view.ShowsOriginal()) << iWay;
        EXPECT_TRUE(shows(picture, 100, {})) << iWay;
    }

    // Split: the original left of the line, the picture right of it.
    m_pFrame->SplitViewAction()->trigger();
    ASSERT_TRUE(view.IsSplit());
    EXPECT_TRUE(m_pFrame->SplitViewAction()->isChecked());
    // Each side shows its image as the zoom scales it, shifted by the scroll.
    const auto halves = [&](int iZoom, QPoint ptScroll) {
        const QImage painted = Painted(view);
        const int xLine = view.SplitX();
        const QSize szZoomed = picture.size() * iZoom / 100;
        const QImage left = original.scaled(szZoomed, Qt::IgnoreAspectRatio);
        const QImage right = picture.scaled(szZoomed, Qt::IgnoreAspectRatio);
        int nChecked = 0;
        for (int x = 4; x < w - 4; x += 9) {
            if (std::abs(x - xLine) < 4) continue;
            const QPoint pt = QPoint(x, h * 3 / 4) + ptScroll;
            if (PixelOf(painted, x, h * 3 / 4) != PixelOf(x < xLine ? left : right, pt.x(), pt.y()))
                return false;
            ++nChecked;
        }
        return nChecked > 10;
    };
    EXPECT_TRUE(halves(100, {}));
    // The line follows the mouse.
    const int y = h * 3 / 4;
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(view.SplitX(), y));
    QMouseEvent move(QEvent::MouseMove, QPointF(w / 4, y),
                     view.viewport()->mapToGlobal(QPointF(w / 4, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(w / 4, y));
    EXPECT_NEAR(view.SplitX(), w / 4, 1);
    EXPECT_TRUE(halves(100, {}));
    // Both halves zoom and scroll together.
    ASSERT_TRUE(m_pFrame->Run(ID_ZOOM_IN));
    ASSERT_EQ(pDoc->View().Zoom(), 200);
    view.horizontalScrollBar()->setValue(30);
    view.verticalScrollBar()->setValue(20);
    EXPECT_TRUE(halves(200, {30, 20}));

    // None of it touched the sequence or the picture.
    EXPECT_EQ(pDoc->Entries(), iEntries);
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_EQ(view.Image(), picture);
    m_pFrame->SplitViewAction()->trigger();
    EXPECT_FALSE(view.IsSplit());
}

TEST_F(MainFrameTest, CopiedRecipeMakesTheSameBytesInTheCliAndOpensAsANewPicture) {
    m_pFrame->OpenFiles({QString::fromStdString(SAMPLE)});
    CZarfFilterDoc* pDoc = m_App.ActiveDocument();
    ASSERT_TRUE(pDoc);
    EXPECT_FALSE(m_pFrame->CopyRecipeAction()->isEnabled());
    ASSERT_TRUE(m_pFrame->Run(ID_WIZARD));
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(150);
    ASSERT_EQ(pDoc->Entries(), 2);
    auto* pChild = static_cast<frame::CChildFrame*>(m_pFrame->MdiArea()->subWindowList()[0]);
    const QImage picture = pChild->View()->Image().convertToFormat(QImage::Format_RGB32);

    EXPECT_TRUE(m_pFrame->CopyRecipeAction()->isEnabled());
    QApplication::clipboard()->clear();
    ASSERT_TRUE(m_pFrame->CopyRecipe());
    const QString szLine = QApplication::clipboard()->text();
    ASSERT_TRUE(szLine.startsWith("zarfex-cli render ")) << szLine.toStdString();
    EXPECT_TRUE(m_Boxes.isEmpty()) << m_Boxes.join("\n").toStdString();
    std::string szNote;
    EXPECT_EQ(pDoc->RecipeText(szNote), szLine.toStdString());
    EXPECT_EQ(szNote, "");

    // The line run as it is, in a folder of its own.
    const std::string szCommand = "cd '" + m_Dir.Path() + "' && '" + ZARFEX_CLI + "'" +
                                  szLine.mid(10).toStdString() + " 2>&1";
    ASSERT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
    const QImage made(QString::fromStdString(m_Dir.File("astronaut-1.png")));
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made.convertToFormat(QImage::Format_RGB32) == picture);

    // Opened again, the line makes the same picture as a new one.
    ASSERT_TRUE(m_pFrame->OpenRecipeLine(szLine));
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(150);
    ASSERT_EQ(pDoc->Entries(), 3);
    EXPECT_EQ(pDoc->CurrentImage(), 2);
    EXPECT_TRUE(pChild->View()->Image().convertToFormat(QImage::Format_RGB32) == picture);

    // A line that cannot be made says why and makes nothing.
    EXPECT_FALSE(m_pFrame->OpenRecipeLine("zarfex-cli render a b --effect Nonesuch"));
    EXPECT_TRUE(m_Boxes.join("\n").contains("no effect is named 'Nonesuch'"))
        << m_Boxes.join("\n").toStdString();
    EXPECT_EQ(pDoc->Entries(), 3);
}
