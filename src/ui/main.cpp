// zarfex: the desktop program. Starts the application without windows, one
// main window per user, and hands the files it is given to that window.
#include "base/Registry.h"
#include "dialogs1/Dialogs1.h"
#include "doc/MivoApp.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "frame/Icons.h"
#include "frame/MainFrame.h"
#include "frame/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Zarfex");
    // Ties the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName("org.zarfex.Zarfex");
    QApplication::setWindowIcon(frame::ProgramIcon());
    QStringList files = QApplication::arguments().mid(1);

    frame::CSingleInstance instance(
        frame::InstanceKey(frame::CurrentDisplay(), QString::fromStdString(ZarfexConfigFolder())));
    if (instance.HandOver(files)) return 0;
    instance.Listen();

    SetMessageCaption("Zarfex 13.00");
    InstallEffects();
    CMivoApp app;
    CStartOptions options;
    options.isValidEffectType = IsFilterType;
    options.iDefaultEffectType = GetFilterRow(0).iType;
    if (!app.StartUp(options)) {
        QMessageBox::critical(nullptr, "Zarfex 13.00",
                              "Zarfex cannot make its folder for temporary files.");
        return 1;
    }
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
        // The splash first; when it goes, the tips (unless a file was given).
        QWidget* pSplash = ui::ShowSplash();
        if (pSplash && files.isEmpty())
            QObject::connect(pSplash, &QObject::destroyed, &frame, [&frame, &app] {
                bool bAgain = true;
                ui::ShowTipsDialog(&frame, app.Settings().iTipCount, &bAgain);
            });
        frame.OpenFiles(files);
        iResult = QApplication::exec();
    }
    // The windows are gone before their documents.
    app.ShutDown();
    return iResult;
}
