// zarfex-cli field: the force field of an image as a grey picture, as the
// colour-selection dialog previews it.
#include "CliUtil.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cli {

namespace {

// Printed on stdout for help, and on stderr when the files are not exactly two.
constexpr const char* FIELD_USAGE =
    "Usage: zarfex-cli field IN OUT [--hsv INVERT,HUE,SAT,VAL,SMOOTH] [--force]\n"
    "\n"
    "Writes the force field of the image IN to OUT (.bmp, .tga, .jpg, .pcx or .png)\n"
    "as a grey picture: the map the effects follow, 0 black to 255 white.\n"
    "\n"
    "  --hsv INVERT,HUE,SAT,VAL,SMOOTH\n"
    "                    the colour selection: INVERT 0 or 1, HUE in degrees, SAT\n"
    "                    and VAL 0..1, SMOOTH -1..8 (0 or 1 plain, 2..8 smoothed\n"
    "                    over a box of radius SMOOTH - 1, -1 edge map).\n"
    "                    Default 0,0,0,1,0: the brightness of each pixel.\n"
    "  -f, --force       replace OUT when it exists\n";

// A whole real number in the C locale, nothing after it.
bool ParseReal(const std::string& s, double& d) {
    // from_chars reads without the locale and must use every character. "0.25" is taken; "", " 1",
    // "+1", "1.5x", "inf" and "nan" are all refused, the last two by isfinite.
    const char* pEnd = s.data() + s.size();
    const auto res = std::from_chars(s.data(), pEnd, d);
    return !s.empty() && res.ec == std::errc() && res.ptr == pEnd && std::isfinite(d);
}

// Splits at every comma, so "0,0,0,1,0" gives five fields, while "0,0,0,1,0," gives six and is
// refused. A field left empty fails its parse.
bool ParseHsv(const std::string& szText, CHsvSelection& hsv) {
    std::vector<std::string> v;
    std::string::size_type iStart = 0;
    for (;;) {
        const auto iComma = szText.find(',', iStart);
        v.push_back(szText.substr(iStart, iComma - iStart));
        if (iComma == std::string::npos) break;
        iStart = iComma + 1;
    }
    long long llInvert, llSmooth;
    double dHue, dSat, dVal;
    // Hue has no range check, only that it is a finite number; the other four fields are bounded
    // as the usage text says.
    if (v.size() != 5 || !ParseInt(v[0], llInvert) || (llInvert != 0 && llInvert != 1) ||
        !ParseReal(v[1], dHue) || !ParseReal(v[2], dSat) || dSat < 0 || dSat > 1 ||
        !ParseReal(v[3], dVal) || dVal < 0 || dVal > 1 || !ParseInt(v[4], llSmooth) ||
        llSmooth < -1 || llSmooth > 8)
        return false;
    // The setters run only after all five fields pass, so a refused --hsv leaves the selection as
    // it was.
    hsv.SetHsv(dHue, dSat, dVal);
    hsv.SetInvert(llInvert == 1);
    hsv.SetSmooth(static_cast<int>(llSmooth));
    return true;
}

} // namespace

int RunField(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(FIELD_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vFiles;
    CHsvSelection hsv;
    bool bForce = false;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "--hsv") {
            // A --hsv at the end of the arguments has no value and is a usage error.
            if (i + 1 >= vArgs.size()) {
                Fail("option --hsv needs a value");
                return EXIT_USAGE;
            }
            if (!ParseHsv(vArgs[++i], hsv))
                return Fail("--hsv takes INVERT,HUE,SAT,VAL,SMOOTH: 0|1, degrees, 0..1, 0..1, "
                            "-1..8");
        } else if (s == "-f" || s == "--force") {
            bForce = true;
        } else if (!s.empty() && s[0] == '-' && s != "-") {
            std::fprintf(stderr, "zarfex-cli field: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFiles.push_back(s);
        }
    }
    if (vFiles.size() != 2) return std::fputs(FIELD_USAGE, stderr), EXIT_USAGE;
    const std::string& szIn = vFiles[0];
    const std::string& szOut = vFiles[1];
    // The input must be readable and OUT writable, or replaceable with --force, before any
    // decoding.
    if (!IsReadableFile(szIn) || !MayWriteOutput(szOut, szIn, bForce)) return EXIT_FAILURE;
    bool bRefused = false;
    // The field is always taken from the picture at level 1.
    const CDADC original = OpenPicture(szIn, 1, bRefused);
    if (bRefused) return EXIT_FAILURE;
    if (!original.IsValid()) return Fail("cannot read " + szIn);
    WarnIfIncomplete(szIn);
    CDADC field(original.Size());
    if (!field.IsValid())
        return Fail("not enough memory for a picture of " + std::to_string(original.Width()) +
                    " x " + std::to_string(original.Height()) + " pixels");
    // Fills field from original under the selection; the failure message prefers a pending error
    // over the fallback text.
    if (!ApplyHsvFilter(&field, &original, hsv))
        return Fail(TakePendingError("the force field failed"));
    if (!field.WriteImageFile(szOut.c_str())) return Fail("cannot write " + szOut);
    return EXIT_SUCCESS;
}

} // namespace cli
