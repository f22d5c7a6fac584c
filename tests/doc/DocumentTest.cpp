// Documents driven as a user drives them, with real threads and real effects on
// a small picture: opening, the wizard, stepping through the sequence with the
// cache, aborts at each stage, deleting, the full sequence, multiple-image runs.
#include "TestPictures.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "base/Registry.h"
#include "base/ZrfMath.h"
#include "doc/ImageCache.h"
#include "doc/MivoApp.h"
#include "doc/ScriptedUiPort.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

// The sizes are compared first, so memcmp is only given a length that is valid for both images.
bool SameBits(const CDADC& a, const CDADC& b) {
    return a.Size() == b.Size() && std::memcmp(a.Bits(), b.Bits(), a.ImageBytes()) == 0;
}

// True if any recorded message box contains the given text.
bool HasBox(const std::vector<CBoxRequest>& boxes, const std::string& szPart) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const CBoxRequest& b) {
        return b.szText.find(szPart) != std::string::npos;
    });
}

// Drives a real CMivoApp through a scripted UI port, with the cache, the presets and the test
// files all in one temporary folder. The members are destroyed in reverse order, so the app goes
// first and the folder last.
class DocumentTest : public ::testing::Test {
protected:
    // The effects are installed once for the whole suite, before any document is made.
    static void SetUpTestSuite() { InstallEffects(); }

    void SetUp() override {
        TheImageCache().SetTempFolder(m_Dir.Path());
        SetPresetsFolder(m_Dir.Path());
        SetUiPort(&m_Port);
        // A fixed seed makes the wizard's choices and the random parameters repeat from run to
        // run.
        SeedRandom(4242);
        m_App.Settings().iAALevel = 1;
    }
    void TearDown() override {
        // Documents are closed while the scripted port is still attached, so any question asked on
        // closing reaches it.
        m_App.CloseAllDocuments();
        SetUiPort(nullptr);
        TheImageCache().SetTempFolder("");
    }

    // Writes a test picture, 64x48 by default, and returns its full path.
    std::string WriteImage(const std::string& szName, int w = 64, int h = 48) {
        const std::string szPath = m_Dir.File(szName);
        EXPECT_TRUE(MakeTestPicture(w, h)->WriteImageFile(szPath.c_str()));
        return szPath;
    }
    CZarfFilterDoc* Open(const std::string& szPath) {
        return m_App.OpenDocumentFile(szPath.c_str());
    }
    // A command as the keyboard gives it, then the polls until all is done.
    bool Run(int iId) {
        const bool b = m_App.RunCommand(iId);
        m_App.RunUntilIdle();
        return b;
    }
    // A separate CDADC built from the shown surface, kept so later images can be compared with it.
    std::unique_ptr<CDADC> Shown(CZarfFilterDoc& doc) {
        return std::make_unique<CDADC>(*doc.View().Surface());
    }
    // The cache name depends on the document name, the image index and the AA level, so changing
    // the quality changes the name.
    std::string CacheFile(const CZarfFilterDoc& doc, int i) {
        std::string sz;
        MakeCacheFileName(doc.DocName().c_str(), i, doc.AALevel(), sz);
        return sz;
    }

    CTempDir m_Dir;
    CScriptedUiPort m_Port;
    CMivoApp m_App;
};

