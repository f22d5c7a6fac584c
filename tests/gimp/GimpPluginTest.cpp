// The GIMP plug-in end to end: a real gimp-console, without a display, loads the
// module from a plug-in folder laid out as the installer lays it out, and a
// Script-Fu batch calls plug-in-zarfex the way a user's script would. Every
// picture it gives back must be what zarfex-cli renders from the same preset,
// seed and level, within the selection only, with GIMP's image mode and alpha
// kept.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int W = 96, H = 64;
constexpr int SEED = 11, AA = 2;
// The rectangle the selection case selects: x, y, width, height.
constexpr int SEL_X = 20, SEL_Y = 10, SEL_W = 40, SEL_H = 30;

struct CPicture {
    int iWidth = 0, iHeight = 0;
    int iColourType = -1; // as the PNG file stores it (0 grey, 2 RGB, 3 palette, ...)
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[4 * (std::size_t(y) * iWidth + x)]; }
};

bool ReadPng(const std::string& szPath, CPicture& pic) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, szPath.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pic.iWidth = int(image.width);
    pic.iHeight = int(image.height);
    pic.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) return false;
    std::ifstream file(szPath, std::ios::binary);
    char header[26] = {};
    file.read(header, sizeof header);
    pic.iColourType = static_cast<unsigned char>(header[25]);
    return true;
}

