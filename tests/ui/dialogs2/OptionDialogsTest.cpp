// The option dialogs: OK hands the values back and Cancel changes nothing;
// the resize dialog's lock and memory estimate; the image-quality checks; the
// keys of the multiple-images dialog; the area selection's smoothing and
// preview; the background designer's enabling.
#include "ModalScript.h"
#include "base/MessageBox.h"
#include "dialogs2/AreaSelectionDialog.h"
#include "dialogs2/BorderDialog.h"
#include "dialogs2/DialogKit.h"
#include "dialogs2/ImagePropertiesDialog.h"
#include "dialogs2/ImageQualityDialog.h"
#include "dialogs2/MultipleImagesDialog.h"
#include "dialogs2/NewGradientDialog.h"
#include "dialogs2/ProOptionsDialog.h"
#include "dialogs2/ResizeDialog.h"
#include "dialogs2/VectorOptionsDialog.h"
#include "doc/ScriptedUiPort.h"
#include "imaging/DADC.h"
#include "settings/RowsForm.h"
#include "settings/SliderPair.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Each test installs a scripted port and a recording sink and removes both in TearDown, because
// both objects die with the fixture.
class OptionDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        // The port answers the colour chooser and F1; boxes still go to the sink.
        SetUiPort(&m_Port);
        SetMessageSink(&m_Sink);
    }
    void TearDown() override {
        SetUiPort(nullptr);
        SetMessageSink(nullptr);
    }
    CScriptedUiPort m_Port;
    CRecordingSink m_Sink;
};

