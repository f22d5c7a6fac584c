// The vector writer: names and types, the exact bytes it writes, and files that
// appear complete or not at all.
#include "engine/PsOp.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Relative paths of the regular files under a folder, at any depth, sorted so that vectors compare
// equal. Folders are not listed, so the two created by the names test do not count.
std::vector<std::string> FilesIn(const std::string& szDir) {
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(szDir))
        if (e.is_regular_file()) v.push_back(fs::relative(e.path(), szDir).string());
    std::sort(v.begin(), v.end());
    return v;
}

// Each test starts and ends with an empty logger, has a sink for texts and message boxes, and gets
// a fresh folder.
class PsOpTest : public ::testing::Test {
protected:
    void SetUp() override { TheLogger().Reset(); }
    void TearDown() override { TheLogger().Reset(); }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

TEST_F(PsOpTest, NamesGiveTheTypeFromTheLastComponent) {
    // Folders named a.b and v.eps let the names below put a dot before the last component.
    fs::create_directories(m_Dir.File("a.b"));
    fs::create_directories(m_Dir.File("v.eps"));
    struct Case {
        const char* pszName;
        const char* pszWritten;
        int iType;
    };
    // The type comes from the extension of the last component: 0 for .ps, 1 for .eps and 2 for
    // .svg, in any case, with the name kept as given. Without an extension, as in plain or
    // v.eps/out, .PS is appended and the type is 0.
    const Case cases[] = {
        {"plain", "plain.PS", 0},          {"shape.ps", "shape.ps", 0},
        {"Shape.Ps", "Shape.Ps", 0},       {"figure.eps", "figure.eps", 1},
        {"figure2.EpS", "figure2.EpS", 1}, {"a.b/out", "a.b/out.PS", 0},
        {"v.eps/out", "v.eps/out.PS", 0},  {"drawing.svg", "drawing.svg", 2},
        {"Drawing.SVG", "Drawing.SVG", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPsOp ps;
        // The third argument is the border in percent of the diagonal, 2 % here, as the
        // bounding-box test reads it.
        ps.SetData(m_Dir.File(c.pszName).c_str(), SIZE{300, 400}, 2.0);
        EXPECT_EQ(ps.FileName(), m_Dir.File(c.pszWritten));
        EXPECT_EQ(ps.Type(), c.iType);
        ps.WriteHeader();
        ps.WriteTrailer();
        EXPECT_TRUE(fs::exists(m_Dir.File(c.pszWritten)));
        // After the trailer the writer is inactive: one SetData serves one file.
        EXPECT_FALSE(ps.IsActive()); // one SetData, one file
    }
    // None of these names raises a message box.
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());
}

TEST_F(PsOpTest, OtherExtensionsAreRefusedAndNothingIsWritten) {
    // Only the last extension counts, and it must be ps, eps or svg in some case: .png, .ps2, an
    // empty extension, .bak after .ps and .EPSF are all refused.
    for (const char* psz : {"out.png", "out.ps2", "out.", "out.ps.bak", "out.EPSF"}) {
        SCOPED_TRACE(psz);
        CPsOp ps;
        const std::string szName = m_Dir.File(psz);
        ps.SetData(szName.c_str(), SIZE{10, 10}, 1.0);
        // A refused name leaves the writer inactive, so the header, line and trailer that follow
        // write nothing; exactly one text is logged per name.
        EXPECT_FALSE(ps.IsActive());
        ps.WriteHeader();
        ps.WriteLine(0, 0, 1, 1);
        ps.WriteTrailer();
        const std::vector<std::string> texts = m_Sink.TakeTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "CPsOp::SetData, Incorrect extension for vector file:" + szName +
                                "\nShould be .PS, .EPS or .SVG");
    }
    CPsOp ps;
    // A null name has a message of its own.
    ps.SetData(nullptr, SIZE{10, 10}, 1.0);
    EXPECT_FALSE(ps.IsActive());
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"CPsOp::SetData, NULL name"});
    // None of the refused names created a file.
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
}

