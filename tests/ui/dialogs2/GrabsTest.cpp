// Not a test: saves a picture of every dialog with the sample photo in it, to
// look at after layout changes. Run with --gtest_also_run_disabled_tests;
// the pictures go to $ZARFEX_GRAB_DIR (default /tmp/zarfex-grabs).
#include "ModalScript.h"
#include "base/MessageBox.h"
#include "dialogs2/AreaSelectionDialog.h"
#include "dialogs2/BorderDialog.h"
#include "dialogs2/DialogKit.h"
#include "dialogs2/FileDialogs.h"
#include "dialogs2/ImagePropertiesDialog.h"
#include "dialogs2/ImageQualityDialog.h"
#include "dialogs2/MultipleImagesDialog.h"
#include "dialogs2/NewGradientDialog.h"
#include "dialogs2/OpenImageWizard.h"
#include "dialogs2/ProOptionsDialog.h"
#include "dialogs2/ResizeDialog.h"
#include "dialogs2/VectorOptionsDialog.h"
#include "settings/SliderPair.h"

#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;

namespace {

// The folder comes from the environment when that variable is set, otherwise from the fixed
// default; mkpath creates any missing parents on each call.
QString GrabDir() {
    const char* psz = std::getenv("ZARFEX_GRAB_DIR");
    const QString sz = psz ? QString(psz) : QString("/tmp/zarfex-grabs");
    QDir().mkpath(sz);
    return sz;
}

// The short wait after processing events lets layout and painting settle before the widget is
// captured; a failed save names the picture in the failure.
void Grab(QWidget& w, const char* pszName) {
    w.show();
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().save(GrabDir() + "/" + pszName + ".png")) << pszName;
}

// The DISABLED_ prefix keeps gtest from running this unless disabled tests are requested.
TEST(Grabs, DISABLED_SaveGrabs) {
    // With the recording sink, any message box a dialog raises is recorded instead of shown, so
    // nothing blocks the run.
    CRecordingSink sink;
    SetMessageSink(&sink);
    const std::string szPhoto = std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png";
    CDADC photo(szPhoto.c_str());
    // Every grab below shows this photo, so the test stops when it cannot be read.
    ASSERT_TRUE(photo.IsValid());

    {
        CGrafWizOpClarify op;
        // The comma operator makes this one statement that sets both values.
        op.m_dBrightness = 1.5, op.m_dContrast = 1.4;
        CClarifyDlg dlg(photo, op, nullptr);
        Grab(dlg, "wizard1-brightness");
    }
    {
        // The factor brings the width to about 300 pixels; a 600-pixel-wide photo, for example, is
        // scaled by 0.5.
        auto pSmall = CreateScaledDADC(300.0 / photo.Width(), &photo);
        CGrafWizOpRotate op;
        op.m_dAngle = 30.0;
        CRotDlg dlg(*pSmall, op, nullptr);
        Grab(dlg, "wizard2-rotate");
    }
    {
        CCropDlg dlg(photo, CGrafWizOpCrop(), nullptr);
        dlg.show();
        const QRect rc = dlg.Before()->PictureRect();
        // A press at a quarter across and a fifth down, followed by a move to three quarters and
        // three fifths, leaves a drag rectangle in the picture.
        dlg.OnLButtonDown(rc.topLeft() + QPoint(rc.width() / 4, rc.height() / 5));
        dlg.OnMouseMove(rc.topLeft() + QPoint(rc.width() * 3 / 4, rc.height() * 3 / 5));
        Grab(dlg, "wizard3-crop-dragging");
        dlg.OnLButtonDown(rc.topLeft() + QPoint(10, 10));
    }
    {
        CResizeRequest req;
        // 2100 x 1575 keeps the original's 4:3 shape.
        req.iWidth = 4000, req.iHeight = 3000, req.iNewWidth = 2100, req.iNewHeight = 1575;
        CResizeDialog dlg(req, nullptr);
        Grab(dlg, "resize");
    }
    {
        CMultipleImagesRequest req;
        req.szVariationsLabel = "F8, variations on the current theme: Sepia";
        CMultipleImagesDialog dlg(req, nullptr);
        Grab(dlg, "multiple-images");
    }
    {
        CImageQualityDialog dlg(512, 512, 2, nullptr);
        Grab(dlg, "image-quality");
    }
    {
        CVectorOptionsDialog dlg(5.0, nullptr);
        Grab(dlg, "vector-options");
    }
    {
        CBorderDialog dlg(5.0, RGB(200, 30, 30), nullptr);
        Grab(dlg, "border");
    }
    {
        CProOptionsDialog dlg(80, true, false, nullptr);
        Grab(dlg, "pro-options");
    }
    {
        CImageProperties props{
            "Sepia",    "astronaut", "512 by 512", "768Kbytes", "Image #3 in the sequence",
            "(unsaved)"};
        CImagePropertiesDialog dlg(props, nullptr);
        Grab(dlg, "image-properties");
    }
    {
        CHsvSelection sel(20.0, 0.6, 0.8);
        CAreaSelectionDialog dlg(&photo, photo.GetPreviewDivisor(), sel, nullptr);
        Grab(dlg, "area-selection");
    }
    {
        CBkg bkg;
        bkg.m_iGeom = 3;
        bkg.m_col1 = RGB(250, 220, 40);
        bkg.m_col2 = RGB(20, 40, 160);
        // The same dialog class is captured in both of its modes.
        CBkgDesignerDialog dlg(bkg, 400, 300, CBkgDesignerDialog::NEW_IMAGE, nullptr);
        Grab(dlg, "new-gradient");
        CBkgDesignerDialog design(CBkg(), 400, 300, CBkgDesignerDialog::BACKGROUND, nullptr);
        Grab(design, "background-designer");
    }
    {
        CFileDialogRequest req;
        req.szTitle = "Select image to open";
        req.szFilter = "PNG      (*.PNG)|*.PNG|All Files(*.*)|*.PNG;*.TGA;*.BMP;*.JPG;*.PCX|";
        req.szInitialDir = std::string(ZARFEX_SOURCE_DIR) + "/samples";
        CModalScript script;
        script.Then<QFileDialog>([&szPhoto](QFileDialog& dlg) {
            dlg.selectFile(QString::fromStdString(szPhoto));
            auto* pPreview = dlg.findChild<CBmpPreview*>();
            ASSERT_NE(pPreview, nullptr);
            // The picture is taken only once the preview has finished reading, or after 5000 ms;
            // reject then lets RunOpenImageFileDialog return.
            EXPECT_TRUE(QTest::qWaitFor([pPreview] { return !pPreview->Busy(); }, 5000));
            Grab(dlg, "open-image");
            dlg.reject();
        });
        CFileDialogAnswer answer;
        RunOpenImageFileDialog(nullptr, req, answer);
    }
    // Removed before sink goes out of scope.
    SetMessageSink(nullptr);
}

} // namespace
