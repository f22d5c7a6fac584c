// The settings dialogs built from the parameter tables: every effect's dialog
// opens and accepts without changing anything, edits reach the effect on OK
// and only then, the special controls and refusals work, and the preview is
// rendered again exactly when something that makes it changed.
#include "settings/SettingsDialog.h"
#include "base/MessageBox.h"
#include "doc/ScriptedUiPort.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"
#include "settings/PrevControl.h"
#include "settings/RowsForm.h"
#include "settings/SliderPair.h"

#include "effects/ColorReduction.h"
#include "effects/Mondrian.h"
#include "effects/Sepia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace settings;

namespace {

class SettingsDialogTest : public testing::Test {
protected:
    // The port and sink are installed before any dialog is built, because dialogs reach them
    // through these global setters.
    void SetUp() override {
        // The port answers the colour chooser; boxes still go to the sink.
        SetUiPort(&m_Port);
        SetMessageSink(&m_Sink);
        m_pImage = std::make_unique<CDADC>(SIZE{64, 48});
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                std::uint8_t* p = m_pImage->Row(y) + x * 3;
                // Three bytes per pixel; each channel varies across the picture, and the largest
                // values (252, 235, 109) all fit in a byte.
                p[0] = std::uint8_t(x * 4), p[1] = std::uint8_t(y * 5), p[2] = std::uint8_t(x + y);
            }
    }
    void TearDown() override {
        // Both globals are cleared so that no later test is left pointing at this fixture's port
        // and sink once it is destroyed.
        SetUiPort(nullptr);
        SetMessageSink(nullptr);
    }

    static CFilSpec SpecOf(int iType) {
        CFilSpec spec;
        spec.SetFilter(iType, false);
        // A fixed seed and mix, so tests can check that closing the dialog keeps or changes them.
        spec.m_uSeed = 1234;
        spec.m_Mix = {3, 40, 60};
        return spec;
    }

    // Opens the dialog through the engine, lets fn work on it, then ends it
    // with OK or Cancel.
    bool RunThroughEngine(CFilSpec& spec, std::function<void(CSettingsDialog&)> fn, bool bOk) {
        // DoChangeParamsDlg blocks in the dialog's modal loop, so the edits are queued with a zero
        // timer and run once that loop is live. An ASSERT inside the lambda only returns from the
        // lambda.
        QTimer::singleShot(0, [fn, bOk] {
            auto* pDlg = qobject_cast<CSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            fn(*pDlg);
            bOk ? pDlg->accept() : pDlg->reject();
        });
        // The engine hands the callback the spec and a working filter; the result is true on OK
        // and false on Cancel, as the tests below check.
        return spec.DoChangeParamsDlg([this](CFilSpec& s, CFilter& working) {
            return RunSettingsDialog(s, working, m_pImage.get(), nullptr);
        });
    }

    static QSlider* SliderOf(CSettingsDialog& dlg, const char* pszKey) {
        const CShownRow* p = dlg.Form()->FindRow(pszKey);
        // Null when the key has no shown row or its control is not a slider.
        return p ? qobject_cast<QSlider*>(p->pControl) : nullptr;
    }

    CScriptedUiPort m_Port;
    CRecordingSink m_Sink;
    std::unique_ptr<CDADC> m_pImage;
};