bool WritePng(const std::string& szPath, int iFormat, const std::vector<unsigned char>& px) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = png_uint_32(iFormat);
    return png_image_write_to_file(&image, szPath.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// Colour with some structure, so an effect has edges and tones to work on.
unsigned char Tone(int x, int y, int c) {
    const int v = c == 0   ? x * 255 / (W - 1)
                  : c == 1 ? y * 255 / (H - 1)
                           : ((x / 12 + y / 8) % 2) * 200;
    return static_cast<unsigned char>(v);
}

std::string FindOnPath(const std::string& szName) {
    const char* pszPath = std::getenv("PATH");
    std::stringstream path(pszPath ? pszPath : "");
    std::string szDir;
    while (std::getline(path, szDir, ':')) {
        const std::string szFile = szDir + "/" + szName;
        if (!szDir.empty() && ::access(szFile.c_str(), X_OK) == 0) return szFile;
    }
    return std::string();
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The batch's text with its @NAME@ fields filled in.
std::string Substitute(const std::string& szDir, std::string szText) {
    const std::pair<std::string, std::string> fields[] = {
        {"@D@", szDir},
        {"@CLI@", ZARFEX_CLI},
        {"@SEED@", std::to_string(SEED)},
        {"@AA@", std::to_string(AA)},
        {"@H@", std::to_string(H)},
        {"@SX@", std::to_string(SEL_X)},
        {"@SY@", std::to_string(SEL_Y)},
        {"@SW@", std::to_string(SEL_W)},
        {"@SH@", std::to_string(SEL_H)},
    };
    for (const auto& [szField, szValue] : fields)
        for (std::size_t i = szText.find(szField); i != std::string::npos;
             i = szText.find(szField, i + szValue.size()))
            szText.replace(i, szField.size(), szValue);
    return szText;
}

// One GIMP session for the whole suite: its start is the slow part.
class GimpPlugin : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_szSkip.clear();
        if (std::string(ZARFEX_GIMP_MODULE).empty())
            return void(s_szSkip = "the plug-in was not built (no libgimp2.0-dev)");
        s_szGimp = FindOnPath("gimp-console-2.10");
        if (s_szGimp.empty()) return void(s_szSkip = "gimp-console-2.10 is not installed");
        s_pDir = std::make_unique<CTempDir>();
        s_szLog.clear();
        s_bRan = Run();
    }
    static void TearDownTestSuite() { s_pDir.reset(); }

    void SetUp() override {
        if (!s_szSkip.empty()) GTEST_SKIP() << s_szSkip;
        ASSERT_TRUE(s_bRan) << s_szLog;
    }

    static std::string File(const std::string& szName) { return s_pDir->File(szName); }

    // Runs zarfex-cli render on IN as the plug-in would and reads the result:
    // with the test preset at SEED, or with PRESET at its own seed.
    static CPicture Render(const std::string& szIn, const std::string& szPreset = "test.zrf") {
        const std::string szOut =
            File("ref-" + szPreset + "-" + fs::path(szIn).filename().string());
        std::string szCommand = std::string(ZARFEX_CLI) + " render " + Quoted(szIn) + " " +
                                Quoted(szOut) + " --preset " + Quoted(File(szPreset)) + " --aa " +
                                std::to_string(AA) + " --force";
        if (szPreset == "test.zrf") szCommand += " --seed " + std::to_string(SEED);
        CPicture pic;
        EXPECT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
        EXPECT_TRUE(ReadPng(szOut, pic)) << szOut;
        return pic;
    }

    static CPicture Read(const std::string& szName) {
        CPicture pic;
        EXPECT_TRUE(ReadPng(File(szName), pic)) << szName << "\n" << s_szLog;
        return pic;
    }

private:
    static bool Run() {
        // The plug-in folder as the installer makes it: the module in a folder of
        // its own name, with the programs' folder in zarfex-gimp.path beside it
        // (written below).
        const std::string szGimpDir = File("gimp");
        const std::string szPlugIn = szGimpDir + "/plug-ins/zarfex-gimp";
        fs::create_directories(szPlugIn);
        fs::copy_file(ZARFEX_GIMP_MODULE, szPlugIn + "/zarfex-gimp");
        // A fresh GIMP queries every plug-in it can find; only the ones the batch
        // needs keep its start short.
        const std::string szSystem = GIMP_PLUGIN_DIR, szScripts = GIMP_SCRIPTS_DIR;
        if (fs::is_directory(szSystem + "/script-fu") && fs::is_directory(szSystem + "/file-png") &&
            fs::exists(szScripts + "/script-fu.init")) {
            fs::create_directories(szGimpDir + "/scripts");
            fs::create_directories(szGimpDir + "/gradients");
            for (const auto& entry : fs::directory_iterator(szScripts))
                if (entry.path().extension() == ".init")
                    fs::copy_file(entry.path(),
                                  szGimpDir + "/scripts/" + entry.path().filename().string());
            std::ofstream(szGimpDir + "/gimprc")
                << "(plug-in-path \"" << szGimpDir << "/plug-ins:" << szSystem
                << "/script-fu:" << szSystem << "/file-png\")\n(script-fu-path \"" << szGimpDir
                << "/scripts\")\n";
        }

        std::vector<unsigned char> rgb, rgba, grey;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                for (int c = 0; c < 3; ++c) {
                    rgb.push_back(Tone(x, y, c));
                    rgba.push_back(Tone(x, y, c));
                }
                rgba.push_back(static_cast<unsigned char>(40 + (x + y) % 216));
                grey.push_back(static_cast<unsigned char>((Tone(x, y, 0) + Tone(x, y, 2)) / 2));
            }
        if (!WritePng(File("rgb.png"), PNG_FORMAT_RGB, rgb) ||
            !WritePng(File("rgba.png"), PNG_FORMAT_RGBA, rgba) ||
            !WritePng(File("grey.png"), PNG_FORMAT_GRAY, grey))
            return s_szLog = "cannot write the test pictures", false;

        for (const char* pszArgs :
             {"--effect Mosaic -o test.zrf", "--effect Mosaic -s 5 -o window.zrf"}) {
            const std::string szPreset =
                "cd " + Quoted(s_pDir->Path()) + " && " + ZARFEX_CLI + " preset " + pszArgs;
            if (std::system(szPreset.c_str()) != 0) return s_szLog = szPreset + " failed", false;
        }
        // The program's window stands in as a script that acts by the image's
        // width: 96 renders window.zrf and keeps it as the default preset, 95 is
        // a cancel, 94 answers with a picture of another size and 93 leaves
        // OLD.TGA alone, as a second instance does.
        const std::string szBin = File("bin");
        fs::create_directories(szBin);
        fs::create_symlink(ZARFEX_CLI, szBin + "/zarfex-cli");
        std::ofstream(szBin + "/zarfex") << Substitute(s_pDir->Path(), R"(#!/bin/sh
[ "$1" = /ADOBEPI ] || exit 3
temp=@D@/home/.local/share/zarfex/Temp
case $(od -An -tu2 -j12 -N2 $temp/OLD.TGA | tr -d ' ') in
96) @CLI@ render $temp/OLD.TGA $temp/NEW.TGA --preset @D@/window.zrf --aa @AA@ --force || exit 1
    cp @D@/window.zrf @D@/home/.local/share/zarfex/Presets/Default.zrf
    rm $temp/OLD.TGA ;;
95) rm $temp/OLD.TGA ;;
94) @CLI@ convert @D@/rgb.png $temp/NEW.TGA --force; rm $temp/OLD.TGA ;;
esac
)");
        fs::permissions(szBin + "/zarfex", fs::perms::owner_all);
        fs::create_directories(File("home/.local/share/zarfex/Presets"));
        std::ofstream(szPlugIn + "/zarfex-gimp.path") << szBin << "\n";

        std::ofstream(File("batch.scm")) << Substitute(s_pDir->Path(), R"(
(define (zx-open name) (car (gimp-file-load RUN-NONINTERACTIVE name name)))
(define (zx-layer image) (car (gimp-image-get-active-drawable image)))
(define (zx-save image name)
  (gimp-file-save RUN-NONINTERACTIVE image (zx-layer image) name name)
  (gimp-image-delete image))
(define (zx-render image preset)
  (plug-in-zarfex RUN-NONINTERACTIVE image (zx-layer image) preset @SEED@ @AA@))
(define (zx-repeat image) (plug-in-zarfex RUN-WITH-LAST-VALS image (zx-layer image) "" 0 1))
(define (zx-window image width)
  (gimp-image-crop image width @H@ 0 0)
  (catch #f (plug-in-zarfex RUN-INTERACTIVE image (zx-layer image) "" 0 1)))

(let ((image (zx-open "@D@/rgb.png")))
  (zx-render image "@D@/test.zrf") (zx-save image "@D@/whole.png"))
(let ((image (zx-open "@D@/rgb.png")))
  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE @SX@ @SY@ @SW@ @SH@)
  (zx-render image "@D@/test.zrf") (zx-save image "@D@/selection.png"))
(let ((image (zx-open "@D@/rgba.png")))
  (zx-render image "@D@/test.zrf") (zx-save image "@D@/alpha.png"))
(let ((image (zx-open "@D@/grey.png")))
  (zx-render image "@D@/test.zrf") (zx-save image "@D@/grey-out.png"))
(let ((image (zx-open "@D@/rgb.png")))
  (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 24 FALSE FALSE "")
  (gimp-file-save RUN-NONINTERACTIVE image (zx-layer image) "@D@/indexed-in.png" "indexed-in.png")
  (zx-render image "@D@/test.zrf") (zx-save image "@D@/indexed-out.png"))
; A preset that is not there fails the call and leaves the image as it was.
(let ((image (zx-open "@D@/rgb.png")))
  (catch #f (zx-render image "@D@/missing.zrf")) (zx-save image "@D@/failed.png"))
; Repeat: the last call that worked, whatever arguments come now.
(let ((image (zx-open "@D@/rgb.png"))) (zx-repeat image) (zx-save image "@D@/repeat.png"))

(let ((image (zx-open "@D@/rgb.png"))) (zx-window image 96) (zx-save image "@D@/window.png"))
(let ((image (zx-open "@D@/rgb.png"))) (zx-window image 95) (zx-save image "@D@/cancel.png"))
(let ((image (zx-open "@D@/rgb.png"))) (zx-window image 94) (zx-save image "@D@/wrong-size.png"))
(let ((image (zx-open "@D@/rgb.png"))) (zx-window image 93) (zx-save image "@D@/untaken.png"))
; After the window, Repeat renders the preset the program saved as its default.
(let ((image (zx-open "@D@/rgb.png"))) (zx-repeat image) (zx-save image "@D@/repeat-window.png"))
)");
        // The failure again, uncaught, so GIMP prints the plug-in's reason.
        std::ofstream(File("fail.scm")) << Substitute(s_pDir->Path(), R"(
(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "@D@/rgb.png" "rgb.png")))
       (layer (car (gimp-image-get-active-drawable image))))
  (plug-in-zarfex RUN-NONINTERACTIVE image layer "@D@/missing.zrf" @SEED@ @AA@))
)");

        const std::string szCommand =
            "cd " + Quoted(s_pDir->Path()) + " && timeout 180 env -u DISPLAY -u ZARFEX_BIN_DIR" +
            " GIMP2_DIRECTORY=" + Quoted(szGimpDir) + " ZARFEX_HOME=" + Quoted(File("home")) +
            " TMPDIR=" + Quoted(s_pDir->Path()) + " " + s_szGimp +
            " -i -d -f -b '(load \"batch.scm\")' -b '(load \"fail.scm\")' -b '(gimp-quit 0)'" +
            " > gimp.log 2>&1";
        const int iStatus = std::system(szCommand.c_str());
        s_szLog = "GIMP's output:\n" + ReadWholeFile(File("gimp.log"));
        return iStatus == 0;
    }

