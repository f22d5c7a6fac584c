#include "Help.h"

#include "app/Folders.h"
#include "base/Log.h"
#include "base/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

#include <sys/stat.h>

namespace ui {

std::string HelpFilePath() {
    return FindMainFolder() + "/help/index.html";
}

void OpenHelp(QWidget* pParent) {
    const std::string szPath = HelpFilePath();
    struct stat st;
    if (::stat(szPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ZLog(LOG_ERROR, "Help file:\n%s\ndoes not exist", szPath.c_str());
        return;
    }
    ZLog(LOG_TRACE, "Opening the help file %s\n", szPath.c_str());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(szPath))))
        Message("The help file could not be opened in a browser:\n%s", szPath.c_str());
}

} // namespace ui
