// zarfex-cli info and convert: image files.
#include "CliUtil.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"
#include "imaging/vic/VicImage.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cli {

namespace {

// Printed on stdout for help, and on stderr when the argument count is not one.
constexpr const char* INFO_USAGE =
    "Usage: zarfex-cli info FILE\n"
    "\n"
    "Prints the file's type, size in pixels and depth. The type comes from the\n"
    "extension (.bmp, .tga, .jpg, .pcx, .png, .webp, .tif, .tiff, .heif, .heic,\n"
    ".avif, in any case).\n";

constexpr const char* CONVERT_USAGE =
    "Usage: zarfex-cli convert [--quality N] [--force] IN OUT\n"
    "\n"
    "Reads IN and writes it to OUT in the format of OUT's extension\n"
    "(.bmp, .tga, .jpg, .pcx, .png, .webp, .tif, .tiff, .heif, .heic, .avif).\n"
    "OUT is written completely or not at all.\n"
    "\n"
    "  -q, --quality N   JPEG, WebP, HEIF and AVIF quality, 1..100 (default 90);\n"
    "                    100 writes a lossless WebP file\n"
    "  -f, --force       replace OUT when it exists\n"
    "  -h, --help        show this help\n";

// Maps an image-type code to the label info prints; any code not listed gives "unknown".
const char* TypeName(int iType) {
    switch (iType) {
    case vic::IMG_PCX:
        return "PCX";
    case vic::IMG_TGA:
        return "TGA";
    case vic::IMG_BMP:
        return "BMP";
    case vic::IMG_JPG:
        return "JPG";
    case vic::IMG_PNG:
        return "PNG";
    case vic::IMG_WEBP:
        return "WebP";
    case vic::IMG_TIFF:
        return "TIFF";
    case vic::IMG_HEIF:
        return "HEIF";
    case vic::IMG_AVIF:
        return "AVIF";
    default:
        return "unknown";
    }
}

// Adds the decoder's reason, when it gave one, to a failure.
std::string WithDetail(std::string szWhy) {
    // LastDetail may still hold an earlier step's reason, which is why RunConvert clears it before
    // reading and again before writing.
    if (!vic::LastDetail().empty()) szWhy += ": " + vic::LastDetail();
    return szWhy;
}

} // namespace

int RunInfo(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(INFO_USAGE, stdout), EXIT_SUCCESS;
    if (vArgs.size() != 1) return std::fputs(INFO_USAGE, stderr), EXIT_USAGE;
    const char* pszFile = vArgs[0].c_str();
    if (!IsReadableFile(pszFile)) return EXIT_FAILURE;
    // The type comes from the extension alone; zero or less means an extension that no reader
    // handles.
    const int iType = GetImageTypeFromExtension(pszFile);
    if (iType <= 0) return Fail(std::string("not an image file type Zarfex reads: ") + pszFile);
    vic::CFileInfo info;
    // Reads the size and depth for the type; a code other than VIC_OK is printed with its number
    // and any decoder detail.
    const int rc = vic::FileInfo(iType, pszFile, info);
    if (rc != vic::VIC_OK)
        return Fail(WithDetail(std::string("cannot read ") + pszFile + " (error " +
                               std::to_string(rc) + ")"));
    std::printf("file:   %s\n", pszFile);
    std::printf("type:   %s (%d)\n", TypeName(iType), iType);
    std::printf("size:   %d x %d\n", info.iWidth, info.iHeight);
    std::printf("bits:   %d\n", info.iFileBits);
    return EXIT_SUCCESS;
}

int RunConvert(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(CONVERT_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vFiles;
    bool bForce = false;
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        const std::string& s = vArgs[i];
        if (s == "-f" || s == "--force") {
            bForce = true;
        } else if (s == "-q" || s == "--quality") {
            // --quality as the last argument has no value and prints the usage.
            if (i + 1 >= vArgs.size()) return std::fputs(CONVERT_USAGE, stderr), EXIT_USAGE;
            char* pEnd = nullptr;
            const long l = std::strtol(vArgs[++i].c_str(), &pEnd, 10);
            // The whole text must be the number: "90" is taken, "90%" stops at '%' and is refused,
            // and "" gives 0 and is refused by the range.
            if (*pEnd || l < 1 || l > 100) return Fail("the quality must be 1..100");
            // Takes effect at once for the write below.
            SetJpgQuality(static_cast<int>(l));
        } else if (!s.empty() && s[0] == '-') {
            std::fprintf(stderr, "zarfex-cli convert: unknown option %s\n", s.c_str());
            return EXIT_USAGE;
        } else {
            vFiles.push_back(s);
        }
    }
    if (vFiles.size() != 2) return std::fputs(CONVERT_USAGE, stderr), EXIT_USAGE;
    const char* pszIn = vFiles[0].c_str();
    const char* pszOut = vFiles[1].c_str();
    // The output type is checked before any file, so an unknown extension fails without reading
    // IN.
    const int iOutType = GetImageTypeFromExtension(pszOut);
    if (iOutType <= 0) return Fail(std::string("cannot write this file type: ") + pszOut);
    if (!IsReadableFile(pszIn) || !MayWriteOutput(pszOut, pszIn, bForce)) return EXIT_FAILURE;
    // Cleared so a failure while reading shows only the reader's reason.
    vic::SetLastDetail("");
    bool bRefused = false;
    const CDADC image = OpenPicture(pszIn, 0, bRefused);
    if (bRefused) return EXIT_FAILURE;
    if (!image.IsValid()) return Fail(WithDetail(std::string("cannot read ") + pszIn));
    WarnIfIncomplete(pszIn);
    // Cleared again so a failure while writing does not carry a reason left from reading.
    vic::SetLastDetail("");
    if (!image.WriteImageFile(pszOut))
        return Fail(WithDetail(std::string("cannot write ") + pszOut));
    return EXIT_SUCCESS;
}

} // namespace cli