protected:
    static inline std::unique_ptr<CTempDir> s_pDir;
    static inline std::string s_szSkip, s_szGimp, s_szLog;
    static inline bool s_bRan = false;
};

TEST_F(GimpPlugin, WholeImageIsTheRender) {
    const CPicture out = Read("whole.png"), ref = Render(File("rgb.png"));
    ASSERT_EQ(out.iWidth, W);
    ASSERT_EQ(out.iHeight, H);
    ASSERT_EQ(out.rgba, ref.rgba);
    EXPECT_NE(out.rgba, Read("rgb.png").rgba) << "the effect changed nothing";
}

TEST_F(GimpPlugin, SelectionLimitsTheChange) {
    const CPicture out = Read("selection.png"), in = Read("rgb.png"), ref = Render(File("rgb.png"));
    int iChanged = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool bInside = x >= SEL_X && x < SEL_X + SEL_W && y >= SEL_Y && y < SEL_Y + SEL_H;
            const CPicture& expected = bInside ? ref : in;
            ASSERT_EQ(std::memcmp(out.At(x, y), expected.At(x, y), 4), 0)
                << x << "," << y << (bInside ? " inside" : " outside");
            iChanged += std::memcmp(out.At(x, y), in.At(x, y), 4) != 0;
        }
    EXPECT_GT(iChanged, SEL_W * SEL_H / 2);
}