// Every effect: the dialog opens with a control for each row it shows, the
// rows it leaves out are exactly the second lines, unwritten members and the
// character sets behind font lists, and OK without changes changes nothing.
TEST_F(SettingsDialogTest, EveryEffectsDialogOpensAndAcceptsUnchanged) {
    for (int iType = 0; iType < FILTER_COUNT; ++iType) {
        CFilSpec spec = SpecOf(iType);
        ASSERT_NE(spec.Filter(), nullptr) << iType;
        // The dialog edits a clone, so the spec's own filter can be compared with it afterwards.
        std::unique_ptr<CFilter> pWorking = spec.Filter()->Clone();
        CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
        EXPECT_EQ(dlg.windowTitle().toStdString(), pWorking->Info().pszDialogCaption);
        dlg.show();
        QApplication::processEvents();

        std::size_t nExpected = 0;
        const CParamTable table = pWorking->Table();
        // The shown rows are counted from the parameter table: alias rows, unwritten rows and the
        // m_iCharSet row are left out.
        for (const CParamRow& r : table.Rows())
            if (!(r.uFlags & (PARAM_ALIAS | PARAM_NOT_WRITTEN)) &&
                std::strcmp(r.pszKey, "m_iCharSet") != 0)
                ++nExpected;
        // The shown rows are split between the form and the background rows, so their sum must
        // match the count.
        EXPECT_EQ(dlg.Form()->Rows().size() + dlg.BackgroundRows().size(), nExpected)
            << pWorking->GetName();
        // The background button exists exactly when the effect has background rows.
        EXPECT_EQ(dlg.BackgroundButton() != nullptr, !dlg.BackgroundRows().empty());
        for (const CShownRow& s : dlg.Form()->Rows())
            EXPECT_NE(s.pControl, nullptr) << pWorking->GetName() << " " << s.pRow->pszKey;

        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << pWorking->GetName();
        // OK without edits must leave every setting equal to the spec's filter, the seed and the
        // mix included.
        EXPECT_TRUE(SameSettings(*pWorking, *spec.Filter())) << pWorking->GetName();
        EXPECT_EQ(spec.m_uSeed, 1234u);
        EXPECT_EQ(spec.m_Mix, (CMixRecord{3, 40, 60}));
    }
    // Message boxes are collected once after the loop; any box raised by any effect fails the
    // test.
    for (const CBoxRequest& box : m_Sink.TakeBoxes())
        ADD_FAILURE() << "message: " << box.szText;
}

TEST_F(SettingsDialogTest, SliderChangeReachesTheEffectOnOkOnly) {
    // The same edits are made twice, ended once by OK and once by Cancel.
    for (const bool bOk : {true, false}) {
        CFilSpec spec = SpecOf(84);
        const bool bDone = RunThroughEngine(
            spec,
            [](CSettingsDialog& dlg) {
                QSlider* pSlider = SliderOf(dlg, "m_FrameWidthPcent");
                ASSERT_NE(pSlider, nullptr);
                // Setting the slider to its maximum stores 30.0 on OK; Cancel leaves the default
                // 10.0.
                pSlider->setValue(pSlider->maximum());
                // Mix index 0 replaces the spec's geometry 3 on OK only.
                dlg.Preview()->MixCombo()->setCurrentIndex(0);
            },
            bOk);
        // The filter is read after the run, when the engine has taken or dropped the working copy.
        const auto& sepia = static_cast<const CSepia&>(*spec.Filter());
        EXPECT_EQ(bDone, bOk);
        EXPECT_EQ(sepia.m_FrameWidthPcent, bOk ? 30.0 : 10.0);
        EXPECT_EQ(spec.m_Mix.iGeom, bOk ? 0 : 3);
        // m_bKeepSeedOnce is set only when OK is pressed, while the seed itself stays 1234.
        EXPECT_EQ(spec.m_bKeepSeedOnce, bOk);
        EXPECT_EQ(spec.m_uSeed, 1234u);
    }
}

TEST_F(SettingsDialogTest, EnumerationComboStoresValueAndEnablesDependants) {
    CFilSpec spec = SpecOf(84);
    auto pWorking = spec.Filter()->Clone();
    auto& sepia = static_cast<CSepia&>(*pWorking);
    CSettingsDialog dlg(spec, sepia, m_pImage.get());
    auto* pCombo = qobject_cast<QComboBox*>(dlg.Form()->FindRow("m_eFrameType")->pControl);
    ASSERT_NE(pCombo, nullptr);
    // The frame's width and colour rows start disabled because the frame type is None.
    EXPECT_EQ(pCombo->currentText(), "None"); // the default, 3
    const CShownRow* pWidth = dlg.Form()->FindRow("m_FrameWidthPcent");
    const CShownRow* pColour = dlg.Form()->FindRow("m_colFrame");
    EXPECT_FALSE(pWidth->pControl->isEnabled());
    EXPECT_FALSE(pColour->pControl->isEnabled());

    const int iOval = pCombo->findText("Oval");
    pCombo->setCurrentIndex(iOval);
    // Qt emits activated only for user choices, not for setCurrentIndex, so the test emits it to
    // make the form store the value.
    emit pCombo->activated(iOval);
    // The choice reaches the working effect at once, as value 2, and enables the dependent rows,
    // the width's edit box included.
    EXPECT_EQ(sepia.m_eFrameType, 2);
    EXPECT_TRUE(pWidth->pControl->isEnabled());
    EXPECT_TRUE(pWidth->pEdit->isEnabled());
    EXPECT_TRUE(pColour->pControl->isEnabled());
}

