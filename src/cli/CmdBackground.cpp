// zarfex-cli background: paints an effect background into a new picture, so
// that gradients and ripples can be looked at.
#include "CliUtil.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "imaging/DADC.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace cli {

namespace {

// Printed on stdout for -h or --help, and on stderr when OUT or --size is missing.
constexpr const char* BACKGROUND_USAGE =
    "Usage: zarfex-cli background OUT --size WxH [OPTIONS]\n"
    "\n"
    "Paints a background as effects paint theirs and writes it to OUT (.bmp, .tga,\n"
    ".jpg, .pcx or .png).\n"
    "\n"
    "  -z, --size WxH      the picture's size in pixels\n"
    "  -g, --geom N        0 flat, 1 horizontal, 2 vertical, 3 circular, 4 elliptical\n"
    "                      (default 0)\n"
    "      --col1 R,G,B    colour 1: the flat colour; the right, top or centre of a\n"
    "                      gradient (default 0,0,0)\n"
    "      --col2 R,G,B    colour 2: the left, bottom or outside (default 255,255,255)\n"
    "      --ripple F      cosine waves across the gradient, 0..50; below 0.5 the\n"
    "                      gradient is linear (default 0)\n"
    "  -r, --random        colours, geometry and ripple drawn at random as effects\n"
    "                      draw them (a gradient four times in five); the options\n"
    "                      above, when given, replace what was drawn\n"
    "  -s, --seed S        the seed of the random draw (default 0)\n"
    "  -f, --force         replace OUT when it exists\n";

// Largest picture the command makes: the pixel budget of the image files.
constexpr long long MAX_SIDE = 65535;
// The product check runs only after both sides passed MAX_SIDE, so it cannot overflow a long long.
constexpr long long MAX_PIXELS = 300LL * 1000 * 1000;

// Moves i onto the value. When the option is the last argument, it fails and names the option.
bool TakeValue(const std::vector<std::string>& vArgs, std::size_t& i, std::string& szValue) {
    if (i + 1 >= vArgs.size()) {
        Fail("option " + vArgs[i] + " needs a value");
        return false;
    }
    szValue = vArgs[++i];
    return true;
}

// Splits at the first x or X, and both sides must be whole numbers: "640x480" gives 640 and 480,
// while "x480" and "640" fail. ParseInt lets a sign through, and the caller then refuses sides
// below 1.
bool ParseSize(const std::string& s, long long& llW, long long& llH) {
    const std::size_t x = s.find_first_of("xX");
    return x != std::string::npos && ParseInt(s.substr(0, x), llW) &&
           ParseInt(s.substr(x + 1), llH);
}

// Exactly three integers 0..255 with single commas between them and nothing after them:
// "255,128,0" passes. from_chars takes neither a leading plus nor blanks, so "0, 0,0" fails.
bool ParseColour(const std::string& s, COLORREF& col) {
    int rgb[3];
    const char* p = s.data();
    const char* pEnd = s.data() + s.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == pEnd || *p != ',') return false;
            ++p;
        }
        const auto res = std::from_chars(p, pEnd, rgb[i]);
        if (res.ec != std::errc() || rgb[i] < 0 || rgb[i] > 255) return false;
        p = res.ptr;
    }
    if (p != pEnd) return false;
    col = RGB(rgb[0], rgb[1], rgb[2]);
    return true;
}

// A real in the C locale, whatever the process locale.
bool ParseReal(const std::string& s, double& d) {
    // from_chars also reads "nan" and "inf". The caller's !(d >= 0 && d <= 50) form refuses both,
    // because every comparison with NaN is false.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

} // namespace