TEST_F(DocumentTest, OpeningNamesDocumentsUniquelyAndRefusesBadFiles) {
    const std::string szHolidayOld = WriteImage("holiday.old.png");
    const std::string szHoliday = WriteImage("holiday.png");
    std::filesystem::create_directory(m_Dir.File("b"));
    const std::string szOther = WriteImage("b/holiday.png");
    CZarfFilterDoc* p1 = Open(szHolidayOld);
    CZarfFilterDoc* p2 = Open(szHoliday);
    CZarfFilterDoc* p3 = Open(szOther);
    ASSERT_TRUE(p1 && p2 && p3);
    // The name is cut at the first dot, so "holiday.old.png" becomes "holiday" and the next two
    // files need suffixes.
    EXPECT_EQ(p1->DocName(), "holiday");
    EXPECT_EQ(p2->DocName(), "holiday-1");
    // One holiday document gives the suffix 1, which is taken: the next free one.
    EXPECT_EQ(p3->DocName(), "holiday-2");
    EXPECT_EQ(m_App.OpenDocumentCount(), 3);
    // One entry means only the original.
    EXPECT_EQ(p1->Entries(), 1);
    EXPECT_EQ(p1->TitleText(50), "holiday, (Original)[50%]");
    // The most recently opened file comes first in the MRU list.
    EXPECT_EQ(m_App.Settings().aszMRU[0], szOther);

    struct {
        std::string szFile;
        int w, h;
        const char* pszBox;
    } const aBad[] = {
        {".png", 30, 30, "Bad document name"},
        {"narrow.png", 19, 400, "The image must be at least\n20 by 20 pixels."},
    };
    // An empty base name and a side under 20 pixels are both refused with a box, and no document
    // is added; 20x20 is the smallest size accepted.
    for (const auto& c : aBad) {
        m_Port.boxes.clear();
        EXPECT_EQ(Open(WriteImage(c.szFile, c.w, c.h)), nullptr) << c.szFile;
        EXPECT_TRUE(HasBox(m_Port.boxes, c.pszBox)) << c.szFile;
    }
    EXPECT_EQ(m_App.Documents().size(), 3u);
    EXPECT_NE(Open(WriteImage("tiny.png", 20, 20)), nullptr);

    // From the dialog: the extension and the file are checked first.
    m_Port.files = {m_Dir.File("notes.txt"), m_Dir.File("gone.png")};
    m_Port.boxes.clear();
    // Each call with a null path takes the next scripted file from the dialog.
    EXPECT_EQ(m_App.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(m_App.OpenDocumentFile(nullptr), nullptr);
    EXPECT_TRUE(HasBox(m_Port.boxes, "This file has a format which is not supported"));
    EXPECT_TRUE(HasBox(m_Port.boxes, "does not exist"));
}

TEST_F(DocumentTest, AFileThatEndsEarlyOpensWithANoteNotABox) {
    const std::string szWhole = WriteImage("whole.jpg", 120, 90);
    std::ifstream in(szWhole, std::ios::binary);
    const std::string szBytes((std::istreambuf_iterator<char>(in)), {});
    const std::string szCut = m_Dir.File("cut.jpg");
    std::ofstream(szCut, std::ios::binary) << szBytes.substr(0, szBytes.size() / 2);

    ASSERT_NE(Open(szWhole), nullptr);
    EXPECT_TRUE(m_Port.statusNotes.empty());
    m_Port.boxes.clear();
    ASSERT_NE(Open(szCut), nullptr);
    ASSERT_EQ(m_Port.statusNotes.size(), 1u);
    // rfind with position 0 checks only whether the note starts with the file name and message.
    EXPECT_EQ(m_Port.statusNotes[0].rfind("cut.jpg: file is incomplete", 0), 0u)
        << m_Port.statusNotes[0];
    EXPECT_TRUE(m_Port.boxes.empty());
}

TEST_F(DocumentTest, WizardImagesComeBackFromTheCacheOrIdenticallyRegenerated) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    std::vector<std::unique_ptr<CDADC>> made;
    std::set<int> effects;
    // Each wizard run adds one entry and one guidance message, so after three runs there are four
    // entries including the original.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(Run(ID_WIZARD));
        ASSERT_EQ(pDoc->CurrentImage(), i);
        made.push_back(Shown(*pDoc));
        effects.insert(pDoc->Entry(i).GetFilterType());
        EXPECT_EQ(m_Port.guidance.size(), static_cast<size_t>(i));
    }
    EXPECT_EQ(pDoc->Entries(), 4);
    EXPECT_EQ(pDoc->Thumbnails().Count(), 4);
    // The least-used effects come first, and only effects that can render.
    EXPECT_EQ(effects.size(), 3u);
    for (int iType : effects) {
        EXPECT_TRUE(GetFilterRow(GetFilterIndex(iType)).bAvailable);
        EXPECT_EQ(pDoc->UseCount(GetFilterIndex(iType)), 1);
    }
    EXPECT_FALSE(m_App.IsEnabled(ID_GO_FORWARD));
    // At the last of three images the title shows the effect name and "#3 of 3", and Forward is
    // disabled.
    EXPECT_EQ(pDoc->TitleText(100),
              "beach, (" + std::string(pDoc->Entry(3).GetFilterName()) + "), #3 of 3");

    // Back: a cache hit starts no thread.
    ASSERT_TRUE(m_App.RunCommand(ID_GO_BACK));
    EXPECT_FALSE(m_App.IsThreadRunning());
    EXPECT_EQ(pDoc->CurrentImage(), 2);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *made[1]));

    // A lost cache file: the image is made again, the same picture.
    std::filesystem::remove(CacheFile(*pDoc, 1));
    ASSERT_TRUE(m_App.RunCommand(ID_GO_BACK));
    // With its cache file gone, image 1 is rendered again on a thread, and the comparison with the
    // first rendering shows the stored settings reproduce it exactly.
    EXPECT_TRUE(m_App.IsThreadRunning());
    m_App.RunUntilIdle();
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *made[0]));

    ASSERT_TRUE(Run(ID_TO_FIRST));
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *pDoc->Original()));
    EXPECT_FALSE(m_App.IsEnabled(ID_GO_BACK));
    EXPECT_FALSE(m_App.IsEnabled(ID_TO_FIRST));
    // At the original, Back, First and Variations are all disabled.
    EXPECT_FALSE(m_App.IsEnabled(ID_VARIATIONS));
    ASSERT_TRUE(Run(ID_TO_LAST));
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *made[2]));
}

