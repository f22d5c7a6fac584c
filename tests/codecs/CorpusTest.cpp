// Decodes every picture of the shared test corpus (real files from other
// projects' test suites, good and hostile). Files that must decode are
// compared with the reference picture beside them; files whose handling is
// our choice have that choice pinned here; every file must finish quickly
// with a clean result. Skipped when the corpus is not beside the checkout.
#include "CodecTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace codectest;

namespace {

// Root of the corpus; every relative name in the tables below is taken against it, and the first
// test skips itself when it is not a directory.
const fs::path kCorpus = ZARFEX_CORPUS_DIR;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector rather
// than an error, so the decoder sees zero bytes.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first iterator keep this a constructor call with two
    // iterator arguments rather than a function declaration.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// rfind starting at position 0 can only find a match that begins at 0, so this is a prefix test.
// An empty prefix always matches.
bool StartsWith(const std::string& s, const char* pszPrefix) {
    return s.rfind(pszPrefix, 0) == 0;
}

// Chooses the decoder from the extension alone, lowercased first so ".BMP" and ".bmp" agree; 0
// means the file is not a picture, and the corpus walk drops it.
int TypeFor(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".bmp") return vic::IMG_BMP;
    if (ext == ".tga") return vic::IMG_TGA;
    if (ext == ".pcx" || ext == ".bin") return vic::IMG_PCX; // Pillow's overrun files are PCX
    if (ext == ".png") return vic::IMG_PNG;
    if (ext == ".jpg" || ext == ".jpeg") return vic::IMG_JPG;
    return 0;
}

// Files whose handling is ours to choose: true = decodes, false = refused.
const std::map<std::string, bool> kQuestionable = {
    // 2-bit, OS/2 and odd palettes decode; the palette is read as far as it goes.
    {"bmpsuite/images/bmpsuite-2.8/q/pal1p1.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal2.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal2color.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8offs.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2-hs.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2-sz.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2sp.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2v2-16.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2v2-40sz.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2v2-sz.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8os2v2.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8oversizepal.bmp", true},
    // RLE cut short: decoded as far as it goes, with a warning.
    {"bmpsuite/images/bmpsuite-2.8/q/pal4rlecut.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8rlecut.bmp", true},
    // RLE with skipped ("transparent") pixels: the skipped pixels are black.
    {"bmpsuite/images/bmpsuite-2.8/q/pal4rletrns.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal8rletrns.bmp", true},
    // Unusual bit fields decode, alpha over white when any pixel uses it.
    {"bmpsuite/images/bmpsuite-2.8/q/rgb16-231.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb16-3103.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb16faketrns.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb32-111110.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb32-7187.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb32-xbgr.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb32fakealpha.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb32h52.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba16-1924.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba16-4444.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba16-5551.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32-1.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32-1010102.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32-2.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32-61754.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32-81284.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32abf.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba32h56.bmp", true},
    // Colour profiles and unused palettes are ignored.
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24largepal.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24lprof.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24prof.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24prof2.bmp", true},
    // OS/2 run-length encoded 24 bits decodes; Huffman, embedded JPEG/PNG and
    // 64 bits are refused.
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24rle24.bmp", true},
    {"bmpsuite/images/bmpsuite-2.8/q/pal1huffmsb.bmp", false},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24jpeg.bmp", false},
    {"bmpsuite/images/bmpsuite-2.8/q/rgb24png.bmp", false},
    {"bmpsuite/images/bmpsuite-2.8/q/rgba64.bmp", false},
    {"bmpsuite/images/bmpsuite-2.8/x/ba-bm.bmp", false},
    // Lenient readers accept these; we refuse a bad plane count, runs past the
    // row and RLE in top-down bitmaps, and accept the rest.
    {"image-rs/tests/images/bmp/images/lenient/V5_A8_R8_G8_B8_Rgb_BadMask.bmp", true},
    {"image-rs/tests/images/bmp/images/lenient/badpalettesize.bmp", true},
    {"image-rs/tests/images/bmp/images/lenient/badplanes.bmp", false},
    {"image-rs/tests/images/bmp/images/lenient/badrle.bmp", false},
    {"image-rs/tests/images/bmp/images/lenient/pal8oversizepal.bmp", true},
    {"image-rs/tests/images/bmp/images/lenient/rgb16-880.bmp", true},
    {"image-rs/tests/images/bmp/images/lenient/rle_overflow.bmp", false},
    {"image-rs/tests/images/bmp/images/lenient/rletopdown.bmp", false},
    // Apple's CgBI files are not PNG.
    {"pngsuite/tests/pngsuite/iphone/iphone_basi0g01.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_basi0g02.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_basi3p02.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_bgwn6a08.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_bgyn6a16.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_tbyn3p08.png", false},
    {"pngsuite/tests/pngsuite/iphone/iphone_z06n2c08.png", false},
    // 12-bit JPEG is refused; CMYK is converted.
    {"libjpeg-turbo/testimages/monkey12.jpg", false},
    {"pillow/Tests/images/pil_sample_cmyk.jpg", true},
};

