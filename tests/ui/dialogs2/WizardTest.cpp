// The open-image wizard: its operations against the imaging layer, and whole
// runs through the three dialogs (next, back, cancel, crop drags).
#include "ModalScript.h"
#include "base/MessageBox.h"
#include "dialogs2/DialogKit.h"
#include "dialogs2/OpenImageWizard.h"
#include "engine/DrawingHelpers.h"
#include "imaging/DADC.h"
#include "settings/SliderPair.h"

#include <QPushButton>
#include <QRubberBand>
#include <gtest/gtest.h>

#include <cstring>

using namespace ui;

namespace {

// Fills each pixel's three bytes from x, from y and from x*y, so a shift, a rotation or a crop
// changes the bytes that are compared; at x=80 of w=160 the first byte is 80*255/160 = 127.
std::unique_ptr<CDADC> TestImage(int w = 160, int h = 120) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p->Row(y) + x * 3;
            // Because x < w and y < h, the first two bytes stay below 255; the third keeps only
            // the low byte of x*y.
            q[0] = std::uint8_t(x * 255 / w), q[1] = std::uint8_t(y * 255 / h),
            q[2] = std::uint8_t((x * y) & 0xFF);
        }
    return p;
}

// A failed ASSERT here leaves only this helper, not the calling test. Each row is compared over
// Width*3 bytes only, and the message names the first row that differs.
void ExpectSamePixels(const CDADC* pGot, const CDADC* pWant) {
    ASSERT_NE(pGot, nullptr);
    ASSERT_NE(pWant, nullptr);
    ASSERT_EQ(pGot->Width(), pWant->Width());
    ASSERT_EQ(pGot->Height(), pWant->Height());
    for (int y = 0; y < pGot->Height(); ++y)
        ASSERT_EQ(std::memcmp(pGot->Row(y), pWant->Row(y), std::size_t(pGot->Width()) * 3), 0)
            << "row " << y;
}

// Brightness and contrast, then rotation, as the imaging layer does them.
std::unique_ptr<CDADC> Clarified(const CDADC& in, double b, double c) {
    // Gamma comes before contrast, and the clarify operation is expected to match this order byte
    // for byte.
    auto p = std::make_unique<CDADC>(in);
    ApplyGamma(p.get(), b);
    ApplyContrast(p.get(), c);
    return p;
}

class WizardTest : public testing::Test {
protected:
    // Message boxes go to the recording sink, so none blocks a test, and each test can count or
    // take what was reported.
    void SetUp() override { SetMessageSink(&m_Sink); }
    void TearDown() override { SetMessageSink(nullptr); }
    CRecordingSink m_Sink;
};

TEST_F(WizardTest, OperationsEqualTheImagingLayer) {
    const auto pIn = TestImage();
    CGrafWizOpClarify clarify;
    clarify.m_dBrightness = 1.7, clarify.m_dContrast = 0.6;
    ExpectSamePixels(clarify.Apply(*pIn).get(), Clarified(*pIn, 1.7, 0.6).get());

    CGrafWizOpRotate rotate;
    rotate.m_dAngle = 33.0;
    rotate.m_colBackground = RGB(1, 2, 3);
    // The rotate operation's angle of 33 matches the imaging call with -33, so the operation
    // negates the sign before rotating.
    ExpectSamePixels(rotate.Apply(*pIn).get(),
                     CreateRotatedDADC(pIn.get(), -33.0, RGB(1, 2, 3)).get());

    CGrafWizOpCrop crop;
    ExpectSamePixels(crop.Apply(*pIn).get(), pIn.get()); // disabled: a copy
    crop.m_bEnabled = true;
    crop.m_rc = {10, 20, 90, 100};
    // This constructor takes left, top, right and bottom in the same order as m_rc, so the enabled
    // crop must equal this sub-image.
    CDADC want(*pIn, 10, 20, 90, 100);
    ExpectSamePixels(crop.Apply(*pIn).get(), &want);
    EXPECT_EQ(m_Sink.Count(), 0u);
}