// Each dialog opened through its Run function with values changed inside it:
// OK returns them, Cancel leaves the caller's values alone.
TEST_F(OptionDialogsTest, OkHandsBackAndCancelKeeps) {
    // Every dialog is run twice, and SCOPED_TRACE tells which pass a failure came from.
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        // Made anew for each pass; its destructor adds a failure if any step did not run.
        CModalScript script;
        // The border dialog's colour button takes its colour from this queue, so after OK the
        // colour is RGB(10, 20, 30).
        m_Port.colours = {RGB(10, 20, 30)};

        double dVector = 5.0;
        script.ThenEnd<CVectorOptionsDialog>([](auto& d) { d.Pair()->SetVal(12.5); }, bOk);
        EXPECT_EQ(RunVectorOptionsDialog(nullptr, dVector), bOk);
        EXPECT_EQ(dVector, bOk ? 12.5 : 5.0);

        double dBorder = 3.0;
        COLORREF col = RGB(255, 255, 255);
        script.ThenEnd<CBorderDialog>(
            [](auto& d) {
                // 45 lies past the pair's range, and the answer expected is 40.
                d.Pair()->SetVal(45.0); // beyond the range: kept at 40
                static_cast<QAbstractButton*>(d.ColourButton()->Button())->click();
            },
            bOk);
        EXPECT_EQ(RunBorderDialog(nullptr, dBorder, col), bOk);
        EXPECT_EQ(dBorder, bOk ? 40.0 : 3.0);
        EXPECT_EQ(col, bOk ? RGB(10, 20, 30) : RGB(255, 255, 255));

        int iJpg = 80;
        bool bWiz = true, bAsk = false;
        script.ThenEnd<CProOptionsDialog>(
            [](auto& d) {
                d.QualityPair()->SetVal(55);
                d.WizBox()->click();
                // Both clicks toggle, so OK turns bWiz from true to false and bAsk from false to
                // true, while Cancel leaves both as they were.
                d.AskBox()->click();
            },
            bOk);
        EXPECT_EQ(RunProOptionsDialog(nullptr, iJpg, bWiz, bAsk), bOk);
        EXPECT_EQ(iJpg, bOk ? 55 : 80);
        EXPECT_EQ(bWiz, !bOk);
        EXPECT_EQ(bAsk, bOk);

        int iLevel = 1;
        script.ThenEnd<CImageQualityDialog>([](auto& d) { d.High()->click(); }, bOk);
        EXPECT_EQ(RunImageQualityDialog(nullptr, 300, 200, iLevel), bOk);
        EXPECT_EQ(iLevel, bOk ? 2 : 1);

        CMultipleImagesRequest multi;
        // iMax 20 bounds the count pair, so 17 is accepted as set.
        multi.iCount = 10, multi.iMax = 20, multi.iMode = 0;
        script.ThenEnd<CMultipleImagesDialog>(
            [](auto& d) {
                d.CountPair()->SetVal(17);
                d.ModeButton(1)->click();
            },
            bOk);
        EXPECT_EQ(RunMultipleImagesDialog(nullptr, multi), bOk);
        EXPECT_EQ(multi.iCount, bOk ? 17 : 10);
        EXPECT_EQ(multi.iMode, bOk ? 1 : 0);

        CResizeRequest resize;
        resize.iWidth = 4000, resize.iHeight = 3000;
        resize.iNewWidth = 2000, resize.iNewHeight = 1500;
        // With the aspect kept, a width of 1000 out of 4000 gives a height of 3000 * 1000 / 4000 =
        // 750 and 25 percent.
        script.ThenEnd<CResizeDialog>([](auto& d) { d.WidthPair()->SetVal(1000); }, bOk);
        EXPECT_EQ(RunResizeDialog(nullptr, resize), bOk);
        EXPECT_EQ(resize.iNewWidth, bOk ? 1000 : 2000);
        EXPECT_EQ(resize.iNewHeight, bOk ? 750 : 1500);
        EXPECT_EQ(resize.dPercent, bOk ? 25.0 : 100.0);

        CBkg bkg;
        bkg.m_iGeom = 0;
        int w = 400, h = 300;
        script.ThenEnd<CBkgDesignerDialog>(
            [](auto& d) {
                d.GeometryButton(3)->click();
                // Swapping the default colours puts white into m_col1; Cancel leaves it black.
                static_cast<QAbstractButton*>(d.SwapButton())->click();
                d.RipplePair()->SetVal(2.0);
                d.WidthPair()->SetVal(640);
                d.HeightPair()->SetVal(480);
            },
            bOk);
        EXPECT_EQ(RunNewGradientDialog(nullptr, bkg, w, h), bOk);
        EXPECT_EQ(bkg.m_iGeom, bOk ? 3 : 0);
        EXPECT_EQ(bkg.m_col1, bOk ? RGB(255, 255, 255) : RGB(0, 0, 0));
        EXPECT_EQ(bkg.m_RippleFreq, bOk ? 2.0 : 0.0);
        EXPECT_EQ(w, bOk ? 640 : 400);
        EXPECT_EQ(h, bOk ? 480 : 300);

        CDADC original(SIZE{64, 48});
        CHsvSelection sel;
        script.ThenEnd<CAreaSelectionDialog>(
            [](auto& d) {
                d.HuePair()->SetVal(120.0);
                d.SatPair()->SetVal(0.75);
                d.InvertBox()->click();
                // The slider runs opposite to the smoothing: as the area test shows (minimum gives
                // 8, maximum gives -1, 7 gives 0), the smoothing is 7 minus the slider value, so 7
                // - 4 = 3 gives 4.
                d.SmoothSlider()->setValue(7 - 4);
            },
            bOk);
        EXPECT_EQ(RunAreaSelectionDialog(nullptr, original, 1, sel), bOk);
        EXPECT_EQ(sel.Hue(), bOk ? 120.0 : 0.0);
        EXPECT_EQ(sel.Sat(), bOk ? 0.75 : 0.0);
        EXPECT_EQ(sel.Invert(), bOk);
        EXPECT_EQ(sel.Smooth(), bOk ? 4 : 0);
        // Neither pass may raise a message box.
        EXPECT_EQ(m_Sink.Count(), 0u);
    }
}