TEST_F(DocumentTest, AbortsKeepOrDropTheNewImageByStage) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc && Run(ID_WIZARD));
    const auto first = Shown(*pDoc);

    // During the effect stage: the new entry goes, the previous image stays.
    ASSERT_TRUE(m_App.RunCommand(ID_WIZARD));
    ASSERT_TRUE(m_App.IsEnabled(ID_STOP));
    m_App.RunCommand(ID_STOP);
    m_App.RunUntilIdle();
    EXPECT_EQ(pDoc->Entries(), 2);
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    // After the abort nothing is being generated and the abort flag is cleared for the next run.
    EXPECT_EQ(pDoc->GenMode(), NOGEN);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *first));
    EXPECT_FALSE(m_App.Generation().AbortRequested());

    // During "Mixing...": too late, the image is kept.
    m_App.Generation().SetBeforeMixHookForTest([this] { m_App.Generation().RequestAbort(); });
    ASSERT_TRUE(Run(ID_WIZARD));
    m_App.Generation().SetBeforeMixHookForTest({});
    EXPECT_EQ(pDoc->Entries(), 3);
    EXPECT_EQ(pDoc->CurrentImage(), 2);
    EXPECT_FALSE(SameBits(*pDoc->View().Surface(), *first));
}

TEST_F(DocumentTest, StopBetweenTwoImagesOfARunEndsTheRun) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    // The scripted port answers the multiple-image dialog with these values.
    m_Port.multiple.push_back({5, 2, 26, 0, ""});
    ASSERT_TRUE(m_App.RunCommand(ID_MULTIPLE));
    // This waits only for the first image of the run, so the batcher is still active and the frame
    // refuses to close.
    m_App.WaitForGeneration();
    ASSERT_EQ(pDoc->Entries(), 2);
    ASSERT_TRUE(pDoc->Batcher().IsActive());
    EXPECT_FALSE(m_App.IsIdle());
    EXPECT_FALSE(pDoc->CanCloseFrame());
    // Stopping between two images ends the run but keeps the image that was already made.
    m_App.OnStop();
    m_App.RunUntilIdle();
    EXPECT_EQ(pDoc->Entries(), 2);
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_FALSE(pDoc->Batcher().IsActive());
    EXPECT_TRUE(m_App.IsIdle());
}

TEST_F(DocumentTest, FullSequenceDisablesAndRefusesNewImages) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png", 32, 24));
    ASSERT_TRUE(pDoc);
    m_Port.multiple.push_back({24, 2, 26, 2, ""});
    ASSERT_TRUE(Run(ID_MULTIPLE));
    // The original plus 24 images.
    ASSERT_EQ(pDoc->Entries(), 25);
    // Two places left: too few for a run.
    m_Port.boxes.clear();
    ASSERT_TRUE(Run(ID_MULTIPLE));
    EXPECT_TRUE(HasBox(m_Port.boxes, "The image sequence is full"));
    EXPECT_EQ(pDoc->Entries(), 25);
    // The wizard and the vignette each add one image, 25 + 1 + 1, which reaches MAX_SEQUENCE.
    ASSERT_TRUE(Run(ID_WIZARD));
    m_Port.boxes.clear();
    ASSERT_TRUE(Run(ID_VIGNETTE));
    EXPECT_EQ(pDoc->Entries(), MAX_SEQUENCE);
    EXPECT_EQ(m_Port.boxes.size(), 1u); // said once, when the 27th image is done
    // Every command that would add an image is disabled once the sequence is full.
    for (int iId : {ID_CHOOSE_EFFECT, ID_WIZARD, ID_VARIATIONS, ID_EFFECT_SETTINGS, ID_VIGNETTE,
                    ID_MULTIPLE, ID_TWIDDLE, ID_AREA_SELECTION})
        EXPECT_FALSE(m_App.IsEnabled(iId)) << iId;
    m_Port.boxes.clear();
    // A preset load is still dispatched but refused with the same box.
    ASSERT_TRUE(Run(ID_LOAD_PRESET));
    EXPECT_TRUE(HasBox(m_Port.boxes, "The image sequence is full"));
    EXPECT_EQ(pDoc->Entries(), MAX_SEQUENCE);
}