TEST_F(PsOpTest, EpsBoundingBoxHoldsThePictureAndItsBorderOnThePage) {
    // Diagonal 500: 2 % is 10 pixels; the sign of the percent does not matter.
    // The page scale is 0.84 x 842 / 400 = 1.76820: the picture and its border
    // span 47.76 -+ 17.682 across and 794.24 - 1.7682 x (400 + 10) .. 794.24 +
    // 17.682 up the page, rounded outwards.
    for (double dPcent : {2.0, -2.0}) {
        CPsOp ps;
        ps.SetData(m_Dir.File("box.eps").c_str(), SIZE{300, 400}, dPcent);
        ps.WriteHeader();
        ps.WriteTrailer();
        // Rounded outwards: 47.76 - 17.682 = 30.08 gives 30, 794.24 - 1.7682 x 410 = 69.28 gives
        // 69, 47.76 + 1.7682 x 310 = 595.90 gives 596, and 794.24 + 17.682 = 811.92 gives 812. An
        // EPS header carries no setlinecap or setlinejoin, and %%EndDocument follows showpage.
        EXPECT_EQ(ReadWholeFile(m_Dir.File("box.eps")), "%!PS-Adobe-3.0 EPSF-3.0\n"
                                                        "%%BoundingBox: 30 69 596 812\n"
                                                        "showpage\n"
                                                        "%%EndDocument\n");
    }
}

TEST_F(PsOpTest, WritesTheExactBytes) {
    CPsOp ps;
    // A name without extension, so the file is small.PS.
    ps.SetData(m_Dir.File("small").c_str(), SIZE{100, 80}, 2.0);
    ps.WriteHeader();
    // The transform follows two blank lines; each number has six decimals and is padded to width
    // 12, with one space between.
    ps.WriteScaleTranslate(0.5, -0.5, 95.52, -1588.48);
    ps.SetLineWidth(1.5);
    // Channels are written as fractions of 255: 51 / 255 = 0.2.
    ps.SetRGBColor(RGB(255, 0, 51));
    ps.WriteLine(1, 2, 30.25, 40);
    const POINT tri[] = {{0, 0}, {10, 0}, {5, 8}};
    // A filled polygon is one path: newpath, a moveto for the first point, a lineto for each other
    // point, then closepath and fill.
    ps.FillPolygon(tri, 3);
    // Not yet there: the file appears with its trailer.
    EXPECT_FALSE(fs::exists(m_Dir.File("small.PS")));
    ps.WriteTrailer();
    EXPECT_EQ(ReadWholeFile(m_Dir.File("small.PS")),
              "%!PS-Adobe-3.0\n"
              "1 setlinecap\n1 setlinejoin\n"
              "\n\n    0.500000    -0.500000 scale\n"
              "   95.520000 -1588.480000 translate\n"
              "1.500000 setlinewidth\n"
              "1.000000 0.000000 0.200000 setrgbcolor\n"
              "1.000000 2.000000 moveto 30.250000 40.000000 lineto stroke\n"
              "newpath\n"
              "0.000000 0.000000 moveto\n"
              "  10.000000 0.000000 lineto\n"
              "  5.000000 8.000000 lineto\n"
              "  closepath\n"
              "    fill\n"
              "showpage\n");
    // The finished file is the only one in the folder.
    EXPECT_EQ(FilesIn(m_Dir.Path()), std::vector<std::string>{"small.PS"});
}

TEST_F(PsOpTest, DegenerateShapesWriteNothing) {
    CPsOp ps;
    ps.SetData(m_Dir.File("d.ps").c_str(), SIZE{10, 10}, 1.0);
    ps.WriteHeader();
    const POINT two[] = {{0, 0}, {5, 5}};
    // Two points make no closed path, so StrokePolygon writes nothing either; one point makes no
    // polyline, and radius 0 no filled circle or arc.
    EXPECT_FALSE(ps.CreateClosedPath(two, 2));
    ps.StrokePolygon(two, 2);
    ps.WritePolyline(two, 1);
    ps.FillCircle(3, 3, 0);
    ps.WriteArc(3, 3, 0, 0, 90);
    ps.StrokeCircle(1, 2, 0);
    ps.WriteTrailer();
    // Only the stroked circle of radius 0 reaches the file: a moveto and four arct of radius 0 at
    // (1, 2), then closepath stroke.
    EXPECT_EQ(ReadWholeFile(m_Dir.File("d.ps")),
              "%!PS-Adobe-3.0\n1 setlinecap\n1 setlinejoin\n"
              "1.000000 2.000000 moveto\n"
              "  1.000000 2.000000 1.000000 2.000000 0.000000 arct\n"
              "  1.000000 2.000000 1.000000 2.000000 0.000000 arct\n"
              "  1.000000 2.000000 1.000000 2.000000 0.000000 arct\n"
              "  1.000000 2.000000 1.000000 2.000000 0.000000 arct\n"
              "  closepath stroke\n"
              "showpage\n");
}