// The byte count is width * height * 3, shown in KiloBytes below 1,048,576 bytes and in MegaBytes
// from there, right-aligned in six characters with one decimal. For example, 3000 * 2000 * 3 =
// 18,000,000 bytes is 17.17 MB, shown as "  17.2", and 592 * 592 * 3 = 1,051,392 bytes is just
// past the limit, shown as "   1.0".
TEST_F(OptionDialogsTest, ResizeMemoryEstimate) {
    const struct {
        int w, h;
        const char* psz;
    } aCases[] = {
        {3000, 2000, "Requires   17.2 MegaBytes"},
        {1000, 1000, "Requires    2.9 MegaBytes"},
        {500, 500, "Requires  732.4 KiloBytes"},
        {591, 591, "Requires 1023.3 KiloBytes"}, // 1,047,843 bytes: just below a megabyte
        {592, 592, "Requires    1.0 MegaBytes"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ResizeMemoryText(c.w, c.h), c.psz) << c.w;
}

// With no original size the proposal fixes the shape: width 400 of 800 gives height 300 and 50
// percent, and 25 percent gives 200 x 150, which is 90,000 bytes, or 87.9 KiloBytes.
TEST_F(OptionDialogsTest, ResizeLockKeepsTheAspectOnlyWhileOn) {
    CResizeRequest req;
    req.iNewWidth = 800, req.iNewHeight = 600; // no original: the proposal is the shape
    CResizeDialog dlg(req, nullptr);
    EXPECT_FALSE(dlg.Lock()->isHidden());
    dlg.WidthPair()->SetVal(400);
    EXPECT_EQ(dlg.Answer().iNewHeight, 300);
    EXPECT_EQ(dlg.Answer().dPercent, 50.0);
    dlg.PercentPair()->SetVal(25.0);
    EXPECT_EQ(dlg.Answer().iNewWidth, 200);
    EXPECT_EQ(dlg.Answer().iNewHeight, 150);
    EXPECT_EQ(dlg.MemoryText(), "Requires   87.9 KiloBytes");

    // With the lock off, the width changes alone: 1000 x 150 x 3 = 450,000 bytes, shown as 439.5
    // KiloBytes.
    dlg.Lock()->click();
    EXPECT_FALSE(dlg.Lock()->isChecked());
    dlg.WidthPair()->SetVal(1000);
    EXPECT_EQ(dlg.Answer().iNewHeight, 150);
    EXPECT_EQ(dlg.MemoryText(), "Requires  439.5 KiloBytes");

    // With an original the lock box is hidden and the sizes cannot grow past it.
    CResizeRequest given;
    given.iWidth = 1000, given.iHeight = 500, given.iNewWidth = 500, given.iNewHeight = 250;
    CResizeDialog dlgGiven(given, nullptr);
    EXPECT_TRUE(dlgGiven.Lock()->isHidden());
    EXPECT_EQ(dlgGiven.Answer().dPercent, 50.0);
    // The width is held at the original 1000, and the kept aspect brings the height to 500.
    dlgGiven.WidthPair()->SetVal(5000);
    EXPECT_EQ(dlgGiven.Answer().iNewWidth, 1000);
    EXPECT_EQ(dlgGiven.Answer().iNewHeight, 500);
}

// 3000 x 2000 needs 17.17 MB, which the box shows as 17. The answer is queued before accept so the
// sink can answer the box that accept raises.
TEST_F(OptionDialogsTest, ResizeAsksBeforeAHugeImage) {
    CResizeRequest req;
    req.iNewWidth = 3000, req.iNewHeight = 2000;
    CResizeDialog dlg(req, nullptr);
    dlg.show();
    m_Sink.PushAnswer(IDNO);
    dlg.accept();
    // Answering No keeps the dialog open; the later Yes lets accept finish with Accepted.
    EXPECT_TRUE(dlg.isVisible());
    auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText, "You are going to need 17 MBytes for the new image\nThat is a lot "
                               "of MegaBytes!\nContinue ? ");
    m_Sink.PushAnswer(IDYES);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Levels 1, 2 and 4 are kept, with no radio button checked for 4, while 3 is reported in a box and
// replaced by 1. TakeBoxes empties the record, so each case counts only its own boxes.
TEST_F(OptionDialogsTest, ImageQualityLevels) {
    const struct {
        int iLevel;
        bool bNormal, bHigh;
        int iAfter;
        const char* pszMessage;
    } aCases[] = {
        {1, true, false, 1, nullptr},
        {2, false, true, 2, nullptr},
        {4, false, false, 4, nullptr},
        {3, true, false, 1, "DDE:Bad AA level=3"},
    };
    for (const auto& c : aCases) {
        CImageQualityDialog dlg(100, 100, c.iLevel, nullptr);
        EXPECT_EQ(dlg.Normal()->isChecked(), c.bNormal) << c.iLevel;
        EXPECT_EQ(dlg.High()->isChecked(), c.bHigh) << c.iLevel;
        EXPECT_EQ(dlg.Level(), c.iAfter);
        const auto boxes = m_Sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), c.pszMessage ? 1u : 0u);
        if (c.pszMessage) {
            EXPECT_EQ(boxes[0].szText, c.pszMessage);
        }
    }
    // Level 4 on a large image asks; No keeps the dialog open.
    CImageQualityDialog dlg(1024, 768, 4, nullptr);
    dlg.show();
    m_Sink.PushAnswer(IDNO);
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    const auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 returning 0 means the text starts with this sentence; the box may go
    // on after it.
    EXPECT_EQ(boxes[0].szText.rfind("This image is large and at High image quality\nwill occupy "
                                    "36 MBytes of memory.",
                                    0),
              0u);
}