TEST_F(WizardTest, CropOutsideTheImageReportsAndCopies) {
    const auto pIn = TestImage();
    CGrafWizOpCrop crop;
    crop.m_bEnabled = true;
    // A right edge of 160 on a 160-wide image is refused. Apply then reports exactly one box with
    // both sizes and returns an unchanged copy.
    crop.m_rc = {0, 0, 160, 50}; // right must stay below the width
    ExpectSamePixels(crop.Apply(*pIn).get(), pIn.get());
    const auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText, "CGrafWizOpCrop, cropping rectangle out of range\nImage= 160 by "
                               "120, cropping to left=0 right=160 -- top=0 bottom=50 ");
}

// Index 1 is accepted and 3 is refused. Changing the local operation after SetWizOp must not reach
// the stored one.
TEST_F(WizardTest, ListKeepsClonesAndRefusesStepsOutOfRange) {
    CGrafWizOpList list;
    CGrafWizOpRotate rotate;
    rotate.m_dAngle = 12.0;
    list.SetWizOp(1, rotate);
    rotate.m_dAngle = 99.0; // the list holds its own copy
    auto pGot = list.GetWizOpCopy(1);
    ASSERT_EQ(pGot->Type(), WIZOP_ROTATE);
    EXPECT_EQ(static_cast<CGrafWizOpRotate&>(*pGot).m_dAngle, 12.0);

    // A refused index still yields an operation, here of clarify type, and each refusal adds one
    // box in call order.
    EXPECT_EQ(list.GetWizOpCopy(3)->Type(), WIZOP_CLARIFY);
    list.SetWizOp(3, rotate);
    const auto boxes = m_Sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].szText, "GetWizOpCopy 3 out of range");
    EXPECT_EQ(boxes[1].szText, "SetWizOp 3 out of range");
}

// Drags over the crop dialog's left picture between two fractions of the
// drawn image.
void Drag(CCropDlg& dlg, double x0, double y0, double x1, double y1) {
    // Maps fractions of the drawn picture to widget points; with a picture 400 wide starting at
    // x=10, a fraction of 0.25 gives x=110. Between press and release, one move goes through the
    // midpoint and one goes to the end.
    const QRect rc = dlg.Before()->PictureRect();
    auto at = [&rc](double fx, double fy) {
        return QPoint(rc.left() + int(fx * rc.width()), rc.top() + int(fy * rc.height()));
    };
    dlg.OnLButtonDown(at(x0, y0));
    dlg.OnMouseMove(at((x0 + x1) / 2, (y0 + y1) / 2));
    dlg.OnMouseMove(at(x1, y1));
    dlg.OnLButtonUp(at(x1, y1));
}

TEST_F(WizardTest, ResultEqualsTheSameOperationsOnTheImagingLayer) {
    auto pIn = TestImage();
    // pIn is moved into the wizard, so the expected image is built from this copy.
    const auto pCopy = std::make_unique<CDADC>(*pIn);
    RECT rcCrop{};
    CModalScript script;
    script
        .Then<CClarifyDlg>([](CClarifyDlg& dlg) {
            // On the first step Back has nowhere to go.
            EXPECT_FALSE(dlg.BackButton()->isEnabled());
            dlg.BrightnessPair()->SetVal(1.6);
            dlg.ContrastPair()->SetVal(1.3);
            dlg.NextButton()->click();
        })
        .Then<CRotDlg>([](CRotDlg& dlg) {
            dlg.AnglePair()->SetVal(30.0);
            dlg.NextButton()->click();
        })
        .Then<CCropDlg>([&rcCrop](CCropDlg& dlg) {
            Drag(dlg, 0.25, 0.1, 0.75, 0.6);
            EXPECT_TRUE(dlg.HasPreview());
            rcCrop = dlg.Op().m_rc;
            dlg.NextButton()->click();
        });
    const std::unique_ptr<CDADC> pOut = RunOpenImageWizard(nullptr, std::move(pIn));

    // The expected image clarifies with the chosen values, then rotates by the negated angle onto
    // an RGB(100,100,100) background.
    const auto pRot =
        CreateRotatedDADC(Clarified(*pCopy, 1.6, 1.3).get(), -30.0, RGB(100, 100, 100));
    ASSERT_NE(pRot, nullptr);
    // The drag covered the middle half across and half the height.
    const int W = pRot->Width(), H = pRot->Height();
    // The drag passed through widget coordinates, so the image rectangle may be off by rounding.
    // For W=200, left must lie within 3 of 50.
    EXPECT_NEAR(rcCrop.left, W / 4, 3);
    EXPECT_NEAR(rcCrop.right, 3 * W / 4, 3);
    EXPECT_NEAR(rcCrop.top, H / 10, 3);
    EXPECT_NEAR(rcCrop.bottom, 6 * H / 10, 3);
    // Cropping with the dialog's own rectangle makes the pixel check exact despite that tolerance.
    CDADC want(*pRot, rcCrop.left, rcCrop.top, rcCrop.right, rcCrop.bottom);
    ExpectSamePixels(pOut.get(), &want);
    EXPECT_EQ(m_Sink.Count(), 0u);
}