// F1 opens the manual's section on effect settings; the frame offers only
// closing, as a dialog's should.
TEST_F(SettingsDialogTest, F1AsksForTheSettingsHelpAndTheFrameOnlyCloses) {
    CFilSpec spec = SpecOf(84);
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    const Qt::WindowFlags flags = dlg.windowFlags();
    // Only the close button is asked for in the window flags; minimise and maximise are absent.
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    dlg.show();
    dlg.activateWindow();
    // The key is sent only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    // The scripted port records the help topic it was asked for, and the dialog stays open.
    EXPECT_EQ(m_Port.helpTopics, (std::vector<std::string>{"Effect Settings"}));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SettingsDialogTest, ColourButtonsAndDefaultColours) {
    // Each colour-chooser call takes one queued answer; these two serve the frame button and the
    // Color 2 button.
    m_Port.colours = {RGB(1, 2, 3), RGB(1, 2, 3)};
    CFilSpec spec = SpecOf(84);
    auto pWorking = spec.Filter()->Clone();
    auto& sepia = static_cast<CSepia&>(*pWorking);
    const COLORREF colDefault = sepia.m_Colors[1];
    CSettingsDialog dlg(spec, sepia, m_pImage.get());
    // The frame colour is enabled once there is a frame.
    sepia.m_eFrameType = 0;
    // The member was changed behind the form, so UpdateEnabling must re-read it before the frame
    // colour button is enabled and can be clicked.
    dlg.Form()->UpdateEnabling();
    qobject_cast<QPushButton*>(dlg.Form()->FindRow("m_colFrame")->pControl)->click();
    EXPECT_EQ(sepia.m_colFrame, RGB(1, 2, 3));

    QPushButton* pSecond = nullptr;
    QPushButton* pDefaults = nullptr;
    for (QPushButton* p : dlg.findChildren<QPushButton*>()) {
        // The buttons are found by their text, the mnemonic ampersand included.
        if (p->text() == "Color &2") pSecond = p;
        if (p->text() == "Set Default Colors") pDefaults = p;
    }
    ASSERT_TRUE(pSecond && pDefaults);
    pSecond->click();
    EXPECT_EQ(sepia.m_Colors[1], RGB(1, 2, 3));
    pDefaults->click();
    // Set Default Colors restores the value captured before the dialog opened.
    EXPECT_EQ(sepia.m_Colors[1], colDefault);

    // Cancel of the chooser leaves the colour.
    ASSERT_TRUE(m_Port.colours.empty());
    // The queue is empty now, so the chooser reports a cancel and the colour stays at the default.
    pSecond->click();
    EXPECT_EQ(sepia.m_Colors[1], colDefault);
}

TEST_F(SettingsDialogTest, PaletteCellsBeyondTheColoursInUseAreRefused) {
    m_Port.colours = {RGB(9, 9, 9)};
    CFilSpec spec = SpecOf(13);
    auto pWorking = spec.Filter()->Clone();
    auto& reduction = static_cast<CColorReduction&>(*pWorking);
    CSettingsDialog dlg(spec, reduction, m_pImage.get());
    auto* pCount = SliderOf(dlg, "m_iNumColors");
    ASSERT_NE(pCount, nullptr);
    // The colour count runs from 2 to 36.
    EXPECT_EQ(pCount->minimum(), 2);
    EXPECT_EQ(pCount->maximum(), 36);
    pCount->setValue(10);
    auto* pGrid = qobject_cast<CPaletteGrid*>(dlg.Form()->FindRow("m_Colors")->pControl);
    ASSERT_NE(pGrid, nullptr);
    // A 6 x 6 grid of 20-pixel cells plus a one-pixel border. cellCentre(13) is (1 x 20 + 10, 2 x
    // 20 + 10) = (30, 50), the second column of the third row.
    pGrid->resize(6 * 20 + 1, 6 * 20 + 1);
    const auto cellCentre = [](int i) { return QPoint((i % 6) * 20 + 10, (i / 6) * 20 + 10); };
    EXPECT_EQ(pGrid->CellAt(cellCentre(13)), 13);

    // With 10 colours in use only cells 0 to 9 can be edited. Cell 12 brings a box, and the queued
    // colour stays unused.
    QTest::mouseClick(pGrid, Qt::LeftButton, {}, cellCentre(12));
    EXPECT_EQ(m_Port.colours.size(), 1u); // the chooser was not opened
    const auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText, "Increase the number of colors to\nedit this color");

    // Cell 9 is the last one in use: the chooser is opened, takes the queued colour and stores it.
    QTest::mouseClick(pGrid, Qt::LeftButton, {}, cellCentre(9));
    EXPECT_TRUE(m_Port.colours.empty());
    EXPECT_EQ(reduction.m_Colors[9], RGB(9, 9, 9));
}

