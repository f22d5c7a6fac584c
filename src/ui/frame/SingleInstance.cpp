/*
 * Lets a second start find the first over a local socket and pass it file names. Both starts build
 * the same name with InstanceKey from CurrentDisplay and the settings folder. The new start tries
 * HandOver, and only if no one answers does it call Listen and become the receiver. On the wire
 * the names are UTF-8, one per line, closed by an empty line; the server gathers bytes per
 * connection until that end mark and then emits FilesArrived from the event loop.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace frame {

QString CurrentDisplay() {
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString platform = QGuiApplication::platformName();
    // The variable that matches the running platform plugin wins, so an X11 client on a Wayland
    // session keys on its X display. Failing that, any set variable counts, Wayland first, and
    // last of all the bare platform name.
    if (platform.startsWith("wayland") && !wayland.isEmpty()) return "wayland:" + wayland;
    if (platform == "xcb" && !x11.isEmpty()) return "x11:" + x11;
    if (!wayland.isEmpty()) return "wayland:" + wayland;
    if (!x11.isEmpty()) return "x11:" + x11;
    return platform;
}

QString InstanceKey(const QString& szDisplay, const QString& szSettingsFolder) {
    // The settings folder and display go in as a hash: socket paths are short.
    const QString folder = QDir::cleanPath(QFileInfo(szSettingsFolder).absoluteFilePath());
    // Sixteen hex characters of the SHA-256 of display, newline and the cleaned absolute folder,
    // so two spellings of one folder give one name.
    const QByteArray hash =
        QCryptographicHash::hash((szDisplay + '\n' + folder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    // The user id keeps users apart when the name falls back to a bare name outside a runtime
    // folder.
    const QString name = "zarfex-" + QString::number(::getuid()) + "-" + QString::fromLatin1(hash);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + "/" + name;
    return name;
}

CSingleInstance::CSingleInstance(const QString& szKey) : m_szKey(szKey) {}

bool CSingleInstance::HandOver(const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(m_szKey);
    // Half a second without a server means no other instance. Once connected the result is true,
    // even for an empty list, which sends only the end mark.
    if (!socket.waitForConnected(500)) return false;
    socket.write((files.join('\n') + "\n\n").toUtf8());
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen() {
    // A socket left by a crashed run would block the name.
    QLocalServer::removeServer(m_szKey);
    m_pServer = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_szKey)) return false;
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
            // Each connection gets its own buffer, shared by the copies of the lambda; the
            // QPointer guard turns a readyRead that comes after the socket is deleted into a
            // no-op.
            auto pData = std::make_shared<QByteArray>();
            QPointer<QLocalSocket> guard(pSocket);
            connect(pSocket, &QLocalSocket::readyRead, this, [this, guard, pData] {
                if (!guard) return;
                *pData += guard->readAll();
                if (!pData->endsWith("\n\n")) return;
                // Done with the connection before anyone sees the files: the
                // receiver's dialogs run event loops that may delete it.
                guard->disconnect(this);
                guard->disconnectFromServer();
                QStringList files;
                for (const QByteArray& line : pData->split('\n'))
                    if (!line.isEmpty()) files << QString::fromUtf8(line);
                pData->clear();
                QMetaObject::invokeMethod(
                    this, [this, files] { emit FilesArrived(files); }, Qt::QueuedConnection);
            });
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace frame
