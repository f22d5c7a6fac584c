// The file dialogs: the filters the commands give become Qt's, the chosen
// file and filter come back, and the open dialog's preview reads images
// (and survives files that are not).
#include "dialogs2/FileDialogs.h"
#include "ModalScript.h"
#include "base/MessageBox.h"
#include "dialogs2/DialogKit.h"
#include "imaging/DADC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

using namespace ui;

namespace {

const char* const OPEN_FILTER = "Bitmap   (*.BMP)|*.BMP|Targa    (*.TGA)|*.TGA|Jpeg     "
                                "(*.JPG)|*.JPG|Pcx      (*.PCX)|*.PCX|PNG      (*.PNG)|*.PNG|All "
                                "Files(*.*)|*.PNG;*.TGA;*.BMP;*.JPG;*.PCX|";

// Each case pairs a filter in the pipe-separated form (name, pattern list, name, pattern list,
// closed by an empty field) with the Qt name filters expected from it. Traced through the cases:
// padded names lose their extra spaces, patterns are lowered and joined by spaces instead of
// semicolons, "*.*" becomes "*", a trailing "||" adds nothing, and an empty string or a name with
// no pattern after it gives an empty list.
TEST(FileFilters, ConvertedToQtFilters) {
    const struct {
        const char* pszIn;
        QStringList vOut;
    } aCases[] = {
        {OPEN_FILTER,
         {"Bitmap (*.bmp)", "Targa (*.tga)", "Jpeg (*.jpg)", "Pcx (*.pcx)", "PNG (*.png)",
          "All images (*.png *.tga *.bmp *.jpg *.pcx)"}},
        {"Zarfex presets (*.zrf)|*.zrf|All Files (*.*)|*.*||",
         {"Zarfex presets (*.zrf)", "All Files (*)"}},
        {"Encapsulated PostScript|*.eps", {"Encapsulated PostScript (*.eps)"}},
        {"", {}},
        {"Lonely name without patterns|", {}},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(QtFiltersFrom(c.pszIn), c.vOut) << c.pszIn;
}

// Each test gets a fresh temporary folder holding four kinds of path for the preview: a real
// bitmap, a text file with a PNG extension, a plain text file, and a folder whose name looks like
// a bitmap.
class FileDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        // Installed first so that any message box raised while setting up or testing is recorded
        // rather than shown; TearDown removes it because m_Sink dies with the fixture.
        SetMessageSink(&m_Sink);
        ASSERT_TRUE(m_Dir.isValid());
        // The preview test expects "Width: 40 pixels" and "Height: 30 pixels" from these sizes.
        CDADC image(SIZE{40, 30});
        ASSERT_TRUE(image.WriteBmpFile(Path("picture.bmp").c_str()));
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // any test reads it.
        std::ofstream(Path("broken.PNG")) << "not a png at all";
        std::ofstream(Path("notes.txt")) << "text";
        QDir(m_Dir.path()).mkdir("folder.bmp");
    }
    void TearDown() override { SetMessageSink(nullptr); }
    std::string Path(const char* pszName) const {
        return (m_Dir.path() + "/" + pszName).toStdString();
    }
    // The preview's texts once it has read the file.
    QStringList PreviewOf(CBmpPreview& preview, const std::string& szPath) {
        // ShowFile may finish later, so the helper waits up to 5000 ms for Busy() to turn false,
        // then processes queued events so the labels hold the final texts. A timed-out wait only
        // adds a failure and still returns the texts.
        preview.ShowFile(QString::fromStdString(szPath));
        EXPECT_TRUE(QTest::qWaitFor([&preview] { return !preview.Busy(); }, 5000));
        QApplication::processEvents();
        QStringList v;
        for (int i = 0; i < 5; ++i)
            v << preview.Text(i);
        return v;
    }

    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir m_Dir;
    CRecordingSink m_Sink;
};

TEST_F(FileDialogsTest, PreviewReadsImagesAndSurvivesOtherFiles) {
    CBmpPreview preview(nullptr);
    // Checked first, because the end of the test shows that unchecking it empties the preview.
    preview.ShowBox()->setChecked(true);
    EXPECT_EQ(PreviewOf(preview, Path("picture.bmp")),
              QStringList({"Width: 40 pixels", "Height: 30 pixels", "Colors: 16 millions",
                           "Size: 3 Kb", ""}));
    EXPECT_FALSE(preview.Picture()->Image().isNull());

    // A folder, a text file and a missing file all leave the five texts empty; only the folder
    // case also checks that the picture is null.
    const QStringList vEmpty = {"", "", "", "", ""};
    EXPECT_EQ(PreviewOf(preview, Path("folder.bmp")), vEmpty);
    EXPECT_TRUE(preview.Picture()->Image().isNull());
    EXPECT_EQ(PreviewOf(preview, Path("notes.txt")), vEmpty);
    EXPECT_EQ(PreviewOf(preview, Path("missing.bmp")), vEmpty);
    // Bytes that are no image clear the first four texts but put a short note in the fifth.
    const QStringList vBroken = PreviewOf(preview, Path("broken.PNG"));
    EXPECT_EQ(vBroken.mid(0, 4), QStringList({"", "", "", ""}));
    EXPECT_FALSE(vBroken[4].isEmpty()) << "a short note for a file that is no image";
    EXPECT_EQ(m_Sink.Count(), 0u) << "no box while browsing";

    // Unchecking "Show Preview" empties it.
    PreviewOf(preview, Path("picture.bmp"));
    // The clearing happens at once, without waiting on Busy().
    preview.ShowBox()->setChecked(false);
    EXPECT_TRUE(preview.Picture()->Image().isNull());
    EXPECT_EQ(preview.Text(0), "");
    preview.ShowBox()->setChecked(true);
}