// Must-decode files whose reference we knowingly differ from, with the reason.
const std::map<std::string, const char*> kDeviations = {
    {"image-rs/tests/images/bmp/images/V3_A1_R5_G5_B5.bmp",
     "alpha is zero in every pixel: we read it as opaque, the reference as fully transparent"},
    {"image-rs/tests/images/bmp/images/V3_A1_R5_G5_B5_Top_Down.bmp", "as V3_A1_R5_G5_B5"},
    {"image-rs/tests/images/bmp/images/V3_A4_R4_G4_B4.bmp", "as V3_A1_R5_G5_B5"},
    {"image-rs/tests/images/bmp/images/V3_A4_R4_G4_B4_Top_Down.bmp", "as V3_A1_R5_G5_B5"},
    {"image-rs/tests/images/tga/testsuite/utc32.tga",
     "the footer says the alpha bits are undefined (attribute type 2) and they are all zero; "
     "the reference treats them as transparency"},
};

// The prefixes and the two single files here must cover exactly the keys of kQuestionable. Any
// file they match without an entry there fails the test instead of being judged.
bool IsQuestionable(const std::string& rel) {
    return StartsWith(rel, "bmpsuite/images/bmpsuite-2.8/q/") ||
           StartsWith(rel, "bmpsuite/images/bmpsuite-2.8/x/") ||
           StartsWith(rel, "image-rs/tests/images/bmp/images/lenient/") ||
           StartsWith(rel, "pngsuite/tests/pngsuite/iphone/") ||
           rel == "libjpeg-turbo/testimages/monkey12.jpg" ||
           rel == "pillow/Tests/images/pil_sample_cmyk.jpg";
}

// Exact names are tried first, then the directory prefixes. The image-rs BMP prefix also covers
// its lenient subfolder, so the test must ask IsQuestionable before this.
bool IsMustDecode(const std::string& rel) {
    static const char* const kPrefixes[] = {
        "bmpsuite/images/bmpsuite-2.8/g/",
        "image-rs/tests/images/bmp/images/",
        "image-rs/tests/images/tga/testsuite/",
        "pillow/Tests/images/tga/common/",
        "image-rs-pcx/tests/images/",
        "pngsuite/tests/pngsuite/primary/",
        "pngsuite/tests/pngsuite/16bit/",
        "pngsuite/tests/pngsuite/unused/",
        "libpng/contrib/testpngs/",
        "libpng/contrib/pngsuite/",
    };
    // Single must-decode files whose neighbours in the same folder are not all expected to decode.
    static const std::set<std::string> kFiles = {
        "pillow/Tests/images/odd_stride.pcx",      "pillow/Tests/images/p_4_planes.pcx",
        "pillow/Tests/images/pil184.pcx",          "libjpeg-turbo/testimages/testorig.jpg",
        "libjpeg-turbo/testimages/testimgint.jpg", "libjpeg-turbo/testimages/testimgari.jpg"};
    if (kFiles.count(rel)) return true;
    for (const char* p : kPrefixes)
        if (StartsWith(rel, p)) return true;
    return false;
}

