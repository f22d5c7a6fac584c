// The choose-effect dialog: it opens on the caller's specification, hands back
// exactly the example the user settled on (seed included) and nothing on
// Cancel, refuses effects that are not built, and its preview is the example
// rendered off the user-interface thread.
#include "dialogs1/ChooseEffectDialog.h"

#include "base/MessageBox.h"
#include "doc/UiPort.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"
#include "settings/PrevControl.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using ui::CChFilPIDlg;

namespace {

bool SameSpec(const CFilSpec& a, const CFilSpec& b) {
    if (!a.Filter() || !b.Filter()) return a.Filter() == b.Filter();
    return settings::SameSettings(*a.Filter(), *b.Filter()) &&
           a.Filter()->m_bAutoParams == b.Filter()->m_bAutoParams && a.m_Mix == b.m_Mix &&
           a.m_Hsv == b.m_Hsv && a.m_uSeed == b.m_uSeed;
}

int RowOf(const char* pszName) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (std::strcmp(GetFilterRow(iRow).pszName, pszName) == 0) return iRow;
    return -1;
}

int FirstRow(bool bAvailable, int iNot = -1) {
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (GetFilterRow(iRow).bAvailable == bAvailable && iRow != iNot) return iRow;
    return -1;
}

// What the fake settings dialog answers, and what it changes when it says OK.
bool g_bSettingsAnswer = false;
bool FakeSettings(CFilSpec& spec, CFilter&) {
    if (g_bSettingsAnswer) spec.m_Mix.iMargin = 77;
    return g_bSettingsAnswer;
}

// A port whose settings dialog is the fake one once a test turns it on; it
// keeps the original the dialog was given.
struct CFakeSettingsPort : CHeadlessUiPort {
    bool bFake = false;
    const CDADC* pOriginalSeen = nullptr;
    bool EffectSettings(CFilSpec& spec, CFilter& working, const CDADC* pdcOriginal) override {
        if (!bFake) return CHeadlessUiPort::EffectSettings(spec, working, pdcOriginal);
        pOriginalSeen = pdcOriginal;
        return FakeSettings(spec, working);
    }
};

class ChooseEffectTest : public testing::Test {
protected:
    void SetUp() override {
        SetUiPort(&m_Port);
        SetMessageSink(&m_Sink);
        m_pImage = std::make_unique<CDADC>(SIZE{96, 72});
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x) {
                std::uint8_t* p = m_pImage->Row(y) + x * 3;
                p[0] = std::uint8_t(x * 2), p[1] = std::uint8_t(y * 3), p[2] = std::uint8_t(x + y);
            }
        m_iSepia = RowOf("Sepia");
        ASSERT_GE(m_iSepia, 0);
        ASSERT_TRUE(GetFilterRow(m_iSepia).bAvailable);
        m_Spec.SetFilter(GetFilterRow(m_iSepia).iType, false);
        m_Spec.m_uSeed = 1234;
        m_Spec.m_Mix = {3, 40, 60};
    }
    void TearDown() override {
        SetUiPort(nullptr);
        SetMessageSink(nullptr);
    }

    // Runs the dialog through its public entry; fn works on it and then ends
    // it (or leaves it open: it is cancelled afterwards).
    bool Run(CFilSpec& spec, const std::function<void(CChFilPIDlg&)>& fn) {
        QTimer::singleShot(0, [fn] {
            auto* pDlg = qobject_cast<CChFilPIDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            fn(*pDlg);
            if (pDlg->isVisible()) pDlg->reject();
        });
        return ui::RunChooseEffectDialog(nullptr, spec, m_pImage.get());
    }

    CFakeSettingsPort m_Port;
    CRecordingSink m_Sink;
    std::unique_ptr<CDADC> m_pImage;
    CFilSpec m_Spec;
    int m_iSepia = -1;
};