// F11, F8 and F7 pick modes 2, 1 and 0 and leave the dialog open, and mode 1's button carries the
// request's variations label.
TEST_F(OptionDialogsTest, FunctionKeysChooseTheModeWithoutClosing) {
    CMultipleImagesRequest req;
    req.szVariationsLabel = "F8, variations on the current theme: Sepia";
    CMultipleImagesDialog dlg(req, nullptr);
    dlg.show();
    EXPECT_EQ(dlg.ModeButton(1)->text().toStdString(), req.szVariationsLabel);
    const struct {
        Qt::Key key;
        int iMode;
    } aCases[] = {{Qt::Key_F11, 2}, {Qt::Key_F8, 1}, {Qt::Key_F7, 0}};
    for (const auto& c : aCases) {
        QTest::keyClick(&dlg, c.key);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.ModeButton(c.iMode)->isChecked());
        EXPECT_EQ(dlg.Answer().iMode, c.iMode);
    }
}

TEST_F(OptionDialogsTest, F1AsksThePortForTheDialogsHelp) {
    CImageQualityDialog dlg(640, 480, 1, nullptr);
    dlg.show();
    dlg.activateWindow();
    // The dialog must be the active window for the key press to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_EQ(m_Port.helpTopics, (std::vector<std::string>{"Image Quality"}));
    EXPECT_TRUE(dlg.isVisible());
    // Wide enough for its whole title, and of one size (no maximising a form).
    EXPECT_GT(dlg.width(), dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()));
    // Equal minimum and maximum sizes mean a fixed-size dialog.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
}