TEST_F(PsOpTest, LinesThatAreNotNumbersAreSkipped) {
    CPsOp ps;
    ps.SetData(m_Dir.File("n.ps").c_str(), SIZE{10, 10}, 1.0);
    ps.WriteHeader();
    // A NaN coordinate makes WriteLine log the line it would have written and skip it.
    ps.WriteLine(std::nan(""), 1, 2, 3);
    EXPECT_EQ(TheLogger().PendingText(), "Strange coordinate in WriteLine:\n"
                                         "nan 1.000000 moveto 2.000000 3.000000 lineto stroke\n"
                                         "\nLine not written");
    // An infinite coordinate is skipped as well; only the finite line reaches the file.
    ps.WriteLine(0, 1, HUGE_VAL, 3);
    ps.WriteLine(0, 1, 2, 3);
    ps.WriteTrailer();
    EXPECT_EQ(ReadWholeFile(m_Dir.File("n.ps")),
              "%!PS-Adobe-3.0\n1 setlinecap\n1 setlinejoin\n"
              "0.000000 1.000000 moveto 2.000000 3.000000 lineto "
              "stroke\n"
              "showpage\n");
}

TEST_F(PsOpTest, WithoutSetDataEverythingIsSilent) {
    // The current folder is moved into the test's folder, so a file written under a relative name
    // would show up in FilesIn.
    const fs::path old = fs::current_path();
    fs::current_path(m_Dir.Path());
    {
        CPsOp ps;
        ps.WriteHeader();
        EXPECT_FALSE(ps.IsOpen());
        ps.WriteScaleTranslate(1, 1, 0, 0);
        ps.SetLineWidth(1);
        ps.SetRGBColor(0);
        ps.WriteLine(0, 0, 1, 1);
        const POINT pts[] = {{0, 0}, {5, 5}, {9, 0}};
        ps.WritePolyline(pts, 3);
        EXPECT_FALSE(ps.CreateClosedPath(pts, 3));
        ps.StrokePolygon(pts, 3);
        ps.FillPolygon(pts, 3);
        ps.RectPath(0, 0, 1, 1);
        ps.FillRect({0, 0}, {3, 3}, 0);
        ps.StrokeRect({0, 0}, {3, 3}, 0);
        ps.CirclePath(1, 1, 1);
        ps.StrokeCircle(1, 1, 1);
        ps.FillCircle(1, 1, 1);
        ps.WriteArc(1, 1, 1, 0, 90);
        ps.WriteArcInRect(RECT{0, 0, 4, 4}, {4, 2}, {2, 0});
        ps.WriteTrailer();
    }
    // The old folder is restored at once, before the checks, so a failing check cannot leave later
    // tests running in this one.
    fs::current_path(old);
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
    // Every call was silent: no pending message and no box.
    EXPECT_FALSE(TheLogger().HasPending());
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());
}

