// The tips, "Some extra help", the About box and the splash window.
#include "dialogs1/AboutDialog.h"
#include "dialogs1/GuidanceDialog.h"
#include "dialogs1/Pictures.h"
#include "dialogs1/Splash.h"
#include "dialogs1/TipsDialog.h"

#include "base/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs fn on the modal dialog that opens next, then closes it with Escape
// when fn left it open.
void OnNextDialog(const std::function<void(QDialog&)>& fn) {
    QTimer::singleShot(0, [fn] {
        auto* pDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        fn(*pDlg);
        if (pDlg->isVisible()) QTest::keyClick(pDlg, Qt::Key_Escape);
    });
}

QPushButton* Button(QDialog& dlg, const QString& szText) {
    for (QPushButton* p : dlg.findChildren<QPushButton*>())
        if (p->text().remove('&') == szText) return p;
    return nullptr;
}

// OK stores the tip after the one last shown, so the next start shows a new
// one; closing otherwise stores nothing. Stored numbers out of the list's
// range come back into it.
TEST(TipsDialogTest, OkMovesTheStoredTipPastTheOneShown) {
    struct CCase {
        int iStored, nNext;
        bool bOk;
        int iExpected;
    } aCases[] = {
        {0, 0, true, 1},  {25, 0, true, 0}, {3, 2, true, 6},  {24, 3, true, 2},
        {5, 3, false, 5}, {-1, 0, true, 0}, {27, 0, true, 2}, {26, 26, true, 1},
    };
    for (const CCase& c : aCases) {
        int iTipCount = c.iStored;
        bool bShowOnStartup = true;
        OnNextDialog([&](QDialog& dlg) {
            auto& tips = static_cast<ui::CTipsDialog&>(dlg);
            EXPECT_EQ(tips.windowTitle(), "A Zarfex Tip");
            EXPECT_TRUE(tips.ShowOnStartup()->isChecked());
            for (int i = 0; i < c.nNext; ++i)
                QTest::mouseClick(Button(dlg, "Next tip..."), Qt::LeftButton);
            EXPECT_EQ(tips.Text()->text().toStdString(), ui::Tip(tips.CurrentTip()).pszText);
            tips.ShowOnStartup()->setChecked(false);
            if (c.bOk) QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
        });
        ui::ShowTipsDialog(nullptr, iTipCount, &bShowOnStartup);
        EXPECT_EQ(iTipCount, c.iExpected) << c.iStored << " + " << c.nNext;
        EXPECT_EQ(bShowOnStartup, !c.bOk) << c.iStored << " + " << c.nNext;
    }
}

// Every picture a tip or the guidance names is drawn.
TEST(PicturesTest, EveryPictureTheDialogsNameExists) {
    std::vector<int> vPictures = {237, 275, 277, 262, 265};
    for (int i = 0; i < ui::TIP_LIST_LENGTH; ++i)
        vPictures.push_back(ui::Tip(i).iPicture);
    for (int iPicture : vPictures) {
        const QPixmap pm = ui::DialogPicture(iPicture);
        EXPECT_FALSE(pm.isNull()) << iPicture;
    }
    EXPECT_TRUE(ui::DialogPicture(12345).isNull());
}

TEST(GuidanceTest, ShowsItsPictureAndTextUntilOk) {
    CRecordingSink sink;
    SetMessageSink(&sink);
    bool bClosedByOk = false;
    OnNextDialog([&](QDialog& dlg) {
        auto& help = static_cast<ui::CGuidanceDialog&>(dlg);
        EXPECT_EQ(help.windowTitle(), "Some extra help");
        EXPECT_EQ(help.Text()->text(), "Line one\nline two");
        EXPECT_FALSE(help.Frame()->Picture().isNull());
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
        bClosedByOk = !dlg.isVisible();
    });
    ui::ShowGuidance(nullptr, 277, "Line one\nline two");
    EXPECT_TRUE(bClosedByOk);
    EXPECT_EQ(sink.Count(), 0u);
    SetMessageSink(nullptr);
}

TEST(AboutTest, ShowsTheVersionString) {
    const std::string sz = ui::VersionString();
    EXPECT_EQ(sz.rfind("Zarfex V13 PRO  (", 0), 0u) << sz;
    EXPECT_EQ(sz.back(), ')');
    OnNextDialog([&](QDialog& dlg) {
        auto* pVersion = dlg.findChild<QLabel*>("version");
        ASSERT_NE(pVersion, nullptr);
        EXPECT_EQ(pVersion->text().toStdString(), sz);
    });
    ui::ShowAboutDialog(nullptr);
}

// One splash at a time; it ends itself after its last tick.
TEST(SplashTest, ClosesAndGoesAfterItsLastTick) {
    QPointer<QWidget> pSplash = ui::ShowSplash();
    ASSERT_TRUE(pSplash);
    EXPECT_EQ(ui::ShowSplash(), pSplash.data());
    EXPECT_TRUE(pSplash->isVisible());
    auto* p = static_cast<ui::CSplash*>(pSplash.data());
    while (p->Ticks() < ui::CSplash::LAST_TICK)
        p->Tick();
    EXPECT_TRUE(pSplash->isVisible());
    p->Tick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSplash.isNull());
}

} // namespace