TEST_F(SettingsDialogTest, DirectionGridChecksAndStoresTheValue) {
    CFilSpec spec = SpecOf(53); // Mosaic, highlight direction 1 by default
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    QWidget* pBlock = dlg.Form()->FindRow("m_eDir")->pControl;
    // The direction block's buttons sit in a button group whose ids are the stored values; id 1 is
    // checked at the start.
    auto* pGroup = pBlock->findChild<QButtonGroup*>();
    ASSERT_NE(pGroup, nullptr);
    EXPECT_TRUE(pGroup->button(1)->isChecked());
    const CShownRow* pHilite = dlg.Form()->FindRow("m_colHilite");
    EXPECT_TRUE(pHilite->pControl->isEnabled());
    // Choosing id 0 stores 0 in the form and disables the highlight colour row.
    pGroup->button(0)->click(); // "Off"
    EXPECT_EQ(pGroup->button(0)->text(), "Off");
    EXPECT_EQ(dlg.Form()->Number("m_eDir"), 0);
    EXPECT_FALSE(pHilite->pControl->isEnabled());
}

TEST_F(SettingsDialogTest, OkIsRefusedWhileTheSettingsWouldDrawNothing) {
    struct {
        int iType;
        std::function<void(CSettingsDialog&)> fnEdit;
        const char* pszMessage;
    } const cases[] = {
        {25,
         [](CSettingsDialog& dlg) {
             for (const char* pszKey : {"m_eLightDir1", "m_eLightDir2"}) {
                 auto* p = qobject_cast<QComboBox*>(dlg.Form()->FindRow(pszKey)->pControl);
                 emit p->activated(p->findText("None"));
             }
         },
         "Both lights are set to None\nAt least one should be active"},
        {95,
         [](CSettingsDialog& dlg) {
             for (const char* pszKey : {"m_bAngle", "m_bIntensity", "m_bSize"})
                 qobject_cast<QAbstractButton*>(dlg.Form()->FindRow(pszKey)->pControl)
                     ->setChecked(false);
         },
         "Choose at least one of:\nAngle, Intensity, Size"},
        {32,
         [](CSettingsDialog& dlg) {
             auto* p = dlg.Form()->FindRow("m_szLetters")->pEdit;
             p->clear();
             // Three spaces count as no character at all.
             QTest::keyClicks(p, "   ");
         },
         "You must type at least one (non space) character\nin the \"Letters\" box"},
        {97,
         [](CSettingsDialog& dlg) {
             auto* p = dlg.Form()->FindRow("m_szPhrase")->pEdit;
             // 256 characters exceed the limit on the phrases.
             p->setText(QString(256, 'x'));
         },
         "Too many characters in the phrases"},
    };
    for (const auto& c : cases) {
        CFilSpec spec = SpecOf(c.iType);
        auto pWorking = spec.Filter()->Clone();
        CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
        dlg.show();
        c.fnEdit(dlg);
        // The refused accept leaves the dialog visible; reject then closes it before the next
        // case.
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << c.iType;
        const auto boxes = m_Sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.iType;
        EXPECT_EQ(boxes[0].szText, c.pszMessage);
        dlg.reject();
    }
}