// A render that fails or is abandoned before the trailer must not replace a
// good file with half a drawing, nor leave its temporary file behind.
TEST_F(PsOpTest, FileAppearsCompleteOrNotAtAll) {
    // The target already holds "good", which a failed or abandoned render must leave as it is.
    const std::string szTarget = m_Dir.File("keep.ps");
    { std::ofstream(szTarget) << "good"; }
    {
        CPsOp ps;
        ps.SetData(szTarget.c_str(), SIZE{10, 10}, 1.0);
        ps.WriteHeader();
        ps.WriteLine(0, 0, 5, 5);
        // Reset in mid-drawing drops the unfinished file and leaves the writer inactive.
        ps.Reset();
        EXPECT_FALSE(ps.IsActive());
    }
    EXPECT_EQ(ReadWholeFile(szTarget), "good");
    {
        CPsOp ps; // abandoned open: the destructor discards it
        ps.SetData(szTarget.c_str(), SIZE{10, 10}, 1.0);
        ps.WriteHeader();
        ps.WriteLine(0, 0, 5, 5);
    }
    EXPECT_EQ(ReadWholeFile(szTarget), "good");
    // Neither attempt left a temporary file next to the target.
    EXPECT_EQ(FilesIn(m_Dir.Path()), std::vector<std::string>{"keep.ps"});

    CPsOp ps;
    ps.SetData(szTarget.c_str(), SIZE{10, 10}, 1.0);
    ps.WriteHeader();
    ps.WriteTrailer();
    // A finished render replaces the old content with the full file, and still no other file
    // remains.
    EXPECT_EQ(ReadWholeFile(szTarget), "%!PS-Adobe-3.0\n1 setlinecap\n1 setlinejoin\nshowpage\n");
    EXPECT_EQ(FilesIn(m_Dir.Path()), std::vector<std::string>{"keep.ps"});
}

TEST_F(PsOpTest, AFolderThatIsMissingLeavesTheWriterInactive) {
    // The folder "missing" is not created before the write.
    const std::string szName = m_Dir.File("missing/out.ps");
    CPsOp ps;
    ps.SetData(szName.c_str(), SIZE{10, 10}, 1.0);
    ps.WriteHeader();
    EXPECT_FALSE(ps.IsOpen());
    EXPECT_FALSE(ps.IsActive());
    // The message names the file and the absent folder; the writer is inactive, so the later calls
    // write no file.
    EXPECT_EQ(TheLogger().PendingText(), "Can't open vector file:\n" + szName + "\nThe folder " +
                                             m_Dir.File("missing") + " does not exist.");
    ps.WriteLine(0, 0, 1, 1);
    ps.WriteTrailer();
    EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
}

TEST_F(PsOpTest, CopiesAreRefusedWhileAFileIsOpen) {
    CPsOp open;
    open.SetData(m_Dir.File("a.eps").c_str(), SIZE{10, 10}, 1.0);
    // Copying a writer that is configured but not yet open copies its name and its type, 1 for
    // .eps.
    CPsOp configured(open);
    EXPECT_EQ(configured.FileName(), m_Dir.File("a.eps"));
    EXPECT_EQ(configured.Type(), 1);

    open.WriteHeader();
    CPsOp copy;
    // Once a file is open, assignment is refused: the target is left inactive and a message is
    // logged.
    copy = open;
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(TheLogger().PendingText(), "CPsOp::operator= with non NULL file pointers: 0 1");

    // An inactive writer copies as inactive.
    CPsOp inactive;
    // An inactive writer assigned over a configured one leaves it inactive too.
    configured = inactive;
    EXPECT_FALSE(configured.IsActive());
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());
    // The trailer finishes the open writer's file before the test ends.
    open.WriteTrailer();
}

