// zarfex-cli: the headless front end over the Zarfex libraries.
#include "base/Log.h"
#include "base/MessageBox.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"
#include "imaging/vic/VicImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: zarfex-cli COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "Zarfex turns a photo into new pictures. Commands:\n"
    "  info FILE            print the size, depth and type of an image file\n"
    "  convert IN OUT       convert an image between BMP, TGA, JPG, PCX and PNG\n"
    "\n"
    "Run 'zarfex-cli COMMAND --help' for the options of a command.\n";

constexpr const char* INFO_USAGE =
    "Usage: zarfex-cli info FILE\n"
    "\n"
    "Prints the file's type, size in pixels and depth. The type comes from the\n"
    "extension (.bmp, .tga, .jpg, .pcx, .png, in any case).\n";

constexpr const char* CONVERT_USAGE =
    "Usage: zarfex-cli convert [--quality N] [--force] IN OUT\n"
    "\n"
    "Reads IN and writes it to OUT in the format of OUT's extension\n"
    "(.bmp, .tga, .jpg, .pcx, .png). OUT is written completely or not at all.\n"
    "\n"
    "  -q, --quality N   JPEG quality, 1..100 (default 90)\n"
    "  -f, --force       replace OUT when it exists\n"
    "  -h, --help        show this help\n";

enum { EXIT_USAGE = 2 };

const char* TypeName(int iType) {
    switch (iType) {
    case vic::IMG_PCX: return "PCX";
    case vic::IMG_TGA: return "TGA";
    case vic::IMG_BMP: return "BMP";
    case vic::IMG_JPG: return "JPG";
    case vic::IMG_PNG: return "PNG";
    default: return "unknown";
    }
}

bool WantsHelp(const std::vector<std::string>& vArgs) {
    for (const auto& s : vArgs)
        if (s == "-h" || s == "--help") return true;
    return false;
}

int Fail(const std::string& szWhy) {
    std::fprintf(stderr, "zarfex-cli: %s\n", szWhy.c_str());
    return EXIT_FAILURE;
}

// Adds the decoder's reason, when it gave one, to a failure.
std::string WithDetail(std::string szWhy) {
    if (!vic::LastDetail().empty()) szWhy += ": " + vic::LastDetail();
    return szWhy;
}

int RunInfo(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(INFO_USAGE, stdout), EXIT_SUCCESS;
    if (vArgs.size() != 1) return std::fputs(INFO_USAGE, stderr), EXIT_USAGE;
    const char* pszFile = vArgs[0].c_str();
    const int iType = GetImageTypeFromExtension(pszFile);
    if (iType <= 0) return Fail(std::string("not an image file type Zarfex reads: ") + pszFile);
    vic::CFileInfo info;
    const int rc = vic::FileInfo(iType, pszFile, info);
    if (rc != vic::VIC_OK)
        return Fail(WithDetail(std::string("cannot read ") + pszFile + " (error " +
                               std::to_string(rc) + ")"));
    std::printf("file:   %s\n", pszFile);
    std::printf("type:   %s (%d)\n", TypeName(iType), iType);
    std::printf("size:   %d x %d\n", info.iWidth, info.iHeight);
    std::printf("bits:   %d%s\n", info.iBpp, info.iBpp == 8 ? " (indexed or grey)" : "");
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
            if (i + 1 >= vArgs.size()) return std::fputs(CONVERT_USAGE, stderr), EXIT_USAGE;
            char* pEnd = nullptr;
            const long l = std::strtol(vArgs[++i].c_str(), &pEnd, 10);
            if (*pEnd || l < 1 || l > 100) return Fail("the JPEG quality must be 1..100");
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
    const int iOutType = GetImageTypeFromExtension(pszOut);
    if (iOutType <= 0) return Fail(std::string("cannot write this file type: ") + pszOut);
    struct stat stIn, stOut;
    if (::stat(pszOut, &stOut) == 0) {
        if (::stat(pszIn, &stIn) == 0 && stIn.st_dev == stOut.st_dev &&
            stIn.st_ino == stOut.st_ino)
            return Fail("IN and OUT are the same file");
        if (!bForce) return Fail(std::string(pszOut) + " exists (use --force to replace it)");
    }
    vic::SetLastDetail("");
    CDADC image(pszIn);
    if (!image.IsValid()) return Fail(WithDetail(std::string("cannot read ") + pszIn));
    if (!image.WriteImageFile(pszOut)) return Fail(std::string("cannot write ") + pszOut);
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    static CStderrSink sink;
    SetMessageSink(&sink);
    SetMessageCaption("Zarfex 13.00");
    if (argc < 2) return std::fputs(USAGE, stderr), EXIT_USAGE;
    const std::string szCommand = argv[1];
    const std::vector<std::string> vArgs(argv + 2, argv + argc);
    if (szCommand == "-h" || szCommand == "--help" || szCommand == "help")
        return std::fputs(USAGE, stdout), EXIT_SUCCESS;
    if (szCommand == "info") return RunInfo(vArgs);
    if (szCommand == "convert") return RunConvert(vArgs);
    std::fprintf(stderr, "zarfex-cli: unknown command '%s'\n\n%s", szCommand.c_str(), USAGE);
    return EXIT_USAGE;
}
