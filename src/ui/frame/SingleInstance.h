// One Zarfex window per user, display and settings folder: a second start
// hands its files to the first, which comes to the front, and exits.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace frame {

// The name both starts agree on: the user, the display the window would go to
// (Wayland socket, X display or the platform) and the settings folder, so a
// start on another display or with another settings folder runs by itself.
// Under $XDG_RUNTIME_DIR when it is set, else in the temporary folder.
QString InstanceKey(const QString& szDisplay, const QString& szSettingsFolder);
// The display this process shows its windows on.
QString CurrentDisplay();

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(const QString& szKey);
    // True when another instance took the files; this one should exit.
    bool HandOver(const QStringList& files);
    // Starts listening for later starts.
    bool Listen();

signals:
    // Emitted from the event loop after the connection is finished with, so
    // a receiver may open dialogs.
    void FilesArrived(const QStringList& files);

private:
    QString m_szKey;
    QLocalServer* m_pServer = nullptr;
};

} // namespace frame
