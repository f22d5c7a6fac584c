// The main window driven through its keys and menus: the command table decides
// what is enabled, F7 makes images on the worker while the window stays live,
// Esc stops one, the arrows step through the sequence, the zoom keys work.
#include "frame/MainFrame.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "base/Registry.h"
#include "doc/ImageCache.h"
#include "doc/MivoApp.h"
#include "engine/FilterRegistry.h"
#include "frame/QtUiPort.h"
#include "frame/SingleInstance.h"
#include "frame/ViewWidget.h"
#include "imaging/DADC.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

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
        QObject::connect(m_pCloser, &QTimer::timeout, [] {
            if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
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

    // Zoom keys on the keypad.
    const int z = pDoc->View().Zoom();
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(pDoc->View().Zoom(), z - 5);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(pDoc->View().Zoom(), z + 5);
    EXPECT_EQ(pChild->windowTitle().toStdString(), pDoc->TitleText(z + 5));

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
    EXPECT_TRUE(pChild->windowTitle().endsWith("saved as:\"saved.png\"[105%]"))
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