TEST_F(WizardTest, BackRedoesTheRotationWithTheAngleChosenBefore) {
    auto pIn = TestImage();
    const auto pCopy = std::make_unique<CDADC>(*pIn);
    CModalScript script;
    script
        .Then<CClarifyDlg>([](CClarifyDlg& dlg) {
            dlg.BrightnessPair()->SetVal(0.8);
            dlg.NextButton()->click();
        })
        .Then<CRotDlg>([](CRotDlg& dlg) {
            dlg.AngleButton(1)->click(); // +90 degrees
            dlg.NextButton()->click();
        })
        .Then<CCropDlg>([](CCropDlg& dlg) {
            Drag(dlg, 0.1, 0.1, 0.5, 0.5);
            dlg.BackButton()->click();
        })
        .Then<CRotDlg>([](CRotDlg& dlg) {
            // After Back, both the operation and the slider pair still hold the 90 degrees chosen
            // the first time.
            EXPECT_EQ(dlg.Op().m_dAngle, 90.0);
            EXPECT_EQ(dlg.AnglePair()->GetVal(), 90.0);
            dlg.NextButton()->click();
        })
        .Then<CCropDlg>([](CCropDlg& dlg) {
            // Selecting the whole image makes the crop add nothing, so the output must equal the
            // rotated image alone. The dialog's earlier drag is dropped.
            dlg.SelectAll();
            dlg.NextButton()->click();
        });
    const auto pOut = RunOpenImageWizard(nullptr, std::move(pIn));
    // Contrast 1.0 stands in the expected image for the contrast pair that was never set.
    const auto pWant =
        CreateRotatedDADC(Clarified(*pCopy, 0.8, 1.0).get(), -90.0, RGB(100, 100, 100));
    ExpectSamePixels(pOut.get(), pWant.get());
}

// For step k, the script clicks Next k times and then rejects. For k=2 that is next, next, cancel.
// Every run must return null.
TEST_F(WizardTest, CancelInAnyStepGivesNoImage) {
    for (int iStep = 0; iStep < 3; ++iStep) {
        SCOPED_TRACE(iStep);
        CModalScript script;
        auto next = [](CWizStepDlg& dlg) { dlg.NextButton()->click(); };
        auto cancel = [](CWizStepDlg& dlg) { dlg.reject(); };
        script.Then<CWizStepDlg>(iStep == 0 ? cancel : next);
        if (iStep >= 1) script.Then<CWizStepDlg>(iStep == 1 ? cancel : next);
        if (iStep == 2) script.Then<CWizStepDlg>(cancel);
        EXPECT_EQ(RunOpenImageWizard(nullptr, TestImage()), nullptr);
    }
}