// The reference picture of a must-decode file, if there is one.
fs::path ReferenceFor(const std::string& rel) {
    // p is absolute inside the corpus; stem drops the extension while name keeps it, and each
    // source layout below uses one or the other.
    const fs::path p = kCorpus / rel;
    const std::string stem = p.stem().string(), name = p.filename().string();
    // Collects every entry in dir whose name begins with the full file name, extension included,
    // and sorts them so the pick does not depend on directory order. It returns an empty path when
    // dir is missing or nothing matches.
    auto FirstMatch = [](const fs::path& dir, const std::string& prefix) {
        std::vector<fs::path> v;
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (StartsWith(e.path().filename().string(), prefix.c_str())) v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v.empty() ? fs::path() : v.front();
    };
    // bmpsuite "good" files are checked against the PNG renderings in its html folder.
    if (StartsWith(rel, "bmpsuite/images/bmpsuite-2.8/g/")) {
        const fs::path html = kCorpus / "bmpsuite/images/bmpsuite-2.8/html";
        // A rendering with the same stem wins; otherwise kSame sends a variant to the picture it
        // shares, e.g. "pal8rle" to html/pal8.png. A stem in neither place gets an empty path, and
        // its comparison is skipped.
        if (fs::exists(html / (stem + ".png"))) return html / (stem + ".png");
        static const std::map<std::string, std::string> kSame = {
            {"pal8rle", "pal8"},     {"pal8-0", "pal8"},     {"pal8topdown", "pal8"},
            {"pal8os2", "pal8"},     {"pal8v4", "pal8"},     {"pal8v5", "pal8"},
            {"pal4rle", "pal4"},     {"pal1wb", "pal1"},     {"rgb16-565pal", "rgb16-565"},
            {"rgb16bfdef", "rgb16"}, {"rgb24pal", "rgb24"},  {"rgb32", "rgb24"},
            {"rgb32bf", "rgb24"},    {"rgb32bfdef", "rgb24"}};
        auto it = kSame.find(stem);
        return it == kSame.end() ? fs::path() : html / (it->second + ".png");
    }
    // The lenient subfolder is excluded here as well, though the test already handles those files
    // as questionable before asking for a reference.
    if (StartsWith(rel, "image-rs/tests/images/bmp/images/") &&
        rel.find("lenient") == std::string::npos)
        return FirstMatch(kCorpus / "image-rs/tests/reference/bmp/images", name);
    // The full name gets ".png" appended, e.g. "utc32.tga" looks for "utc32.tga.png". It is only
    // returned when it exists.
    if (StartsWith(rel, "image-rs/tests/images/tga/testsuite/")) {
        fs::path r = kCorpus / "image-rs/tests/reference/tga/testsuite" / (name + ".png");
        return fs::exists(r) ? r : fs::path();
    }
    if (StartsWith(rel, "pillow/Tests/images/tga/common/")) {
        // 200x32_rgba_bl_rle.tga -> 200x32_rgba.png
        std::string s = stem;
        // Each pass cuts the stem at its last underscore. With no underscore left, rfind gives
        // npos and substr keeps the whole string, so a short stem comes through unchanged.
        for (int k = 0; k < 2; ++k)
            s = s.substr(0, s.rfind('_'));
        // These references sit next to the source file, not in a separate tree.
        return p.parent_path() / (s + ".png");
    }
    if (StartsWith(rel, "image-rs-pcx/tests/images/"))
        return FirstMatch(kCorpus / "image-rs-pcx/tests/reference/pcx/images", name);
    if (StartsWith(rel, "pngsuite/tests/pngsuite/primary/"))
        return kCorpus / "pngsuite/tests/pngsuite/primary_check" / name;
    return {};
}

// Pixel tolerance against the reference, with the reason.
int ToleranceFor(const std::string& rel) {
    // The reference renderings cut 16-bit samples to their high byte; we round.
    if (rel.find("16.png") != std::string::npos || rel.find("/16bit/") != std::string::npos)
        return 1;
    // Every other reference must match exactly.
    return 0;
}

struct CResult {
    std::string szRel;
    int iRc = 0;
    std::string szDetail;
    double dSeconds = 0;
    CRgb rgb;
};

} // namespace