TEST_F(FileDialogsTest, OpenAndSaveAnswerWithPathAndFilter) {
    CFileDialogRequest req;
    req.szTitle = "Select image to open";
    req.szFilter = OPEN_FILTER;
    req.szInitialDir = m_Dir.path().toStdString();
    // Jpeg was chosen last time; the dialog still starts on every image.
    req.iFilterIndex = 3;
    CFileDialogAnswer answer;
    CModalScript script;
    // CModalScript runs this step when the file dialog becomes the active modal widget inside
    // RunOpenImageFileDialog.
    script.Then<QFileDialog>([this](QFileDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Select image to open");
        EXPECT_EQ(dlg.directory().absolutePath(), m_Dir.path());
        EXPECT_EQ(dlg.selectedNameFilter(), "All images (*.png *.tga *.bmp *.jpg *.pcx)");
        EXPECT_NE(dlg.findChild<CBmpPreview*>(), nullptr);
        dlg.selectNameFilter("Bitmap (*.bmp)");
        dlg.selectFile(QString::fromStdString(Path("picture.bmp")));
        static_cast<QDialog&>(dlg).accept();
    });
    ASSERT_TRUE(RunOpenImageFileDialog(nullptr, req, answer));
    EXPECT_EQ(answer.szPath, Path("picture.bmp"));
    // Choosing "Bitmap (*.bmp)" comes back as 1, the filter's 1-based position in the request's
    // list.
    EXPECT_EQ(answer.iFilterIndex, 1);

    // A null function with false simply cancels; the answer is left untouched and Run returns
    // false.
    script.ThenEnd<QFileDialog>(nullptr, false);
    CFileDialogAnswer untouched;
    EXPECT_FALSE(RunOpenImageFileDialog(nullptr, req, untouched));
    EXPECT_EQ(untouched.szPath, "");

    CFileDialogRequest save;
    save.szFilter = "Jpeg (*.JPG)|*.JPG|PNG (*.PNG)|*.PNG|";
    save.szDefaultExt = "*.PNG";
    save.szInitialName = "photo.PNG";
    save.szInitialDir = m_Dir.path().toStdString();
    save.iFilterIndex = 2;
    save.bOverwritePrompt = true;
    script.Then<QFileDialog>([](QFileDialog& dlg) {
        EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
        // Index 2 picks the PNG entry, and the initial name "photo.PNG" shows up lowered as
        // "photo.png".
        EXPECT_EQ(dlg.selectedNameFilter(), "PNG (*.png)");
        ASSERT_EQ(dlg.selectedFiles().size(), 1);
        EXPECT_TRUE(dlg.selectedFiles()[0].endsWith("/photo.png"))
            << dlg.selectedFiles()[0].toStdString();
        // A bare name is answered with the selected filter's extension, giving new-picture.png in
        // the initial folder.
        dlg.selectFile("new-picture");
        static_cast<QDialog&>(dlg).accept();
    });
    ASSERT_TRUE(RunSaveFileDialog(nullptr, save, answer));
    EXPECT_EQ(answer.szPath, Path("new-picture.png"));
    EXPECT_EQ(answer.iFilterIndex, 2);

    // The user picks another type: a bare name takes its extension.
    script.Then<QFileDialog>([](QFileDialog& dlg) {
        auto* pTypes = dlg.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(pTypes, nullptr);
        // setCurrentIndex alone does not emit activated, so both activation signals are sent by
        // hand, as a click would send them.
        pTypes->setCurrentIndex(0);
        // What a click on the list gives.
        emit pTypes->activated(0);
        emit pTypes->textActivated(pTypes->itemText(0));
        dlg.selectFile("other-picture");
        static_cast<QDialog&>(dlg).accept();
    });
    ASSERT_TRUE(RunSaveFileDialog(nullptr, save, answer));
    EXPECT_EQ(answer.szPath, Path("other-picture.jpg"));
    EXPECT_EQ(answer.iFilterIndex, 1);
}

} // namespace