TEST_F(OptionDialogsTest, AreaSelectionSmoothingAndPreview) {
    CDADC original(SIZE{120, 90});
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            std::uint8_t* p = original.Row(y) + x * 3;
            // Three bytes per pixel with red at offset 2: the left 60 columns are pure red and the
            // rest stay black.
            p[2] = x < 60 ? 255 : 0; // red on the left, black on the right
        }
    CHsvSelection sel;
    // Divisor 2 gives the 60 x 45 preview checked below, so preview x 10 falls in the red half and
    // x 50 in the black half.
    CAreaSelectionDialog dlg(&original, 2, sel, nullptr);
    QSlider* pSmooth = dlg.SmoothSlider();
    pSmooth->setValue(pSmooth->minimum()); // the top of the slider
    EXPECT_EQ(dlg.Selection().Smooth(), 8);
    pSmooth->setValue(pSmooth->maximum()); // the bottom
    EXPECT_EQ(dlg.Selection().Smooth(), -1);

    // Red selected, no smoothing: the red half is bright in the preview.
    pSmooth->setValue(7);
    dlg.SatPair()->SetVal(1.0);
    // Lets the preview be redrawn after the last change before its image is read.
    QApplication::processEvents();
    const QImage& image = dlg.Preview()->Image();
    ASSERT_EQ(image.size(), QSize(60, 45));
    EXPECT_EQ(qRed(image.pixel(10, 20)), 255);
    EXPECT_LT(qRed(image.pixel(50, 20)), 130);

    // Default: the record's defaults with the pairs at hue 0, sat 0.5, val 1.
    dlg.InvertBox()->click();
    // Default clears Invert and restores saturation 0.5 and smoothing 0.
    static_cast<QAbstractButton*>(dlg.DefaultButton())->click();
    EXPECT_FALSE(dlg.InvertBox()->isChecked());
    EXPECT_EQ(dlg.Selection().Sat(), 0.5);
    EXPECT_EQ(dlg.Selection().Smooth(), 0);

    // A bad divisor is reported and the dialog works without its preview.
    CAreaSelectionDialog bad(&original, 0, sel, nullptr);
    const auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText, "Bad divisor : 0");
    EXPECT_TRUE(bad.Preview()->Image().isNull());
}

TEST_F(OptionDialogsTest, BackgroundDesignerEnabling) {
    CBkg bkg;
    CBkgDesignerDialog design(bkg, 400, 300, CBkgDesignerDialog::BACKGROUND, nullptr);
    // In background mode the size block is hidden and the explanation is shown; geometry 0
    // disables the second colour, the swap button and the ripple group, and geometry 1 enables
    // them.
    EXPECT_TRUE(design.SizeBlock()->isHidden());
    EXPECT_FALSE(design.Explanation()->isHidden());
    EXPECT_FALSE(design.Colour2()->isEnabled());
    EXPECT_FALSE(design.SwapButton()->isEnabled());
    EXPECT_FALSE(design.RippleGroup()->isEnabled());
    design.GeometryButton(1)->click();
    EXPECT_TRUE(design.Colour2()->isEnabled());
    EXPECT_TRUE(design.RippleGroup()->isEnabled());

    CBkgDesignerDialog newImage(bkg, 400, 300, CBkgDesignerDialog::NEW_IMAGE, nullptr);
    EXPECT_EQ(newImage.windowTitle(), "New Gradient Image Parameters");
    EXPECT_FALSE(newImage.SizeBlock()->isHidden());
    EXPECT_TRUE(newImage.Explanation()->isHidden());
}

TEST_F(OptionDialogsTest, ImagePropertiesShowTheTexts) {
    CImageProperties props;
    props.szEffect = "Sepia";
    props.szDocName = "astronaut";
    props.szSize = "512 by 512";
    props.szMemory = "768Kbytes";
    props.szPosition = "Image #3 in the sequence";
    props.szSavedAs = std::string(40, 'x'); // longer than the field
    CImagePropertiesDialog dlg(props, nullptr);
    // The texts come in a different order from the fields: effect, memory, size, name, saved-as
    // and position, with saved-as cut to its first 32 characters.
    EXPECT_EQ(dlg.Text(0), "Sepia");
    EXPECT_EQ(dlg.Text(1), "768Kbytes");
    EXPECT_EQ(dlg.Text(2), "512 by 512");
    EXPECT_EQ(dlg.Text(3), "astronaut");
    EXPECT_EQ(dlg.Text(4), QString(32, 'x'));
    EXPECT_EQ(dlg.Text(5), "Image #3 in the sequence");
}

} // namespace
