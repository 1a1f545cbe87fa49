#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

#include <functional>

// A small HTTP server on 127.0.0.1 that serves its files whole, except one whose
// connection it drops halfway through the announced body. It answers on the thread's
// event loop, which the updater's blocking fetch keeps running.
class CutOffServer : public QTcpServer {
public:
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    void serve(const QString& path, const QByteArray& bytes) { m_files.insert(path, bytes); }
    void serveCutOff(const QString& path, const QByteArray& bytes) {
        m_files.insert(path, bytes);
        m_cutOff = path;
    }

    // Sends the head and a first piece of the file, then nothing more while the connection lasts;
    // `stalled` runs once the piece is out.
    void serveStalled(const QString& path, const QByteArray& bytes) {
        m_files.insert(path, bytes);
        m_stalled = path;
    }
    std::function<void()> stalled;
    // The paths asked for, in order.
    QStringList requested;

protected:
    void incomingConnection(qintptr handle) override;

private:
    QHash<QString, QByteArray> m_files;
    QString m_cutOff;
    QString m_stalled;
};