TEST_F(ChooseEffectTest, OpensOnTheCallersSpecificationAmongFreshExamples) {
    CChFilPIDlg dlg(m_Spec, m_pImage.get());
    // Its own title, and a dialog's frame: closing, no minimising or maximising.
    EXPECT_EQ(dlg.windowTitle(), "Choose Effect");
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Wider would only pull the fixed-size pictures apart; taller lists more.
    EXPECT_EQ(dlg.maximumWidth(), dlg.sizeHint().width());
    EXPECT_GT(dlg.maximumHeight(), dlg.sizeHint().height());
    EXPECT_EQ(dlg.CurrentRow(), m_iSepia);
    EXPECT_EQ(dlg.List()->currentRow(), m_iSepia);
    EXPECT_TRUE(SameSpec(dlg.Working(), m_Spec));
    EXPECT_TRUE(SameSpec(dlg.Example(m_iSepia, 0), m_Spec));
    EXPECT_FALSE(dlg.PrevButton()->isEnabled());
    EXPECT_TRUE(dlg.NextButton()->isEnabled());

    ASSERT_EQ(dlg.List()->count(), FILTER_COUNT);
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow) {
        const CFilterRow& row = GetFilterRow(iRow);
        const std::string szText = dlg.List()->item(iRow)->text().toStdString();
        EXPECT_EQ(szText, std::string(row.pszName) + (row.bHasVectorOutput ? "(V)" : ""));
        for (int j = 0; j < ui::EXAMPLES_PER_EFFECT; ++j) {
            if (iRow == m_iSepia && j == 0) continue;
            const CFilSpec& ex = dlg.Example(iRow, j);
            ASSERT_NE(ex.Filter(), nullptr) << row.pszName;
            EXPECT_EQ(ex.GetFilterType(), row.iType);
            // The example's own parameters are used as they are, not drawn again.
            EXPECT_FALSE(ex.Filter()->m_bAutoParams) << row.pszName;
            EXPECT_LE(ex.m_uSeed, 100u);
        }
    }

    // Five examples: the buttons stop at both ends.
    for (int i = 0; i < 6; ++i)
        dlg.NextExample();
    EXPECT_EQ(dlg.ExampleIndex(), 4);
    EXPECT_FALSE(dlg.NextButton()->isEnabled());
    EXPECT_TRUE(dlg.PrevButton()->isEnabled());
    EXPECT_TRUE(SameSpec(dlg.Working(), dlg.Example(m_iSepia, 4)));
    // Another effect always starts at its first example.
    const int iOther = FirstRow(true, m_iSepia);
    dlg.List()->setCurrentRow(iOther);
    EXPECT_EQ(dlg.ExampleIndex(), 0);
    EXPECT_TRUE(SameSpec(dlg.Working(), dlg.Example(iOther, 0)));
    EXPECT_EQ(m_Sink.Count(), 0u);
}