TEST_F(DocumentTest, DeletingAnImageMovesTheLaterOnesDown) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    std::vector<std::unique_ptr<CDADC>> made;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Run(ID_WIZARD));
        made.push_back(Shown(*pDoc));
    }
    // Images 2 and 3 are saved under their own names, then the view goes back to image 2 before
    // the deletes.
    ASSERT_TRUE(Run(ID_GO_BACK));
    ASSERT_TRUE(pDoc->SaveImageAs(m_Dir.File("second.png").c_str()));
    ASSERT_TRUE(Run(ID_GO_FORWARD));
    ASSERT_TRUE(pDoc->SaveImageAs(m_Dir.File("third.png").c_str()));
    const int iThirdType = pDoc->Entry(3).GetFilterType();
    ASSERT_TRUE(Run(ID_GO_BACK));

    m_Port.answers.push_back(IDNO);
    // Answering No leaves all four entries in place.
    ASSERT_TRUE(Run(ID_DELETE_IMAGE));
    EXPECT_EQ(pDoc->Entries(), 4);

    m_Port.answers.push_back(IDYES);
    // Yes removes image 2; image 3 moves to index 2 with its saved name, and the cache file for
    // index 3 is gone, with no thread needed.
    ASSERT_TRUE(m_App.RunCommand(ID_DELETE_IMAGE));
    // The third image takes the place of the second, straight from the cache.
    EXPECT_FALSE(m_App.IsThreadRunning());
    EXPECT_EQ(pDoc->Entries(), 3);
    EXPECT_EQ(pDoc->CurrentImage(), 2);
    EXPECT_EQ(pDoc->Entry(2).GetFilterType(), iThirdType);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *made[2]));
    EXPECT_EQ(pDoc->GetSavedAs(2).szFile, "third.png");
    EXPECT_EQ(pDoc->GetSavedAs(3).szFile, "");
    EXPECT_EQ(pDoc->Thumbnails().Count(), 3);
    EXPECT_FALSE(std::filesystem::exists(CacheFile(*pDoc, 3)));
    // Deleting the last image shows the one before.
    m_Port.answers.push_back(IDYES);
    // Image 2 is now the last one, so deleting it shows image 1.
    ASSERT_TRUE(Run(ID_DELETE_IMAGE));
    EXPECT_EQ(pDoc->CurrentImage(), 1);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *made[0]));
}