TEST_F(SettingsDialogTest, BackgroundDesignerCancelPutsTheBackgroundBack) {
    CFilSpec spec = SpecOf(53); // Mosaic paints a background
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    ASSERT_NE(dlg.BackgroundButton(), nullptr);
    // The form's values are captured before either designer run, to check that Cancel restores
    // them.
    const double dGeom = dlg.Form()->Number("BKG_Geom");
    const double dCol = dlg.Form()->Number("BKG_Col1");
    // Cancel runs first, so the OK run still starts from the original values.
    for (const bool bOk : {false, true}) {
        // Clicking the background button opens a modal designer, so the edits are queued to run
        // inside its loop.
        QTimer::singleShot(0, [bOk] {
            auto* pDesigner = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDesigner, nullptr);
            auto* pForm = pDesigner->findChild<CRowsForm*>();
            auto* pCombo = qobject_cast<QComboBox*>(pForm->FindRow("BKG_Geom")->pControl);
            pCombo->setCurrentIndex(3);
            emit pCombo->activated(3);
            qobject_cast<QPushButton*>(pForm->FindRow("BKG_Col1")->pControl)->click();
            bOk ? pDesigner->accept() : pDesigner->reject();
        });
        // One colour is queued for the designer's colour button on each run.
        m_Port.colours = {RGB(7, 8, 9)};
        dlg.BackgroundButton()->click();
        // Only OK carries the designer's geometry 3 and colour back to the dialog's form.
        EXPECT_EQ(dlg.Form()->Number("BKG_Geom"), bOk ? 3 : dGeom);
        EXPECT_EQ(dlg.Form()->Number("BKG_Col1"), bOk ? RGB(7, 8, 9) : dCol);
    }
}

TEST_F(SettingsDialogTest, SeedButtonCyclesBackToTheOpeningSeed) {
    CFilSpec spec = SpecOf(44); // Lightning: "Randomise", eight seeds
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    ASSERT_NE(dlg.SeedButton(), nullptr);
    EXPECT_EQ(dlg.SeedButton()->text(), "Randomise");
    std::vector<unsigned> vSeen;
    // Eight clicks make the whole cycle: the first gives 742, the seventh 2968, and the eighth
    // returns to the opening 1234.
    for (int i = 0; i < 8; ++i) {
        dlg.SeedButton()->click();
        vSeen.push_back(dlg.Preview()->Seed());
    }
    EXPECT_EQ(vSeen.front(), 742u);
    EXPECT_EQ(vSeen[6], 2968u);
    EXPECT_EQ(vSeen.back(), 1234u);
    // A ninth click starts the cycle again at 742, and accept writes that preview seed into the
    // spec.
    dlg.SeedButton()->click();
    dlg.accept();
    EXPECT_EQ(spec.m_uSeed, 742u);
}

TEST_F(SettingsDialogTest, MixTypeEnablesTheMixSliders) {
    struct {
        int iGeom;
        bool bMix, bSharp;
    } const cases[] = {{0, false, false}, {1, true, false}, {7, true, true}};
    CFilSpec spec = SpecOf(84);
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    for (const auto& c : cases) {
        dlg.Preview()->MixCombo()->setCurrentIndex(c.iGeom);
        EXPECT_EQ(dlg.Preview()->MixSlider()->isEnabled(), c.bMix) << c.iGeom;
        EXPECT_EQ(dlg.Preview()->SharpSlider()->isEnabled(), c.bSharp) << c.iGeom;
        EXPECT_EQ(dlg.Preview()->Mix().iGeom, c.iGeom);
    }
}