TEST_F(GimpPlugin, AlphaIsKept) {
    const CPicture out = Read("alpha.png"), in = Read("rgba.png"), ref = Render(File("rgb.png"));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(std::memcmp(out.At(x, y), ref.At(x, y), 3), 0) << x << "," << y;
            ASSERT_EQ(out.At(x, y)[3], in.At(x, y)[3]) << x << "," << y;
        }
}

// A grey image stays grey: the render's colours come back as their luminance.
TEST_F(GimpPlugin, GreyImageStaysGrey) {
    const CPicture out = Read("grey-out.png"), ref = Render(File("grey.png"));
    EXPECT_EQ(out.iColourType, 0) << "GIMP's image is no longer grey";
    auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    int iWorst = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = ref.At(x, y);
            const double dY = 0.2225 * linear(p[0]) + 0.7169 * linear(p[1]) + 0.0606 * linear(p[2]);
            const double dGrey =
                255.0 * (dY <= 0.0031308 ? 12.92 * dY : 1.055 * std::pow(dY, 1 / 2.4) - 0.055);
            iWorst = std::max(iWorst, std::abs(int(std::lround(dGrey)) - int(out.At(x, y)[0])));
        }
    EXPECT_LE(iWorst, 1);
}

// An indexed image stays indexed, its pixels taken from its own palette.
TEST_F(GimpPlugin, IndexedImageKeepsItsPalette) {
    const CPicture out = Read("indexed-out.png"), in = Read("indexed-in.png");
    EXPECT_EQ(out.iColourType, 3) << "GIMP's image is no longer indexed";
    std::set<std::uint32_t> palette;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = in.At(x, y);
            palette.insert(std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    int iChanged = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = out.At(x, y);
            EXPECT_TRUE(palette.count(std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]))
                << x << "," << y;
            iChanged += std::memcmp(p, in.At(x, y), 3) != 0;
        }
    EXPECT_GT(iChanged, W * H / 4);
}

// Through the program's window: its result comes back, and every way of not
// giving one leaves the image as it was, with a word only where something failed.
TEST_F(GimpPlugin, WindowRunsGiveTheResultOrLeaveTheImage) {
    EXPECT_EQ(Read("window.png").rgba, Render(File("rgb.png"), "window.zrf").rgba);
    const CPicture in = Read("rgb.png");
    struct {
        const char* pszFile;
        int iWidth;
        const char* pszSaid;
    } const cases[] = {
        {"cancel.png", 95, nullptr},
        {"wrong-size.png", 94, "returned a picture of 96 x 64 for an image of 94 x 64"},
        {"untaken.png", 93, "Zarfex did not take the image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFile);
        const CPicture out = Read(c.pszFile);
        ASSERT_EQ(out.iWidth, c.iWidth);
        for (int y = 0; y < H; ++y)
            ASSERT_EQ(std::memcmp(out.At(0, y), in.At(0, y), 4 * std::size_t(c.iWidth)), 0) << y;
        if (c.pszSaid) {
            EXPECT_NE(s_szLog.find(c.pszSaid), std::string::npos) << s_szLog;
        }
    }
}

TEST_F(GimpPlugin, RepeatAfterTheWindowRendersTheProgramsDefaultPreset) {
    EXPECT_EQ(Read("repeat-window.png").rgba, Render(File("rgb.png"), "window.zrf").rgba);
}

// A failed call is not remembered: a repeat renders the last call that worked.
TEST_F(GimpPlugin, RepeatUsesTheLastValues) {
    EXPECT_EQ(Read("repeat.png").rgba, Render(File("rgb.png")).rgba);
}

TEST_F(GimpPlugin, FailedRenderLeavesTheImageAndSaysWhy) {
    EXPECT_EQ(Read("failed.png").rgba, Read("rgb.png").rgba);
    EXPECT_NE(s_szLog.find("Zarfex could not render the preset"), std::string::npos) << s_szLog;
    EXPECT_NE(s_szLog.find("missing.zrf"), std::string::npos) << s_szLog;
    // Nothing of the exchange is left behind.
    const std::string szTemp = File("home/.local/share/zarfex/Temp");
    for (const char* pszName : {"OLD.TGA", "NEW.TGA"})
        EXPECT_FALSE(fs::exists(szTemp + "/" + pszName)) << pszName;
    for (const auto& entry : fs::directory_iterator(szTemp))
        EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
}

} // namespace