TEST_F(WizardTest, SmallCropShowsNoPreviewAndNextRefusesIt) {
    // Drags are measured in widget pixels from a point 20 pixels inside the drawn picture's
    // corner.
    const auto pIn = TestImage(400, 300);
    CGrafWizOpCrop op;
    CCropDlg dlg(*pIn, op, nullptr);
    dlg.show();
    const QRect rc = dlg.Before()->PictureRect();
    const QPoint a = rc.topLeft() + QPoint(20, 20);
    struct {
        QPoint end;
        const char* pszMessage;
    } aCases[] = {
        {a + QPoint(5, 5), "The selected area is too small\nPlease select a larger area."},
        {a + QPoint(60, 5), "The selected area is too narrow\nPlease select a larger area"},
        {a + QPoint(5, 60), "The selected area is too narrow\nPlease select a larger area"},
    };
    for (const auto& c : aCases) {
        // A drag that is too small shows no preview, either while moving or after release.
        dlg.OnLButtonDown(a);
        dlg.OnMouseMove(c.end);
        EXPECT_FALSE(dlg.HasPreview());
        dlg.OnLButtonUp(c.end);
        EXPECT_FALSE(dlg.HasPreview());
        // Next refuses the small selection with one box and leaves the dialog open.
        dlg.NextButton()->click();
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
        const auto boxes = m_Sink.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].szText, c.pszMessage);
    }
    // A large enough drag is taken.
    dlg.OnLButtonDown(a);
    // A press and release without any move in between is still taken as a selection.
    dlg.OnLButtonUp(a + QPoint(60, 40));
    EXPECT_TRUE(dlg.HasPreview());
    dlg.NextButton()->click();
    EXPECT_EQ(dlg.Result(), ekNextCmd);
    const auto pOut = dlg.TakeNewImage();
    ASSERT_NE(pOut, nullptr);
    // 60 widget pixels scale by 400/rc.width(): if the picture is drawn 200 wide, the crop is
    // about 120 image pixels wide, within 2.
    EXPECT_NEAR(pOut->Width(), 60 * 400 / rc.width(), 2);
}

TEST_F(WizardTest, CropAcceptsPointsJustOutsideThePictureAndClampsThem) {
    const auto pIn = TestImage(200, 100); // wide: margins above and below
    // The dialog is never shown here; the checks use only PictureRect and the mouse handlers.
    CCropDlg dlg(*pIn, CGrafWizOpCrop(), nullptr);
    const QRect rc = dlg.Before()->PictureRect();
    // Presses up to a tenth of the picture width outside its left edge still count.
    const int iMargin = rc.width() / 10;
    // Far outside: ignored.
    dlg.OnLButtonDown(QPoint(rc.left() - iMargin - 5, rc.top() + 10));
    // A press 5 pixels beyond that margin starts no rubber band.
    EXPECT_FALSE(dlg.RubberBand()->isVisibleTo(&dlg));
    // Inside the margin: taken, and the drag to beyond the far corner reaches it.
    dlg.OnLButtonDown(QPoint(rc.left() - iMargin / 2, rc.top() - 2));
    dlg.OnLButtonUp(QPoint(rc.left() + rc.width() + 3, rc.top() + rc.height() + 3));
    const RECT r = dlg.Op().m_rc;
    // The press left of and above the picture is clamped to 0,0. The release past the far corner
    // is clamped to width-1 and height-1, here 199 and 99.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 199); // crops keep inside the image
    EXPECT_EQ(r.bottom, 99);
}

TEST_F(WizardTest, BackgroundColourOnlyForAnglesThatUncoverCorners) {
    const auto pIn = TestImage(300, 200);
    CRotDlg dlg(*pIn, CGrafWizOpRotate(), nullptr);
    const struct {
        double dAngle;
        bool bEnabled;
    } aCases[] = {{0, false}, {90, false}, {-90, false}, {180, false}, {45, true}, {-12.5, true}};
    for (const auto& c : aCases) {
        dlg.AnglePair()->SetVal(c.dAngle);
        // On a failure the angle is printed, so the failing case can be told apart.
        EXPECT_EQ(dlg.BackgroundButton()->isEnabled(), c.bEnabled) << c.dAngle;
    }
}

} // namespace