// Each corpus file is decoded once. Timing and the refusal-must-explain rule apply to all of them;
// pinned choices apply to questionable files; reference comparison applies only to must-decode
// files that have a reference.
TEST(Corpus, EveryFileDecodesOrFailsCleanly) {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    std::vector<fs::path> vFiles;
    // Recursive walk, keeping only regular files with a known extension; the sort makes the order,
    // and so the failure output, repeatable.
    for (const auto& e : fs::recursive_directory_iterator(kCorpus))
        if (e.is_regular_file() && TypeFor(e.path())) vFiles.push_back(e.path());
    std::sort(vFiles.begin(), vFiles.end());
    // A corpus directory that exists but is nearly empty would otherwise let the test pass having
    // checked almost nothing.
    ASSERT_GT(vFiles.size(), 100u);

    int nOk = 0, nWarn = 0, nRefused = 0, nCompared = 0;
    // Records each pinned file actually met, so the count at the end exposes a table entry whose
    // file is gone.
    std::set<std::string> vPinnedSeen;
    for (const fs::path& f : vFiles) {
        const std::string rel = fs::relative(f, kCorpus).generic_string();
        SCOPED_TRACE(rel);
        const Bytes data = ReadAll(f);
        // Only the decode is timed, not reading the file.
        const auto t0 = std::chrono::steady_clock::now();
        int rc = 0;
        CRgb rgb = Decode(TypeFor(f), data, &rc);
        const double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Taken right after this file's decode and before the reference decode further down, so
        // the detail belongs to this file.
        const std::string szDetail = vic::LastDetail();
        // A hang guard, not a speed goal: every file must finish well inside 2 s.
        EXPECT_LT(dSeconds, 2.0);
        // A refusal counts as clean only if the library says why.
        if (rc != vic::VIC_OK) {
            ++nRefused;
            EXPECT_FALSE(szDetail.empty()) << "a refusal must say why";
        } else {
            // Success with a detail message is counted as a warning, success without one as plain
            // success.
            ++(szDetail.empty() ? nOk : nWarn);
        }

        // Questionable files are settled here and never reach the must-decode rules or a reference
        // comparison.
        if (IsQuestionable(rel)) {
            auto it = kQuestionable.find(rel);
            if (it == kQuestionable.end()) {
                ADD_FAILURE() << "questionable file without a pinned decision (rc " << rc << ")";
                // Without a pinned decision there is nothing to compare the result against.
                continue;
            }
            vPinnedSeen.insert(rel);
            // Only success versus refusal is pinned; the exact error code and the pixels are free
            // to change.
            EXPECT_EQ(rc == vic::VIC_OK, it->second) << "rc " << rc << ": " << szDetail;
            continue;
        }
        // Files outside the must-decode sets, and must-decode folders' bad-palette, crasher and
        // invalid-run-length files, are held only to the timing and refusal checks above.
        if (!IsMustDecode(rel) || rel.find("/badpal/") != std::string::npos ||
            rel.find("/crashers/") != std::string::npos ||
            rel.find("imagemagick_invalid_run_length") != std::string::npos)
            continue;
        EXPECT_EQ(rc, vic::VIC_OK) << szDetail;
        // A failed decode has no picture to compare, and the failure is already reported.
        if (rc != vic::VIC_OK) continue;
        const fs::path ref = ReferenceFor(rel);
        // Files without an existing reference, and the listed deviations, stop at the success
        // check.
        if (ref.empty() || !fs::exists(ref) || kDeviations.count(rel)) continue;
        int rcRef = 0;
        // The reference goes through the library's own PNG reader. A reference that will not
        // decode stops the whole test, since every later comparison would be meaningless.
        CRgb expected = Decode(vic::IMG_PNG, ReadAll(ref), &rcRef);
        ASSERT_EQ(rcRef, vic::VIC_OK) << ref;
        ++nCompared;
        // MaxDiff returns -1 for a size mismatch, which would pass the tolerance check below; the
        // separate check at or above zero is what catches it.
        const int iDiff = MaxDiff(rgb, expected);
        EXPECT_GE(iDiff, 0) << "size " << rgb.iWidth << "x" << rgb.iHeight << " vs reference "
                            << expected.iWidth << "x" << expected.iHeight;
        EXPECT_LE(iDiff, ToleranceFor(rel)) << "against " << ref.filename();
    }
    // Equal only if every key of kQuestionable was met in the walk, since entries are inserted
    // only for keys found in the table.
    EXPECT_EQ(vPinnedSeen.size(), kQuestionable.size()) << "a pinned file is missing";
    // Summary counts for the run log. Decoded, warned and refused add up to the file count, while
    // compared is the subset checked against a reference.
    std::printf("corpus: %zu files, %d decoded, %d decoded with a warning, %d refused, %d compared "
                "with their reference\n",
                vFiles.size(), nOk, nWarn, nRefused, nCompared);
}

