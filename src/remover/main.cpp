// unzarf: removes every installed copy of Zarfex's paint-program plug-in from
// the plug-in folders of the paint programs Zarfex installs into. A small
// window shows what it removes and closes by itself; without a display (or
// with --no-window) the same lines go to standard output.
#include "base/MessageBox.h"
#include "base/PluginHosts.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* REMOVING_TEXT = "Removing %s from %s";
// Lets the window appear before the search starts.
constexpr int SEARCH_DELAY_MS = 1550;

std::string RemovingLine(const std::string& szName, const std::string& szFolder) {
    char szText[1024];
    std::snprintf(szText, sizeof szText, REMOVING_TEXT, szName.c_str(), szFolder.c_str());
    return szText;
}

template <typename F> void RemoveFromEveryHost(const F& pfnRemoving) {
    for (int iRow = 0; iRow < PluginHostCount(); ++iRow)
        RemovePluginCopies(PluginHostPluginFolder(iRow), pfnRemoving);
}

class CUnzarfDialog : public QDialog {
public:
    CUnzarfDialog() {
        setWindowTitle("Uninstalling Zarfex Plugins");
        // No buttons: the window goes away by itself when the search is done.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        auto* pLayout = new QVBoxLayout(this);
        auto* pSearching = new QLabel("Searching for Zarfex Plugin files...", this);
        pSearching->setAlignment(Qt::AlignCenter);
        m_pRemoving = new QLabel("Removing Zarfex Plugins...", this);
        m_pRemoving->setAlignment(Qt::AlignCenter);
        m_pRemoving->setObjectName("removing");
        pLayout->addWidget(pSearching);
        pLayout->addWidget(m_pRemoving);
        setMinimumWidth(640);
        m_Timer.setSingleShot(true);
        connect(&m_Timer, &QTimer::timeout, this, &CUnzarfDialog::Search);
        m_Timer.start(SEARCH_DELAY_MS);
    }

private:
    void Search() {
        if (m_bStarted) return; // the search runs once
        m_bStarted = true;
        RemoveFromEveryHost([this](const std::string& szName, const std::string& szFolder) {
            m_pRemoving->setText(QString::fromStdString(RemovingLine(szName, szFolder)));
            update();
        });
        accept();
    }

    QLabel* m_pRemoving = nullptr;
    QTimer m_Timer;
    bool m_bStarted = false;
};

bool HasDisplay() {
    const char* pszX = std::getenv("DISPLAY");
    const char* pszWayland = std::getenv("WAYLAND_DISPLAY");
    return (pszX && *pszX) || (pszWayland && *pszWayland);
}

} // namespace

int main(int argc, char** argv) {
    SetMessageCaption("Uninstall Zarfex");
    bool bWindow = HasDisplay();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-window") == 0) {
            bWindow = false;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::puts("Usage: unzarf [--no-window]\n\nRemoves every installed copy of the "
                      "Zarfex plug-in from the paint\nprograms' plug-in folders (GIMP 2.10, "
                      "GIMP 2.10 from Flatpak).");
            return EXIT_SUCCESS;
        } else {
            std::fprintf(stderr, "unzarf: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (!bWindow) {
        std::puts("Uninstalling Zarfex Plugins");
        std::puts("Searching for Zarfex Plugin files...");
        std::puts("Removing Zarfex Plugins...");
        RemoveFromEveryHost([](const std::string& szName, const std::string& szFolder) {
            std::puts(RemovingLine(szName, szFolder).c_str());
        });
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Uninstall Zarfex");
    // The program's own icon, as the desktop installs it.
    QApplication::setWindowIcon(QIcon::fromTheme("zarfex"));
    CUnzarfDialog dialog;
    dialog.show();
    dialog.exec();
    return EXIT_SUCCESS;
}