// Parses all options first, then checks the size and OUT, draws or sets the background, and paints
// it into a black picture that is written to OUT. Usage errors return EXIT_USAGE; other failures
// return EXIT_FAILURE.
int RunBackground(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(BACKGROUND_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vFiles;
    std::string szValue;
    long long llW = 0, llH = 0, llGeom = 0, llSeed = 0;
    COLORREF col1 = 0, col2 = 0;
    double dRipple = 0.0;
    bool bSize = false, bGeom = false, bCol1 = false, bCol2 = false, bRipple = false;
    bool bRandom = false, bForce = false;
    // An option given twice keeps its last value. Any argument not starting with '-' counts as
    // OUT.
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-z" || s == "--size") {
            if (!TakeValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseSize(szValue, llW, llH) || llW < 1 || llH < 1)
                return Fail("--size takes WIDTHxHEIGHT in pixels, for example 640x480"), EXIT_USAGE;
            bSize = true;
        } else if (s == "-g" || s == "--geom") {
            if (!TakeValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseInt(szValue, llGeom) || llGeom < 0 || llGeom > 4)
                return Fail("--geom takes 0, 1, 2, 3 or 4"), EXIT_USAGE;
            bGeom = true;
        } else if (s == "--col1" || s == "--col2") {
            if (!TakeValue(vArgs, i, szValue)) return EXIT_USAGE;
            // The conditional picks which colour the parse fills, and the next line sets the
            // matching flag.
            if (!ParseColour(szValue, s == "--col1" ? col1 : col2))
                return Fail(s + " takes R,G,B with each of 0..255"), EXIT_USAGE;
            (s == "--col1" ? bCol1 : bCol2) = true;
        } else if (s == "--ripple") {
            if (!TakeValue(vArgs, i, szValue)) return EXIT_USAGE;
            if (!ParseReal(szValue, dRipple) || !(dRipple >= 0.0 && dRipple <= 50.0))
                return Fail("--ripple takes a number 0..50"), EXIT_USAGE;
            bRipple = true;
        } else if (s == "-r" || s == "--random") {
            bRandom = true;
        } else if (s == "-s" || s == "--seed") {
            if (!TakeValue(vArgs, i, szValue)) return EXIT_USAGE;
            // The range is exactly that of the 32-bit seed that SeedRandom takes, so the later
            // cast keeps the value.
            if (!ParseInt(szValue, llSeed) || llSeed < 0 || llSeed > 0xFFFFFFFFLL)
                return Fail("the seed must be a whole number 0..4294967295"), EXIT_USAGE;
        } else if (s == "-f" || s == "--force") {
            bForce = true;
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli background: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFiles.push_back(s);
        }
    }
    // Exactly one file and a --size are required.
    if (vFiles.size() != 1 || !bSize) return std::fputs(BACKGROUND_USAGE, stderr), EXIT_USAGE;
    // Example: 20000x20000 passes the side limit, but 400 million pixels exceed the 300 million
    // allowed, so it is refused.
    if (llW > MAX_SIDE || llH > MAX_SIDE || llW * llH > MAX_PIXELS)
        return Fail("a background of " + std::to_string(llW) + " x " + std::to_string(llH) +
                    " pixels is too large (at most 65535 on a side and 300 megapixels)");
    const std::string& szOut = vFiles[0];
    // No input is given, so only the folder, existence and --force checks apply.
    if (!MayWriteOutput(szOut, "", bForce)) return EXIT_FAILURE;

    CBkg bkg;
    // Seeding right before the draw makes the same seed give the same background. Without
    // --random, the background keeps whatever CBkg starts with.
    if (bRandom) {
        SeedRandom(static_cast<std::uint32_t>(llSeed));
        bkg.ChooseRandomBkg(1.0, 0, 80);
    }
    // Applied after the draw, so any option given replaces the drawn value.
    if (bGeom) bkg.m_iGeom = static_cast<int>(llGeom);
    if (bCol1) bkg.m_col1 = col1;
    if (bCol2) bkg.m_col2 = col2;
    if (bRipple) bkg.SetRippleFreq(dRipple);
    // Shows what was drawn, so the same background can be asked for again with explicit options.
    if (bRandom)
        std::printf("geom %d, col1 %d,%d,%d, col2 %d,%d,%d, ripple %.3f\n", bkg.m_iGeom,
                    GetRValue(bkg.m_col1), GetGValue(bkg.m_col1), GetBValue(bkg.m_col1),
                    GetRValue(bkg.m_col2), GetGValue(bkg.m_col2), GetBValue(bkg.m_col2),
                    bkg.m_RippleFreq);

    // A failed allocation may show up as an invalid picture or as bad_alloc, and both give the
    // same message.
    try {
        CDADC picture(static_cast<int>(llW), static_cast<int>(llH), RGB(0, 0, 0));
        if (!picture.IsValid())
            return Fail("not enough memory for a picture of " + std::to_string(llW) + " x " +
                        std::to_string(llH) + " pixels");
        bkg.DrawIntoSurface(picture);
        // The picture is written straight to OUT, not through a temporary name.
        if (!picture.WriteImageFile(szOut.c_str())) return Fail("cannot write " + szOut);
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for a picture of " + std::to_string(llW) + " x " +
                    std::to_string(llH) + " pixels");
    }
    return EXIT_SUCCESS;
}

} // namespace cli