// The corpus holds no WebP, TIFF or HEIF files and Debian ships no conformance
// files for them, so ImageMagick writes them here, in the variants the readers
// meet in the wild, from PNG pictures it makes first (no gamma chunk, so it
// keeps the pixels as they are). Each must decode to what our PNG reader makes
// of its source, exactly where the format is lossless.
TEST(Corpus, NewFormatsWrittenByImageMagickMatchTheirSource) {
    // Skips unless the convert program exists and is executable.
    if (::access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP() << "no ImageMagick";
    // mkdtemp rewrites the trailing Xs in place, so the template must be a writable array, not a
    // string literal.
    char szDir[] = "/tmp/zarfex-corpus-XXXXXX";
    ASSERT_NE(::mkdtemp(szDir), nullptr);
    const fs::path dir = szDir;
    // Runs convert inside the temporary folder so every bare file name in the arguments lands
    // there. Its error output is discarded, and success means exit status 0.
    auto Magick = [&](const std::string& szArgs) {
        const std::string sz =
            "cd '" + dir.string() + "' && /usr/bin/convert " + szArgs + " 2>/dev/null";
        return std::system(sz.c_str()) == 0;
    };
    // The PNG sources are written first because each case below reads one of them by name.
    const struct {
        const char* pszName;
        const char* pszMake;
    } sources[] = {
        {"rgb.png", "-size 48x40 -seed 3 plasma: PNG24:rgb.png"},
        {"rgba.png", "-size 48x40 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0)' PNG32:rgba.png"},
        {"grey.png", "-size 48x40 gradient: -type Grayscale -depth 8 grey.png"},
        {"palette.png", "-size 48x40 -seed 3 plasma: -colors 16 PNG8:palette.png"},
        {"rgb16.png", "-size 48x40 gradient:red-blue -depth 16 PNG48:rgb16.png"},
        {"grey16.png", "-size 48x40 gradient: -type Grayscale -depth 16 grey16.png"},
        {"rgba16.png", "-size 48x40 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0)' -depth 16 "
                       "PNG64:rgba16.png"},
    };
    // Without every source no case can run, so one failure ends the test.
    for (const auto& src : sources)
        ASSERT_TRUE(Magick(src.pszMake)) << src.pszMake;
    // iMaxDiff bounds the worst channel difference and dMeanDiff the average per channel; 0 and 0
    // demand an exact match, used for the lossless encodings.
    struct {
        const char* pszSource;
        const char* pszArgs; // ImageMagick's options
        const char* pszOut;
        int iType;
        int iMaxDiff;
        double dMeanDiff;
    } cases[] = {
        {"rgb.png", "-compress lzw", "rgb-lzw.tif", vic::IMG_TIFF, 0, 0},
        {"rgb.png", "-compress none", "rgb-raw.tiff", vic::IMG_TIFF, 0, 0},
        {"rgb.png", "-compress zip -define tiff:tile-geometry=16x16", "tiled.tif", vic::IMG_TIFF, 0,
         0},
        {"rgb.png", "-compress jpeg -quality 95", "jpeg.tif", vic::IMG_TIFF, 40, 2.0},
        {"rgba.png", "-compress lzw", "rgba.tif", vic::IMG_TIFF, 0, 0},
        {"grey.png", "-compress rle", "grey.tif", vic::IMG_TIFF, 0, 0},
        {"palette.png", "-type Palette", "palette.tif", vic::IMG_TIFF, 0, 0},
        {"rgb16.png", "-compress zip", "rgb16.tif", vic::IMG_TIFF, 0, 0},
        {"grey16.png", "", "grey16.tif", vic::IMG_TIFF, 0, 0},
        {"rgba16.png", "", "rgba16.tif", vic::IMG_TIFF, 0, 0},
        {"rgb.png", "-define webp:lossless=true", "lossless.webp", vic::IMG_WEBP, 0, 0},
        {"rgba.png", "-define webp:lossless=true", "alpha.webp", vic::IMG_WEBP, 0, 0},
        // Plasma is noise: lossy formats stay within a few levels on average.
        {"rgb.png", "-quality 90", "lossy.webp", vic::IMG_WEBP, 80, 10.0},
        {"rgb.png", "-quality 90", "photo.heic", vic::IMG_HEIF, 80, 10.0},
        {"rgb.png", "-quality 90", "photo.avif", vic::IMG_AVIF, 80, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOut);
        // A failed conversion fails only its own case; the loop moves on to the rest.
        if (!Magick(std::string(c.pszSource) + " " + c.pszArgs + " " + c.pszOut)) {
            ADD_FAILURE() << "ImageMagick could not write it";
            continue;
        }
        int rc = -1, rcSource = -1;
        // The written file is decoded with the type given in the case, not guessed from its
        // extension.
        const CRgb rgb = Decode(c.iType, ReadAll(dir / c.pszOut), &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        // The expected picture is what the PNG reader makes of the source, so the two readers are
        // checked against each other rather than against convert's own decoding.
        const CRgb expected = Decode(vic::IMG_PNG, ReadAll(dir / c.pszSource), &rcSource);
        ASSERT_EQ(rcSource, vic::VIC_OK);
        // MaxDiff gives -1 for differing sizes, which the upper bound alone would accept.
        EXPECT_GE(MaxDiff(rgb, expected), 0) << "size " << rgb.iWidth << "x" << rgb.iHeight;
        EXPECT_LE(MaxDiff(rgb, expected), c.iMaxDiff);
        // MeanDiff returns 1e9 for an empty picture or differing sizes, so either case fails here.
        EXPECT_LE(MeanDiff(rgb, expected), c.dMeanDiff);
    }
    // The error_code overload keeps a failed cleanup from throwing out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