// The preview is rendered once per distinct (mix, colour selection, effect,
// seed) and reused otherwise.
TEST_F(SettingsDialogTest, PreviewRendersAgainOnlyWhenSomethingThatMakesItChanged) {
    CFilSpec spec = SpecOf(84);
    spec.m_Mix = {0, 50, 50};
    auto pWorking = spec.Filter()->Clone();
    auto& sepia = static_cast<CSepia&>(*pWorking);
    CSettingsDialog dlg(spec, sepia, m_pImage.get());
    CPrevControl& prev = *dlg.Preview();
    // Events are handled before and after the wait, so the render starts and its finished picture
    // is taken in.
    auto settle = [&prev] {
        QApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!prev.IsRendering(), 20000);
        QApplication::processEvents();
    };
    settle();
    ASSERT_TRUE(prev.HasPicture());
    // The preview picture is PREVIEW_SIDE pixels wide.
    EXPECT_EQ(prev.Picture().width(), CPrevControl::PREVIEW_SIDE);
    const int nFirst = prev.RendersStarted();
    EXPECT_EQ(nFirst, 1);

    prev.RefreshPreview(sepia); // a repaint without changes
    settle();
    EXPECT_EQ(prev.RendersStarted(), nFirst);

    // Each change touches a different input of the preview: the effect, the seed, the mix type and
    // the mix amount.
    const std::function<void()> changes[] = {
        [&] { sepia.m_FrameWidthPcent = 3.0; },
        [&] { prev.SetRandomSeed(99); },
        [&] { prev.MixCombo()->setCurrentIndex(1); },
        [&] { prev.MixSlider()->setValue(10); },
    };
    int nExpected = nFirst;
    for (const auto& fnChange : changes) {
        const QImage before = prev.Picture();
        fnChange();
        prev.RefreshPreview(sepia);
        settle();
        // Each change starts exactly one render, and a second refresh with the same settings
        // starts none.
        EXPECT_EQ(prev.RendersStarted(), ++nExpected);
        prev.RefreshPreview(sepia);
        EXPECT_EQ(prev.RendersStarted(), nExpected);
    }
    // Back to settings rendered before: the cache only holds the last picture.
    sepia.m_FrameWidthPcent = 10.0;
    prev.RefreshPreview(sepia);
    settle();
    // Going back to 10.0 renders again, because only the newest picture is kept.
    EXPECT_EQ(prev.RendersStarted(), nExpected + 1);
}

// A change while a render runs stops it; the picture that stays is the one
// of the newest settings.
TEST_F(SettingsDialogTest, NewerRequestReplacesTheRunningRender) {
    CFilSpec spec = SpecOf(84);
    spec.m_Mix = {0, 50, 50};
    auto pWorking = spec.Filter()->Clone();
    auto& sepia = static_cast<CSepia&>(*pWorking);
    CSettingsDialog dlg(spec, sepia, m_pImage.get());
    CPrevControl& prev = *dlg.Preview();
    // The first refresh starts a render that is still running when the settings change.
    prev.RefreshPreview(sepia);
    ASSERT_TRUE(prev.IsRendering());
    sepia.m_eFrameType = 0;
    sepia.m_FrameWidthPcent = 20.0;
    prev.RefreshPreview(sepia);
    // Two renders in all: the first and the one for the changed settings.
    prev.RefreshPreview(sepia); // the same newest settings: nothing more to start
    QTRY_VERIFY_WITH_TIMEOUT(!prev.IsRendering(), 20000);
    EXPECT_EQ(prev.RendersStarted(), 2);
    ASSERT_TRUE(prev.HasPicture());
    prev.RefreshPreview(sepia);
    EXPECT_EQ(prev.RendersStarted(), 2); // the picture shown is of the newest settings
    // A frame of 20% in the frame colour lies at the picture's corner.
    const QColor corner = prev.Picture().pixelColor(1, 1);
    EXPECT_EQ(RGB(corner.red(), corner.green(), corner.blue()), sepia.m_colFrame);
}

TEST_F(SettingsDialogTest, MembersEqualsPassesOverStillCountForThePreview) {
    CMondrian a, b;
    // XOR with 0xFF changes the low byte, so the colour surely differs.
    b.m_Colors[0] ^= 0xFF;
    ASSERT_TRUE(a.Equals(b)); // the colours are not compared by the effect
    // SameSettings still catches the difference that Equals passes over, so the preview renders
    // again.
    EXPECT_FALSE(SameSettings(a, b));
    b.m_Colors[0] = a.m_Colors[0];
    EXPECT_TRUE(SameSettings(a, b));
}

