/*
 * Maps a help topic to a section of the installed HTML manual and opens the manual in the desktop
 * browser at that section. OpenHelp first checks that the manual exists, then looks the topic up
 * with HelpSection. When there is both a section and a temp folder, it writes a tiny forwarding
 * page there and opens that page instead of the manual itself.
 */
#include "Help.h"

#include "app/Folders.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

#include <strings.h>
#include <sys/stat.h>

namespace ui {

namespace {

// Topics are the dialogs' captions (as their "F1 for help on ..." lines say).
const struct {
    // Topics are compared case-insensitively, and several may share one section, as "Resize Image"
    // and "Open Image" both lead to "resize".
    const char* pszTopic;
    const char* pszSection;
} HELP_SECTIONS[] = {
    {"Choose Effect", "choose"},
    {"Sequence Overview", "sequence"},
    {"Image Quality", "quality"},
    {"Multiple Image Settings", "multiple"},
    {"Resize Image", "resize"},
    {"Open Image", "resize"},
    {"Border Size and Color", "border"},
    {"Image Properties", "properties"},
    {"Advanced area selection", "area"},
    {"Background designer", "gradient"},
    {"PRO Options", "pro-options"},
    {"Vector Output Options", "pro"},
    {"Effect Settings", "settings"},
    {"Keys", "keys"},
    {"Tips", "start"},
};

} // namespace

std::string HelpFilePath() {
    return FindMainFolder() + "/help/index.html";
}

// Linear scan where the first match wins: "choose effect" gives "choose", while an unknown topic
// gives "", which opens the manual at its top.
std::string HelpSection(const std::string& szTopic) {
    for (const auto& s : HELP_SECTIONS)
        if (strcasecmp(s.pszTopic, szTopic.c_str()) == 0) return s.pszSection;
    return {};
}

void OpenHelp(QWidget*, const char* pszTopic) {
    const std::string szPath = HelpFilePath();
    struct stat st;
    // A directory at that path counts as missing too.
    if (::stat(szPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ZLog(LOG_ERROR, "Help file:\n%s\ndoes not exist", szPath.c_str());
        return;
    }
    // A null topic becomes "", which matches no entry and so opens the top of the manual.
    const std::string szSection = HelpSection(pszTopic ? pszTopic : "");
    ZLog(LOG_TRACE, "Opening the help file %s#%s\n", szPath.c_str(), szSection.c_str());
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(szPath));
    const std::string szTemp = TheFolders().szTempDir;
    if (!szSection.empty() && !szTemp.empty()) {
        // A file address with "#section" loses the section on its way through
        // the desktop's opener; a small page in our Temp folder forwards to it.
        url.setFragment(QString::fromStdString(szSection));
        const std::string szPage = szTemp + "/HelpTopic.html";
        const std::string szHtml =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" "
            "content=\"0; url=" +
            url.toString(QUrl::FullyEncoded).toStdString() + "\"></head><body></body></html>\n";
        CAtomicFile file(szPage, 0);
        // If opening, writing or committing the page fails, url stays the manual itself, without
        // the section.
        if (file.Open() && file.Write(szHtml.data(), szHtml.size()) && file.Commit())
            url = QUrl::fromLocalFile(QString::fromStdString(szPage));
    }
    // The message names the manual, not the forwarding page.
    if (!QDesktopServices::openUrl(url))
        Message("Zarfex found no web browser to show its manual.\nOpen this file in a web "
                "browser to read it:\n%s",
                szPath.c_str());
}

} // namespace ui