// Whatever the user did, OK hands back the example on screen and Cancel or
// Escape leaves the caller's specification as it was.
TEST_F(ChooseEffectTest, AcceptReturnsTheExampleShownAndCancelChangesNothing) {
    const int iOther = FirstRow(true, m_iSepia);
    ASSERT_GE(iOther, 0) << "a second built effect is needed";
    struct CCase {
        const char* pszName;
        int iRow; // -1: stay on the caller's effect
        int iNext;
        enum { Apply, Cancel, Escape } eEnd;
        bool bExpected;
    } aCases[] = {
        {"first example unchanged", -1, 0, CCase::Apply, true},
        {"third example of the same effect", -1, 2, CCase::Apply, true},
        {"last example of another effect", iOther, 4, CCase::Apply, true},
        {"browsed, then Cancel", iOther, 3, CCase::Cancel, false},
        {"browsed, then Escape", iOther, 1, CCase::Escape, false},
    };
    for (const CCase& c : aCases) {
        CFilSpec spec(m_Spec);
        CFilSpec expected;
        const bool bResult = Run(spec, [&](CChFilPIDlg& dlg) {
            if (c.iRow >= 0) dlg.List()->setCurrentRow(c.iRow);
            for (int i = 0; i < c.iNext; ++i)
                QTest::mouseClick(dlg.NextButton(), Qt::LeftButton);
            expected = dlg.Example(dlg.CurrentRow(), c.iNext);
            if (c.eEnd == CCase::Apply)
                QTest::mouseClick(dlg.ApplyButton(), Qt::LeftButton);
            else if (c.eEnd == CCase::Cancel)
                dlg.reject();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        EXPECT_EQ(bResult, c.bExpected) << c.pszName;
        EXPECT_TRUE(SameSpec(spec, c.bExpected ? expected : m_Spec)) << c.pszName;
    }
}

TEST_F(ChooseEffectTest, EffectsThatAreNotBuiltAreListedButCannotBeChosen) {
    const int iMissing = FirstRow(false);
    if (iMissing < 0) GTEST_SKIP() << "every effect is built";
    CFilSpec spec(m_Spec);
    const bool bResult = Run(spec, [&](CChFilPIDlg& dlg) {
        EXPECT_FALSE(dlg.findChild<QLabel*>("note")->text().isEmpty());
        dlg.List()->setCurrentRow(iMissing);
        EXPECT_EQ(dlg.CurrentRow(), iMissing);
        EXPECT_FALSE(dlg.ApplyButton()->isEnabled());
        EXPECT_FALSE(dlg.FineTuneButton()->isEnabled());
        EXPECT_FALSE(dlg.List()->item(iMissing)->toolTip().isEmpty());
        // Neither OK nor an accepted settings dialog closes the dialog on it.
        m_Port.bFake = true;
        g_bSettingsAnswer = true;
        dlg.FineTune();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_FALSE(bResult);
    EXPECT_TRUE(SameSpec(spec, m_Spec));
}

// "Fine tune" accepted ends the dialog with the tuned example; cancelled, the
// example stays as it was and the dialog stays open.
TEST_F(ChooseEffectTest, FineTuneAcceptedChoosesTheTunedExample) {
    m_Port.bFake = true;
    for (const bool bAnswer : {true, false}) {
        g_bSettingsAnswer = bAnswer;
        m_Port.pOriginalSeen = nullptr;
        CFilSpec spec(m_Spec);
        CFilSpec example;
        bool bOpenAfter = false;
        const bool bResult = Run(spec, [&](CChFilPIDlg& dlg) {
            dlg.NextExample();
            example = dlg.Working();
            QTest::mouseClick(dlg.FineTuneButton(), Qt::LeftButton);
            bOpenAfter = dlg.isVisible();
            if (bOpenAfter) {
                EXPECT_TRUE(SameSpec(dlg.Working(), example));
            }
        });
        EXPECT_EQ(bResult, bAnswer);
        EXPECT_EQ(bOpenAfter, !bAnswer);
        // The settings preview is drawn on the same original.
        EXPECT_EQ(m_Port.pOriginalSeen, m_pImage.get());
        if (bAnswer) {
            example.m_Mix.iMargin = 77;
            EXPECT_TRUE(SameSpec(spec, example));
        } else {
            EXPECT_TRUE(SameSpec(spec, m_Spec));
        }
    }
}

// The preview shows the example drawn at anti-alias level 2 on the original's
// thumbnail with its own seed and mix; a picture once made is shown again
// without another render.
TEST_F(ChooseEffectTest, PreviewIsTheExampleRenderedOnAWorker) {
    CChFilPIDlg dlg(m_Spec, m_pImage.get());
    dlg.NextExample();
    dlg.show();
    const int iKey = m_iSepia * ui::EXAMPLES_PER_EFFECT + 1;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.Preview()->ShownKey(), iKey, 20000);

    CFilSpec spec(dlg.Working());
    std::unique_ptr<CDADC> pThumb = CDADC::CreateThumbnailCDADC(m_pImage.get(), 272);
    CDADC drw(pThumb->Size());
    CDADC fil(SIZE{pThumb->Width() * 2, pThumb->Height() * 2});
    ASSERT_TRUE(spec.SetDCs(&drw, &fil, pThumb.get(), nullptr));
    ASSERT_TRUE(spec.Apply());
    ASSERT_TRUE(spec.MixResult());
    const QImage& shown = dlg.Preview()->Picture();
    ASSERT_EQ(shown.width(), drw.Width());
    ASSERT_EQ(shown.height(), drw.Height());
    for (int y = 0; y < drw.Height(); ++y)
        ASSERT_EQ(std::memcmp(shown.constScanLine(y), drw.Row(y), std::size_t(drw.Width()) * 3), 0)
            << "row " << y;

    dlg.PrevExample();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.Preview()->ShownKey(), iKey - 1, 20000);
    const int nRenders = dlg.Preview()->RendersStarted();
    dlg.NextExample();
    EXPECT_EQ(dlg.Preview()->ShownKey(), iKey);
    EXPECT_EQ(dlg.Preview()->RendersStarted(), nRenders);

    // Away to an effect that is not built and straight back: the render the
    // first move stopped does not leave the pane waiting for nothing.
    const int iOther = FirstRow(true, m_iSepia), iMissing = FirstRow(false);
    if (iMissing >= 0) {
        dlg.List()->setCurrentRow(iOther);
        dlg.List()->setCurrentRow(iMissing);
        EXPECT_FALSE(dlg.Preview()->HasPicture());
        dlg.List()->setCurrentRow(iOther);
        QTRY_COMPARE_WITH_TIMEOUT(dlg.Preview()->ShownKey(), iOther * ui::EXAMPLES_PER_EFFECT,
                                  20000);
    }
    EXPECT_EQ(m_Sink.Count(), 0u);
}

// A specification without an effect starts from the default preset; without
// an original the examples are made for a 1000 x 750 picture after an error.
TEST_F(ChooseEffectTest, StartsFromTheDefaultPresetAndCopesWithoutAnOriginal) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zarfex-choose-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    SetPresetsFolder(dir.string());
    {
        CFilSpec empty;
        CChFilPIDlg dlg(empty, nullptr);
        ASSERT_NE(dlg.Working().Filter(), nullptr);
        EXPECT_EQ(dlg.CurrentRow(), m_iSepia); // the default preset's effect
        EXPECT_EQ(dlg.Working().m_uSeed, 3u);
        EXPECT_TRUE(dlg.ApplyButton()->isEnabled());
        EXPECT_FALSE(dlg.Preview()->HasPicture());
    }
    const std::vector<CBoxRequest> boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText, "CEA but no original image");
    SetPresetsFolder("");
    std::filesystem::remove_all(dir);
}

} // namespace