TEST_F(SettingsDialogTest, EffectsNotBuiltShowNoPreviewAndNoMessage) {
    for (int iType = 0; iType < FILTER_COUNT; ++iType) {
        CHsvSelection hsv;
        auto p = CreateDefaultFilter(iType, hsv);
        // The test checks the first effect that is not available and then stops; when every effect
        // is available it checks nothing.
        if (p->IsAvailable()) continue;
        CFilSpec spec = SpecOf(iType);
        auto pWorking = spec.Filter()->Clone();
        CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
        QApplication::processEvents();
        // An unavailable effect starts no preview render and raises no message.
        EXPECT_EQ(dlg.Preview()->RendersStarted(), 0);
        EXPECT_EQ(m_Sink.Count(), 0u);
        break;
    }
}

} // namespace

// Each shown row, the mix and the colour selection have a lock; the locks
// reach the specification on OK only. A button held on the preview shows the
// original's thumbnail until it is let go.
TEST_F(SettingsDialogTest, LocksReachTheSpecificationOnOkAndThePreviewHoldsTheOriginal) {
    for (const bool bOk : {true, false}) {
        CFilSpec spec = SpecOf(84);
        // The frame type starts locked. Clicking its lock clears it, and the other three clicks
        // set new locks.
        spec.m_Locks.SetLocked("m_eFrameType", true);
        const bool bDone = RunThroughEngine(
            spec,
            [](CSettingsDialog& dlg) {
                for (const CShownRow& s : dlg.Form()->Rows())
                    ASSERT_NE(s.pLock, nullptr) << s.pRow->pszKey;
                EXPECT_TRUE(dlg.Form()->FindRow("m_eFrameType")->pLock->isChecked());
                dlg.Form()->FindRow("m_eFrameType")->pLock->click();
                dlg.Form()->FindRow("m_FrameWidthPcent")->pLock->click();
                ASSERT_NE(dlg.Preview()->MixLock(), nullptr);
                dlg.Preview()->MixLock()->click();
                dlg.Preview()->ColourLock()->click();
            },
            bOk);
        EXPECT_EQ(bDone, bOk);
        // OK stores the new set of locks; Cancel keeps the spec's original one.
        EXPECT_EQ(spec.m_Locks.Keys(),
                  bOk ? (std::vector<std::string>{"m_FrameWidthPcent", LOCK_MIX, LOCK_COLOURS})
                      : (std::vector<std::string>{"m_eFrameType"}));
    }

    CFilSpec spec = SpecOf(84);
    spec.m_Mix = {0, 50, 50};
    auto pWorking = spec.Filter()->Clone();
    CSettingsDialog dlg(spec, *pWorking, m_pImage.get());
    dlg.show();
    CPrevControl& prev = *dlg.Preview();
    // The check waits until the preview picture has arrived and no render is running, so the grab
    // below shows it.
    QTRY_VERIFY_WITH_TIMEOUT(prev.HasPicture() && !prev.IsRendering(), 20000);
    QApplication::processEvents();
    QWidget* pFrame = prev.Frame();
    const QPoint ptMiddle = pFrame->rect().center();
    const QRgb rgbPreview = pFrame->grab().toImage().pixel(ptMiddle);
    // The thumbnail's middle pixel, as the frame scales it.
    const CDADC& image = *m_pImage;
    // The source's middle pixel; its byte 2 is compared with red and byte 0 with blue.
    const std::uint8_t* p = image.Row(image.Height() / 2) + (image.Width() / 2) * 3;
    QTest::mousePress(pFrame, Qt::LeftButton, {}, ptMiddle);
    EXPECT_TRUE(prev.ShowsOriginal());
    const QRgb rgbHeld = pFrame->grab().toImage().pixel(ptMiddle);
    EXPECT_NE(rgbHeld, rgbPreview);
    // A tolerance of 12 allows for the scaling of the thumbnail into the frame.
    EXPECT_NEAR(qRed(rgbHeld), p[2], 12);
    EXPECT_NEAR(qGreen(rgbHeld), p[1], 12);
    EXPECT_NEAR(qBlue(rgbHeld), p[0], 12);
    // Letting go of the button shows the preview again, pixel for pixel as before.
    QTest::mouseRelease(pFrame, Qt::LeftButton, {}, ptMiddle);
    EXPECT_FALSE(prev.ShowsOriginal());
    EXPECT_EQ(pFrame->grab().toImage().pixel(ptMiddle), rgbPreview);
}