TEST_F(DocumentTest, SettingsKeepTheSeedTwiddleDrawsANewOne) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    // The scripted chooser picks this effect by name.
    m_Port.effects.push_back("Sepia");
    ASSERT_TRUE(Run(ID_CHOOSE_EFFECT));
    ASSERT_EQ(pDoc->Entries(), 2);
    EXPECT_STREQ(pDoc->Entry(1).GetFilterName(), "Sepia");
    const unsigned uSeed = pDoc->Entry(1).m_uSeed;

    // True accepts the settings dialog.
    m_Port.settings.push_back(true);
    ASSERT_TRUE(Run(ID_TO_FIRST));
    // At the original, F9 edits the newest image's settings, previewed on the original.
    ASSERT_TRUE(Run(ID_EFFECT_SETTINGS));
    EXPECT_EQ(m_Port.settingsOriginals, (std::vector<SIZE>{SIZE{64, 48}}));
    ASSERT_EQ(pDoc->Entries(), 3);
    EXPECT_EQ(pDoc->Entry(2).m_uSeed, uSeed);
    EXPECT_STREQ(pDoc->Entry(2).GetFilterName(), "Sepia");

    // A fixed seed source makes the seed Twiddle draws known; it is reset at once so later draws
    // are not fixed.
    SetSeedSource([] { return 777u; });
    ASSERT_TRUE(Run(ID_TWIDDLE));
    SetSeedSource(nullptr);
    EXPECT_EQ(pDoc->Entry(3).m_uSeed, 777u);
    // Twiddle changes only the seed; the effect's settings stay equal to the previous entry's.
    EXPECT_TRUE(pDoc->Entry(3).Filter()->Equals(*pDoc->Entry(2).Filter()));

    // A preset saved from an image makes that image again.
    const std::string szPreset = m_Dir.File("mine.zrf");
    // The same path answers both the save dialog and the load dialog.
    m_Port.files = {szPreset, szPreset};
    ASSERT_TRUE(Run(ID_SAVE_PRESET));
    const auto shown = Shown(*pDoc);
    ASSERT_TRUE(Run(ID_LOAD_PRESET));
    // The loaded preset adds entry 4 with the seed, settings and mix of entry 3 and draws the same
    // picture.
    ASSERT_EQ(pDoc->Entries(), 5);
    EXPECT_EQ(pDoc->Entry(4).m_uSeed, 777u);
    EXPECT_TRUE(pDoc->Entry(4).Filter()->Equals(*pDoc->Entry(3).Filter()));
    EXPECT_TRUE(pDoc->Entry(4).m_Mix == pDoc->Entry(3).m_Mix);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *shown));
}

TEST_F(DocumentTest, VectorOutputWritesTheShownImageAsPostScript) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    m_Port.effects.push_back("Sepia");
    ASSERT_TRUE(Run(ID_CHOOSE_EFFECT));
    EXPECT_FALSE(m_App.IsEnabled(ID_SAVE_VECTORS)); // Sepia draws no vectors
    m_Port.effects.push_back("Pixelize");
    ASSERT_TRUE(Run(ID_CHOOSE_EFFECT));
    ASSERT_TRUE(m_App.IsEnabled(ID_SAVE_VECTORS));
    const auto shown = Shown(*pDoc);

    // EPS asks for its border; the image is made again with the same picture.
    m_Port.files = {m_Dir.File("tiles")};
    // The border answered as -5 is stored in the settings as 5.0.
    m_Port.vectorBorders = {-5.0};
    // This vector extension setting gives the .EPS file below.
    m_App.Settings().iVectorExt = 1;
    ASSERT_TRUE(Run(ID_SAVE_VECTORS));
    // The suggested name is built from the document name, the image index and the effect name.
    EXPECT_EQ(m_Port.fileRequests.back().szInitialName, "beach-2 (Pixelize)");
    EXPECT_TRUE(std::filesystem::file_size(m_Dir.File("tiles.EPS")) > 100);
    EXPECT_EQ(pDoc->VectorFile(), m_Dir.File("tiles.EPS"));
    EXPECT_EQ(m_App.Settings().dVecBorderPercent, 5.0);
    EXPECT_EQ(m_App.Settings().szVectorDir, m_Dir.Path());
    // Writing the vectors renders the image again without adding an entry, and the picture stays
    // the same.
    EXPECT_EQ(pDoc->Entries(), 3);
    EXPECT_TRUE(SameBits(*pDoc->View().Surface(), *shown));

    // An AI name is refused by the writer and said so.
    m_Port.files = {m_Dir.File("tiles.ai")};
    m_Port.boxes.clear();
    ASSERT_TRUE(Run(ID_SAVE_VECTORS));
    EXPECT_TRUE(HasBox(m_Port.boxes, "Sorry, still working on ai format"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("tiles.ai")));
}

TEST_F(DocumentTest, QualityChangeRegeneratesAndRemembersAtMostTwo) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc && Run(ID_WIZARD));
    // The scripted quality dialog answers 4 the first time and 3 the second time.
    m_Port.qualityLevels = {4, 3};
    ASSERT_TRUE(Run(ID_IMAGE_QUALITY));
    EXPECT_EQ(pDoc->AALevel(), 4);
    // The document takes level 4, while the saved setting is kept at 2.
    EXPECT_EQ(m_App.Settings().iAALevel, 2);
    EXPECT_EQ(pDoc->Entries(), 2);
    // The cache file name now uses the new level, and the image has been rendered again at that
    // level.
    EXPECT_TRUE(std::filesystem::exists(CacheFile(*pDoc, 1)));
    m_Port.boxes.clear();
    ASSERT_TRUE(Run(ID_IMAGE_QUALITY));
    EXPECT_TRUE(HasBox(m_Port.boxes, "Bad AA level:3"));
    // The refused level 3 leaves the document at level 1.
    EXPECT_EQ(pDoc->AALevel(), 1);
}