TEST_F(PsOpTest, NumbersKeepTheirPointInAnyLocale) {
    // setlocale returns null for a locale that is not installed, so the loop keeps the first one
    // that is.
    const char* pszLocale = nullptr;
    for (const char* psz : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if ((pszLocale = std::setlocale(LC_NUMERIC, psz))) break;
    if (!pszLocale) GTEST_SKIP() << "no locale with a decimal comma installed";
    CPsOp ps;
    ps.SetData(m_Dir.File("l.ps").c_str(), SIZE{10, 10}, 1.0);
    ps.WriteHeader();
    ps.SetLineWidth(0.5);
    ps.WriteTrailer();
    // The numeric locale goes back to C before reading, so the check and later tests run with a
    // decimal point again.
    std::setlocale(LC_NUMERIC, "C");
    // The number is written with a point even while the locale's separator was a comma.
    EXPECT_NE(ReadWholeFile(m_Dir.File("l.ps")).find("0.500000 setlinewidth\n"), std::string::npos);
}

// Ghostscript is a declared test dependency; without it the check is skipped.
TEST_F(PsOpTest, GhostscriptRendersEveryPrimitive) {
    // command -v exits with a non-zero status when gs is not on the path.
    if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
    for (const char* pszName : {"all.ps", "all.eps"}) {
        SCOPED_TRACE(pszName);
        const std::string szFile = m_Dir.File(pszName);
        CPsOp ps;
        // A border of 3 % of the diagonal.
        ps.SetData(szFile.c_str(), SIZE{200, 150}, 3.0);
        ps.WriteHeader();
        const double s = 0.5;
        // The same form as the page transform: y is flipped, and the offsets 47.76 and -794.24 are
        // divided by the scale.
        ps.WriteScaleTranslate(s, -s, 47.76 / s, -794.24 / s);
        ps.SetLineWidth(2);
        ps.SetRGBColor(RGB(200, 10, 30));
        ps.WriteLine(0, 0, 199, 149);
        const POINT pts[] = {{10, 10}, {60, 20}, {40, 70}, {5, 50}};
        ps.WritePolyline(pts, 4);
        ps.StrokePolygon(pts, 4);
        ps.FillPolygon(pts, 4);
        ps.FillRect({100, 10}, {150, 40}, RGB(0, 128, 255));
        ps.StrokeRect({100, 50}, {150, 90}, RGB(0, 0, 0));
        ps.StrokeCircle(100, 100, 20);
        ps.FillCircle(150, 100, 15);
        ps.WriteArc(50, 100, 30, 10, 200);
        ps.WriteArcInRect(RECT{20, 80, 80, 140}, {80, 110}, {50, 80});
        ps.WriteTrailer();
        ASSERT_TRUE(fs::exists(szFile));
        // The nullpage device interprets the file without producing output, and -dSAFER limits
        // file access; a zero exit status and an empty log together mean gs met no error or
        // warning.
        const std::string szCmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage '" + szFile +
                                  "' > '" + szFile + ".log' 2>&1";
        EXPECT_EQ(std::system(szCmd.c_str()), 0) << ReadWholeFile(szFile + ".log");
        EXPECT_EQ(ReadWholeFile(szFile + ".log"), "");
    }
}

// An SVG drawing is the picture's pixels: every primitive one element with the
// colour and width set last, the exact text for a small case.
TEST_F(PsOpTest, SvgWritesOneElementAPrimitiveInPixels) {
    const std::string szFile = m_Dir.File("d.svg");
    CPsOp ps;
    ps.SetData(szFile.c_str(), SIZE{200, 150}, 3.0);
    ps.WriteHeader();
    ps.WriteScaleTranslate(0.5, -0.5, 10, -20); // the page's transform: not for SVG
    ps.SetLineWidth(2.5);
    // RGB(200, 10, 30) is written as #c80a1e: 200, 10 and 30 are c8, 0a and 1e in hexadecimal.
    ps.SetRGBColor(RGB(200, 10, 30));
    // Coordinates are in pixels, in their shortest form: 199 and 149.5, not six decimals.
    ps.WriteLine(0, 0, 199, 149.5);
    const POINT pts[] = {{10, 10}, {60, 20}, {40, 70}};
    ps.WritePolyline(pts, 3);
    ps.FillPolygon(pts, 3);
    // Corners given in reverse order still give x 100, y 10, width 50, height 30. The fill colour
    // RGB(0, 128, 255) stays current, so the circle and arc after it are stroked in #0080ff.
    ps.FillRect({150, 40}, {100, 10}, RGB(0, 128, 255));
    ps.StrokeCircle(100, 100, 20);
    // The arc starts at angle 0, (50 + 30, 100) = (80, 100), and ends at 270, (50, 100 - 30) =
    // (50, 70); 270 degrees is more than 180, so the large-arc flag is 1.
    ps.WriteArc(50, 100, 30, 0, 270);
    ps.WriteTrailer();
    EXPECT_EQ(ReadWholeFile(szFile),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"200\" "
              "height=\"150\" viewBox=\"0 0 200 150\">\n"
              "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
              "<line x1=\"0\" y1=\"0\" x2=\"199\" y2=\"149.5\" stroke=\"#c80a1e\" "
              "stroke-width=\"2.5\"/>\n"
              "<polyline points=\"10,10 60,20 40,70\" stroke=\"#c80a1e\" stroke-width=\"2.5\"/>\n"
              "<polygon points=\"10,10 60,20 40,70\" fill=\"#c80a1e\"/>\n"
              "<rect x=\"100\" y=\"10\" width=\"50\" height=\"30\" fill=\"#0080ff\"/>\n"
              "<circle cx=\"100\" cy=\"100\" r=\"20\" stroke=\"#0080ff\" stroke-width=\"2.5\"/>\n"
              "<path d=\"M 80 100 A 30 30 0 1 1 50 70\" stroke=\"#0080ff\" "
              "stroke-width=\"2.5\"/>\n"
              "</g>\n</svg>\n");
}

// librsvg is a declared test dependency; without it the check is skipped.
TEST_F(PsOpTest, SvgRendersWhereTheShapesWere) {
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string szFile = m_Dir.File("r.svg"), szPng = m_Dir.File("r.png");
    CPsOp ps;
    // 0.0 for the border percent.
    ps.SetData(szFile.c_str(), SIZE{80, 60}, 0.0);
    ps.WriteHeader();
    // A white background, a red rectangle over x 10..30 and y 10..50, and a blue circle of radius
    // 10 at (60, 30). The points checked lie inside the rectangle, at the circle's centre, in a
    // corner and in the gap between the two shapes.
    ps.FillRect({0, 0}, {80, 60}, RGB(255, 255, 255));
    ps.FillRect({10, 10}, {30, 50}, RGB(255, 0, 0));
    ps.SetRGBColor(RGB(0, 0, 255));
    ps.FillCircle(60, 30, 10);
    ps.WriteTrailer();
    const std::string szCmd = "rsvg-convert -o '" + szPng + "' '" + szFile + "' 2>&1";
    ASSERT_EQ(std::system(szCmd.c_str()), 0);
    const CDADC png(szPng.c_str());
    ASSERT_EQ(png.Size(), (SIZE{80, 60}));
    // Rows hold three bytes a pixel, blue first, so p[2] is red.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = png.Row(y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(at(20, 30), RGB(255, 0, 0));
    EXPECT_EQ(at(60, 30), RGB(0, 0, 255));
    EXPECT_EQ(at(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(45, 30), RGB(255, 255, 255));
}

// A program that places an EPS file shows its bounding box: cropped to it, the
// drawing fills the box but for the border.
TEST_F(PsOpTest, AnEpsCroppedToItsBoxShowsTheDrawing) {
    if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "gs is not installed";
    const std::string szFile = m_Dir.File("crop.eps"), szPng = m_Dir.File("crop.png");
    const SIZE sz{300, 200};
    CPsOp ps;
    ps.SetData(szFile.c_str(), sz, 5.0);
    ps.WriteHeader();
    // The page transform for 300 x 200, written in the same scale and translate form as a render
    // uses.
    const CPageTransform t = CPageTransform::For(sz);
    ps.WriteScaleTranslate(t.dScale, -t.dScale, 47.76 / t.dScale, -794.24 / t.dScale);
    ps.FillRect({0, 0}, {300, 200}, RGB(255, 0, 0));
    ps.WriteTrailer();
    // -dEPSCrop crops the page to the bounding box, and at 72 dpi one pixel is one point.
    const std::string szCmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=png16m -r72 "
                              "-sOutputFile='" +
                              szPng + "' '" + szFile + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(szCmd.c_str()), 0);
    const CDADC png(szPng.c_str());
    ASSERT_TRUE(png.IsValid());
    int nRed = 0;
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) {
            const std::uint8_t* p = png.Row(y) + 3 * x;
            // A pixel counts as red when red is above 200 and the other two channels are below 60,
            // thresholds rather than exact values.
            nRed += p[2] > 200 && p[1] < 60 && p[0] < 60;
        }
    // The border is 5 % of the diagonal (18 pixels) on each side.
    const double dInside = (300.0 * 200.0) / ((300.0 + 36.0) * (200.0 + 36.0));
    // The red share of the box is the picture over the picture plus two borders: 60000 / (336 x
    // 236) = 0.757, allowed to be off by 0.03.
    EXPECT_NEAR(double(nRed) / (png.Width() * png.Height()), dInside, 0.03);
}
} // namespace
