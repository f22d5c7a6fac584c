// Plug-in mode and Scenara mode: the program's side of the host contracts.
#include "host/PluginMode.h"

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "doc/MivoApp.h"
#include "doc/UiPort.h"
#include "doc/ZarfDoc.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "host/HostFiles.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"
#include "imaging/ImageFiles.h"
#include "imaging/vic/VicImage.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <strings.h>
#include <thread>
#include <unistd.h>

namespace {

// The smallest picture a document takes; the exchange follows the same rule.
constexpr int MIN_PLUGIN_SIDE = 20;

// Renders spec on the original at full size into result on a worker thread,
// while this thread waits through pfnWait. False when aborted or failed.
bool RenderFullSize(CFilSpec& spec, CDADC& original, int iAALevel, CDADC& result,
                    const PFNPluginWait& pfnWait) {
    const SIZE szOutput{original.Width() * iAALevel, original.Height() * iAALevel};
    CDADC* pOutput = DadcPool().AcquireBySize(szOutput);
    if (!pOutput || !pOutput->IsValid()) {
        if (pOutput) DadcPool().Release(pOutput);
        Message("Not enough memory for an image of %d by %d pixels.", szOutput.cx, szOutput.cy);
        return false;
    }
    CRenderContext progress;
    spec.SetProgress(&progress);
    bool bApplied = false, bMixed = false;
    if (result.IsValid() && spec.SetDCs(&result, pOutput, &original, nullptr)) {
        std::thread worker([&] {
            bApplied = spec.Apply();
            if (bApplied && !progress.AbortRequested()) bMixed = spec.MixResult();
            progress.SetDone();
        });
        while (!progress.Done()) {
            if (pfnWait && !pfnWait(progress)) progress.RequestAbort();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        worker.join();
        spec.ReleaseOutput();
    } else {
        DadcPool().Release(pOutput);
    }
    spec.SetProgress(nullptr);
    if (progress.AbortRequested()) {
        ZLog(LOG_TRACE, "Plugin render stopped by the user\n");
        return false;
    }
    // An effect that failed left its reason pending; show it now.
    if (!bApplied || !bMixed) TheLogger().ShowDeferredError();
    return bApplied && bMixed;
}

// Everything between reading OLD.TGA and writing NEW.TGA.
bool ExchangeImage(const std::string& szIn, const std::string& szOut, int iAALevel,
                   const PFNPluginWait& pfnWait) {
    // Looked at first, so a bad exchange file gives one plain message rather
    // than the reader's codes.
    vic::CFileInfo info;
    const int iType = FindImageType(szIn.c_str());
    if (iType <= 0 || vic::FileInfo(iType, szIn.c_str(), info) != vic::VIC_OK) {
        ZLog(LOG_ERROR, "Zarfex Plugin Mode:\nInput file %s cannot be read:\n%s", szIn.c_str(),
             vic::LastDetail().c_str());
        return false;
    }
    CDADC original(szIn.c_str());
    // The reader has said why it could not read the file.
    if (!original.IsValid()) return false;
    if (!LastLoadWarning().empty()) {
        // A cut-short exchange file would come back to the paint program as a
        // damaged picture.
        ZLog(LOG_ERROR, "Zarfex Plugin Mode:\nInput file %s is damaged:\n%s", szIn.c_str(),
             LastLoadWarning().c_str());
        return false;
    }
    if (original.Width() < MIN_PLUGIN_SIDE || original.Height() < MIN_PLUGIN_SIDE) {
        Message("The image must be at least\n%d by %d pixels.", MIN_PLUGIN_SIDE, MIN_PLUGIN_SIDE);
        return false;
    }
    CFilSpec spec;
    spec.RestoreDefaultPreset();
    if (!UiPort().ChooseEffect(spec, &original)) {
        ZLog(LOG_TRACE, "Plugin dialog cancelled\n");
        return false;
    }
    CDADC result(original.Size());
    if (!RenderFullSize(spec, original, iAALevel, result, pfnWait)) return false;
    if (!result.SaveAsUncompressedTGA(szOut.c_str())) return false;
    ZLog(LOG_TRACE, "Plugin thread finished ok\n");
    spec.SaveAsDefaultPreset();
    return true;
}

// The command line from its first character after the switch and the one
// separator that follows it.
std::string HostPathOf(const std::string& szLine) {
    return szLine.size() > 5 ? szLine.substr(5) : std::string();
}

std::string CutAtFirstDot(const std::string& szPath) {
    return szPath.substr(0, szPath.find('.'));
}

} // namespace

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string szLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) szLine += ' ';
        szLine += argv[i];
    }
    return szLine;
}