TEST_F(DocumentTest, MagicFramerMakesABorderedDocumentOfVignettes) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png", 30, 20));
    ASSERT_TRUE(pDoc);
    // Guidance is turned off so the framer runs without showing guidance text.
    m_App.SetGuidanceEnabled(false);
    ASSERT_TRUE(Run(ID_MAGIC_FRAMER));
    ASSERT_EQ(m_App.Documents().size(), 2u);
    CZarfFilterDoc* pFramed = m_App.ActiveDocument();
    ASSERT_NE(pFramed, pDoc);
    EXPECT_EQ(pFramed->DocName(), "Image1");
    EXPECT_TRUE(pFramed->IsBordered());
    // The framed original is wider by the border on both sides, and the new document is filled to
    // MAX_SEQUENCE with effects that can render.
    const int b = BorderWidth(5.0, 30, 20);
    EXPECT_EQ(pFramed->Original()->Width(), 30 + 2 * b);
    EXPECT_EQ(pFramed->Entries(), MAX_SEQUENCE);
    for (int i = 1; i < MAX_SEQUENCE; ++i)
        EXPECT_TRUE(GetFilterRow(pFramed->Entry(i).GetFilterRow()).bAvailable);
}

TEST_F(DocumentTest, SavingAndClosingAskOnlyForUnsavedImages) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc && Run(ID_WIZARD));
    // Cancel keeps the document open, No closes it without saving.
    m_Port.answers = {IDCANCEL};
    // Cancel makes CloseDocument return false after the save question.
    EXPECT_FALSE(m_App.CloseDocument(pDoc));
    EXPECT_TRUE(HasBox(m_Port.boxes, "Save this image:\nbeach, ("));

    // Yes saves through the dialog; the title then names the file.
    m_Port.answers = {IDYES};
    m_Port.files = {m_Dir.File("out")};
    m_Port.boxes.clear();
    ASSERT_TRUE(pDoc->SaveModified());
    // The typed bare name gets the JPG extension, and the title then shows the saved file.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("out.JPG")));
    EXPECT_EQ(pDoc->GetSavedAs(1).szFile, "out.JPG");
    EXPECT_EQ(pDoc->TitleText(100),
              "beach, (" + std::string(pDoc->GetFilterName()) + "), saved as:\"out.JPG\"");
    m_Port.boxes.clear();
    // The image is now saved, so closing must ask nothing; each recorded box fails the test.
    EXPECT_TRUE(m_App.CloseDocument(pDoc));
    for (auto& b : m_Port.boxes)
        ADD_FAILURE() << b.szText;
    EXPECT_EQ(m_App.OpenDocumentCount(), 0);
}

TEST_F(DocumentTest, VeryLargeImagesAreOfferedForReductionAndCapped) {
    struct {
        int w, h;
        int iAnswer;
        SIZE szExpected;
    } const aCases[] = {
        {3000, 1000, IDNO, {3000, 1000}},
        {3000, 1000, IDYES, {2100, 700}},
        {9000, 300, IDNO, {8500, 283}},
    };
    for (const auto& c : aCases) {
        m_Port.answers = {c.iAnswer};
        if (c.iAnswer == IDYES) m_Port.resizes = {SIZE{2100, 700}};
        const std::string szPath = WriteImage("big.png", c.w, c.h);
        CZarfFilterDoc* pDoc = Open(szPath);
        ASSERT_TRUE(pDoc) << c.w;
        EXPECT_EQ(pDoc->Original()->Size(), c.szExpected) << c.w << " " << c.iAnswer;
        EXPECT_TRUE(m_App.CloseDocument(pDoc));
    }
    // The zoom is a whole percentage that fits the image into the window: 1000 / 3300 is about
    // 30.3 and gives 30, a 10-pixel window still gives 5, and an image that already fits gives
    // 100.
    EXPECT_EQ(CZarfView::InitialZoom(2000, 100, SIZE{1000, 800}), 50);
    EXPECT_EQ(CZarfView::InitialZoom(3300, 100, SIZE{1000, 800}), 30);
    EXPECT_EQ(CZarfView::InitialZoom(3000, 100, SIZE{10, 10}), 5);
    EXPECT_EQ(CZarfView::InitialZoom(800, 600, SIZE{1000, 800}), 100);
}

