// zarfex: the desktop program. Starts the application without windows, one
// main window per user, and hands the files it is given to that window.
#include "base/Registry.h"
#include "dialogs1/Dialogs1.h"
#include "doc/MivoApp.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/RenderContext.h"
#include "frame/Icons.h"
#include "frame/MainFrame.h"
#include "frame/SingleInstance.h"
#include "host/PluginInstaller.h"
#include "host/PluginMode.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>

#include <algorithm>

namespace {

// The paint program's plug-in: one choose-effect dialog, the full-size render
// with its progress, the result handed back, the end. No main window shows;
// the hidden frame only owns the dialogs.
int RunAsPlugin(CMivoApp& app) {
    frame::CMainFrame frame(app);
    QProgressDialog progress;
    progress.setWindowTitle("Zarfex 13.00");
    progress.setCancelButtonText("Cancel");
    progress.setRange(0, 100);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(420);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.reset();
    const PFNPluginWait wait = [&progress](const CRenderContext& render) {
        if (!progress.isVisible()) progress.show();
        progress.setValue(std::clamp(render.Percent(), 0, 100));
        const std::string szStatus = render.Status();
        progress.setLabelText(QString::fromStdString(szStatus.empty() ? "Rendering..." : szStatus));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    RunPluginDriver(app.Folders().szTempDir, app.Settings().iAALevel, wait);
    // Neither the settings nor the temporary folder are touched on the way out.
    app.CloseAllDocuments();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string szCommandLine = JoinCommandLine(argc, argv);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Zarfex");
    // Ties the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName("org.zarfex.Zarfex");
    QApplication::setWindowIcon(frame::ProgramIcon());
    const bool bPlugin = IsPluginCommandLine(szCommandLine);
    const bool bScenara = !bPlugin && IsScenaraCommandLine(szCommandLine);
    // A host's switches are no files to open.
    QStringList files = bPlugin || bScenara ? QStringList() : QApplication::arguments().mid(1);

    frame::CSingleInstance instance(
        frame::InstanceKey(frame::CurrentDisplay(), QString::fromStdString(ZarfexConfigFolder())));
    // Another Zarfex is open: it comes forward and this start ends; a host's
    // start hands over nothing and leaves the exchange files alone.
    if (instance.HandOver(files)) return 0;
    // The plug-in's short run never takes files meant for a window.
    if (!bPlugin) instance.Listen();

    SetMessageCaption("Zarfex 13.00");
    InstallEffects();
    CMivoApp app;
    CStartOptions options;
    options.isValidEffectType = IsFilterType;
    options.iDefaultEffectType = GetFilterRow(0).iType;
    options.bPluginMode = bPlugin;
    if (!app.StartUp(options)) {
        QMessageBox::critical(nullptr, "Zarfex 13.00",
                              "Zarfex cannot make its folder for temporary files.");
        return 1;
    }
    if (bPlugin) return RunAsPlugin(app);
    int iResult = 0;
    {
        frame::CMainFrame frame(app);
        RECT rc{};
        bool bMaximise = false;
        GetStartWindowPlacement(app.Settings(), rc, bMaximise);
        frame.setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        // The stored size is older than the toolbar's buttons, or a default.
        frame.WidenToToolbar();
        if (bMaximise)
            frame.showMaximized();
        else
            frame.show();
        QObject::connect(&instance, &frame::CSingleInstance::FilesArrived, &frame,
                         &frame::CMainFrame::QueueFiles);
        // The splash first; when it goes, the tips (unless a file was given),
        // then, once, the offer to install the plug-in. A host's editor shows
        // neither.
        QWidget* pSplash = ui::ShowSplash();
        if (pSplash && files.isEmpty() && !bScenara)
            QObject::connect(pSplash, &QObject::destroyed, &frame, [&frame, &app] {
                bool bAgain = true;
                ui::ShowTipsDialog(&frame, app.Settings().iTipCount, &bAgain);
                if (!app.Settings().bPluginsInstalled)
                    OfferPluginInstall(app.Settings(), FindPluginSource());
            });
        frame.OpenFiles(files);
        if (bScenara) {
            const std::string szBmp = StartScenara(app, szCommandLine);
            if (!szBmp.empty()) frame.OpenFiles({QString::fromStdString(szBmp)});
        }
        iResult = QApplication::exec();
    }
    // The windows are gone before their documents.
    app.ShutDown();
    return iResult;
}
