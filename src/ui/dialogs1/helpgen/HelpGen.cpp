// Builds the manual's first page from its template: the keys come from the
// program's accelerator table, the mix geometries from the engine, the gallery
// from the list of built effects whose pictures the build has just made.
//
//   zarfex-helpgen TEMPLATE OUTPUT NAMES
//
// NAMES holds the built effects, one a line; the picture of the i-th (from 1)
// is gallery/effect-NNN.png beside OUTPUT.
#include "HelpText.h"
#include "base/FileUtil.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* pszPath, std::string& sz) {
    std::ifstream in(pszPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    sz = ss.str();
    return true;
}

bool Replace(std::string& sz, const std::string& szMarker, const std::string& szWith) {
    const std::size_t n = sz.find(szMarker);
    if (n == std::string::npos) return false;
    sz.replace(n, szMarker.size(), szWith);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: zarfex-helpgen TEMPLATE OUTPUT NAMES\n";
        return 2;
    }
    std::string szPage, szNames;
    if (!ReadFile(argv[1], szPage)) return std::cerr << "cannot read " << argv[1] << "\n", 1;
    if (!ReadFile(argv[3], szNames)) return std::cerr << "cannot read " << argv[3] << "\n", 1;
    std::vector<std::string> vNames;
    std::istringstream lines(szNames);
    for (std::string sz; std::getline(lines, sz);) {
        if (!sz.empty() && sz.back() == '\r') sz.pop_back();
        if (!sz.empty()) vNames.push_back(sz);
    }
    if (!Replace(szPage, "<!-- @KEYS@ -->", helpgen::KeysTable()) ||
        !Replace(szPage, "<!-- @MIXES@ -->", helpgen::MixList()) ||
        !Replace(szPage, "<!-- @GALLERY@ -->", helpgen::Gallery(vNames)))
        return std::cerr << argv[1] << ": a marker is missing\n", 1;
    // Written beside and renamed, so a failed run never leaves half a page.
    CAtomicFile out(argv[2], 0);
    if (!out.Open() || !out.Write(szPage.data(), szPage.size()) || !out.Commit())
        return std::cerr << "cannot write " << argv[2] << "\n", 1;
    return 0;
}