TEST_F(DocumentTest, PasteMakesDocumentsAndCopyBorderedAddsTheBorder) {
    m_Port.boxes.clear();
    // With no bitmap on the clipboard, pasting only shows a box and makes no document.
    m_App.OnEditPaste(false);
    EXPECT_TRUE(HasBox(m_Port.boxes, "The clipboard does not contain a bitmap raster image"));
    EXPECT_TRUE(m_App.Documents().empty());

    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png", 300, 400));
    ASSERT_TRUE(pDoc);
    const CDibBytes dib = pDoc->View().BorderedCopy(10.0, RGB(1, 2, 3));
    // A 10% border adds 50 pixels on each side, turning 300x400 into 400x500.
    EXPECT_EQ(DIBWidth(dib), 400);
    EXPECT_EQ(DIBHeight(dib), 500);
    m_Port.borders = {{10.0, RGB(1, 2, 3)}};
    ASSERT_TRUE(m_App.RunCommand(ID_EDIT_COPY_BORDERED));
    EXPECT_EQ(m_App.Settings().dBorderPercent, 10.0);
    // The paste takes the bordered copy from the clipboard, so the new document has the bordered
    // size.
    m_App.OnEditPaste(false);
    ASSERT_EQ(m_App.Documents().size(), 2u);
    EXPECT_EQ(m_App.ActiveDocument()->DocName(), "Image1");
    EXPECT_EQ(m_App.ActiveDocument()->Original()->Size(), (SIZE{400, 500}));
}

TEST(ApplicationTest, StartUpAndNormalExitLeaveNoTemporaryFiles) {
    InstallEffects();
    CTempDir dir;
    // ZARFEX_HOME is set only for this scope, and the registry is written into the temporary
    // folder.
    CScopedEnv home("ZARFEX_HOME", dir.File("home"));
    SetRegistryFile(dir.File("registry"));
    CScriptedUiPort port;
    SetUiPort(&port);
    {
        CMivoApp app;
        CStartOptions options;
        options.isValidEffectType = IsFilterType;
        ASSERT_TRUE(app.StartUp(options));
        const std::string szTemp = app.Folders().szTempDir;
        EXPECT_EQ(TheImageCache().TempFolder(), szTemp);
        app.Settings().iAALevel = 1;
        app.Settings().iJpgQuality = 77;
        const std::string szImage = dir.File("beach.png");
        ASSERT_TRUE(MakeTestPicture(40, 30)->WriteImageFile(szImage.c_str()));
        ASSERT_TRUE(app.OpenDocumentFile(szImage.c_str()));
        ASSERT_TRUE(app.RunCommand(ID_WIZARD));
        app.RunUntilIdle();
        auto tmpFiles = [&] {
            int n = 0;
            for (const auto& e : std::filesystem::directory_iterator(szTemp))
                n += e.path().extension() == ".TMP" ? 1 : 0;
            return n;
        };
        // One finished image leaves exactly one .TMP file in the temp folder while the app runs,
        // and ShutDown removes it.
        EXPECT_EQ(tmpFiles(), 1);
        // The finished image became the default preset.
        EXPECT_TRUE(std::filesystem::exists(app.Folders().szPresetsDir + "/Default.zrf"));
        app.ShutDown();
        EXPECT_EQ(tmpFiles(), 0);

        // A file a killed writer left half-written goes at the next start.
        const pid_t dead = ::fork();
        if (dead == 0) ::_exit(0);
        ::waitpid(dead, nullptr, 0);
        const std::string szStale =
            szTemp + "/.cache.bmp." + std::to_string(dead) + ".0.zarfex-tmp";
        std::ofstream(szStale) << "half";
        CMivoApp again;
        ASSERT_TRUE(again.StartUp(options));
        EXPECT_FALSE(std::filesystem::exists(szStale));
        again.ShutDown();
    }
    std::string szValue;
    // The registry file exists after ShutDown; the global settings that follow are reset so later
    // tests start clean.
    EXPECT_TRUE(std::filesystem::exists(dir.File("registry")));
    SetUiPort(nullptr);
    SetUiThread(false);
    SetRegistryFile("");
    TheImageCache().SetTempFolder("");
    TheLogger().Reset();
}

} // namespace