bool IsPluginCommandLine(const std::string& szLine) {
    return strncasecmp(szLine.c_str(), "/ADOBEPI", 8) == 0 || szLine.rfind("--plugin", 0) == 0;
}

bool IsScenaraCommandLine(const std::string& szLine) {
    return szLine.size() > 3 && strncasecmp(szLine.c_str(), "/SCX", 4) == 0;
}

bool RunPluginDriver(const std::string& szExchangeFolder, int iAALevel,
                     const PFNPluginWait& pfnWait) {
    const std::string szIn = szExchangeFolder + "/OLD.TGA";
    const std::string szOut = szExchangeFolder + "/NEW.TGA";
    if (!PathExists(szIn)) {
        ZLog(LOG_ERROR, "Zarfex Plugin Mode:\nInput file %s does not exist", szIn.c_str());
        if (PathExists(szOut)) ::unlink(szOut.c_str());
        return false;
    }
    bool bWritten = false;
    // Nothing could be handed back: say so before the user picks an effect.
    if (::access(szExchangeFolder.c_str(), W_OK | X_OK) != 0) {
        ZLog(LOG_ERROR,
             "Zarfex Plugin Mode:\nCannot write the result into %s\nThe image is "
             "left unchanged.",
             szExchangeFolder.c_str());
    } else {
        bWritten = ExchangeImage(szIn, szOut, std::clamp(iAALevel, 1, 2), pfnWait);
    }
    if (::unlink(szIn.c_str()) != 0) ZLog(LOG_TRACE, "Could not delete %s\n", szIn.c_str());
    return bWritten;
}

std::string StartScenara(CMivoApp& app, const std::string& szLine) {
    ZLog(LOG_TRACE, "Running as SCX plugin, command line=<%s>\n", szLine.c_str());
    const std::string szHostPath = HostPathOf(szLine);
    // Where the host names a drive, a Linux host names an absolute path.
    if (szHostPath.empty() || szHostPath[0] != '/') {
        Message("Output definition for ScenaraName image not found\nCommand line=\n%s",
                szLine.c_str());
        return {};
    }
    const std::string szTmp = CutAtFirstDot(szHostPath) + ".TMP";
    if (!PathExists(szTmp)) {
        Message("ScenaraName file does not exist:\n%s", szTmp.c_str());
        return {};
    }
    const std::string szBmp = CutAtFirstDot(szHostPath) + ".BMP";
    if (!CopyFileWhole(szTmp, szBmp)) {
        ZLog(LOG_ERROR,
             "Could not do ScenaraName CopyFile\nm_szScenaraNameFile=<%s>\nszBmpName=<%s>\n",
             szTmp.c_str(), szBmp.c_str());
        return {};
    }
    // The host's file goes, unless it is the very BMP that now holds its image.
    if (szHostPath != szBmp) {
        ::unlink(szHostPath.c_str());
        ZLog(LOG_TRACE, "Removing original SCX image file:<%s>\n", szHostPath.c_str());
    }
    ZLog(LOG_TRACE, "Importing SCX image file:<%s>\n", szBmp.c_str());
    app.SetHostSave([szBmp](CZarfFilterDoc& doc) { return PublicSaveSCXImage(doc, szBmp); });
    return szBmp;
}

bool PublicSaveSCXImage(CZarfFilterDoc& doc, const std::string& szScenaraFile) {
    const CDADC* pImage = doc.View().Surface();
    if (!pImage || !pImage->IsValid()) return false;
    ZLog(LOG_TRACE, "PublicSaveSCXImage <%s>\n", szScenaraFile.c_str());
    if (!pImage->WriteBmpFile(szScenaraFile.c_str())) {
        ZLog(LOG_ERROR, "Could not save SCX image file:\n%s", szScenaraFile.c_str());
        return false;
    }
    ZLog(LOG_TRACE, "%s saved OK\n", szScenaraFile.c_str());
    return true;
}
