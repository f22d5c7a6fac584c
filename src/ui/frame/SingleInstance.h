// One Zarfex window per user: a second start hands its files to the first,
// which comes to the front, and exits.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace frame {

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(const QString& szKey);
    // True when another instance took the files; this one should exit.
    bool HandOver(const QStringList& files);
    // Starts listening for later starts.
    bool Listen();

signals:
    void FilesArrived(const QStringList& files);

private:
    QString m_szKey;
    QLocalServer* m_pServer = nullptr;
};

} // namespace frame
