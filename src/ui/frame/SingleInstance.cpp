#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

namespace frame {

CSingleInstance::CSingleInstance(const QString& szKey) : m_szKey(szKey) {}

bool CSingleInstance::HandOver(const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(m_szKey);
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
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_szKey)) return false;
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::readyRead, pSocket, [this, pSocket] {
                const QByteArray data = pSocket->readAll();
                pSocket->setProperty("data", pSocket->property("data").toByteArray() + data);
                const QByteArray all = pSocket->property("data").toByteArray();
                if (!all.endsWith("\n\n")) return;
                QStringList files;
                for (const QByteArray& line : all.split('\n'))
                    if (!line.isEmpty()) files << QString::fromUtf8(line);
                emit FilesArrived(files);
                pSocket->disconnectFromServer();
            });
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace frame