TEST_F(DocumentTest, LocksHoldOverVariationsAndTheWizardForTheSameEffect) {
    CZarfFilterDoc* pDoc = Open(WriteImage("beach.png"));
    ASSERT_TRUE(pDoc);
    m_Port.effects.push_back("Rough Sketch");
    ASSERT_TRUE(Run(ID_CHOOSE_EFFECT));
    ASSERT_EQ(pDoc->Entries(), 2);
    CFilSpec& spec = pDoc->Spec();
    // Sets a value and a mix, then locks both, so later draws must leave them alone.
    spec.Filter()->Table().Find("m_iDir0")->SetNumber(7);
    spec.m_Mix = {4, 30, 60};
    spec.m_Locks.SetLocked("m_iDir0", true);
    spec.m_Locks.SetLocked(LOCK_MIX, true);
    auto value = [&](int i, const char* pszKey) {
        return pDoc->Entry(i).Filter()->Table().Find(pszKey)->Number();
    };
    std::set<double> drawn;
    // Ten variations keep the locked value and mix, while the unlocked m_iDir1 must take more than
    // three different values.
    for (int i = 2; i < 12; ++i) {
        ASSERT_TRUE(Run(ID_VARIATIONS));
        ASSERT_EQ(pDoc->Entries(), i + 1);
        EXPECT_EQ(value(i, "m_iDir0"), 7) << i;
        EXPECT_EQ(pDoc->Entry(i).m_Mix, (CMixRecord{4, 30, 60})) << i;
        EXPECT_TRUE(pDoc->Entry(i).m_Locks.IsLocked("m_iDir0"));
        drawn.insert(value(i, "m_iDir1"));
    }
    EXPECT_GT(drawn.size(), 3u);

    // F7 drawing the same effect keeps them; the wizard's own mix is drawn
    // and then put back.
    std::array<int, EFFECT_ROWS> counts;
    // Every effect but this one gets a high use count, so the wizard, which prefers the least-used
    // effect, picks Rough Sketch and keeps its locks.
    counts.fill(1000);
    counts[static_cast<size_t>(GetFilterIndex(spec.GetFilterType()))] = 0;
    pDoc->SetUseCounts(counts);
    ASSERT_TRUE(Run(ID_WIZARD));
    ASSERT_EQ(pDoc->Entries(), 13);
    EXPECT_STREQ(pDoc->Entry(12).GetFilterName(), "Rough Sketch");
    EXPECT_EQ(value(12, "m_iDir0"), 7);
    EXPECT_EQ(pDoc->Entry(12).m_Mix, (CMixRecord{4, 30, 60}));
    EXPECT_EQ(pDoc->Entry(12).m_Locks, spec.m_Locks);
}

// A phone's HEIF opens as a document; the save filters of the newer formats
// add their extension to a bare name, keep a typed alias (.tiff) and are
// remembered for the next save.
TEST_F(DocumentTest, NewFormatsOpenAndSaveThroughTheFilters) {
    // WriteImage writes a HEIF file here, and it opens as a normal document.
    CZarfFilterDoc* pDoc = Open(WriteImage("phone.heic"));
    ASSERT_TRUE(pDoc);
    ASSERT_TRUE(Run(ID_WIZARD));
    m_App.Settings().iSaveExt = 6; // TIFF
    const struct {
        const char* pszTyped;
        const char* pszWritten;
        int iSaveExt; // remembered afterwards
    } aCases[] = {{"a", "a.TIF", 6},
                  {"b.tiff", "b.tiff", 6},
                  {"c.webp", "c.webp", 5},
                  {"d", "d.WEBP", 5},
                  {"e.AVIF", "e.AVIF", 7}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszTyped);
        const int iBefore = m_App.Settings().iSaveExt;
        m_Port.files.push_back(m_Dir.File(c.pszTyped));
        ASSERT_TRUE(Run(ID_FILE_SAVE));
        // The dialog offered the remembered filter and its extension.
        EXPECT_EQ(m_Port.fileRequests.back().iFilterIndex, iBefore + 1);
        EXPECT_EQ(m_App.Settings().iSaveExt, c.iSaveExt);
        // Each written file must read back at the 64x48 size of the test picture.
        CDADC back(m_Dir.File(c.pszWritten).c_str());
        EXPECT_EQ(back.Size(), (SIZE{64, 48}));
    }
}
