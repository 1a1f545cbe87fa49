/*
 * Decides whether this start is the first for a key: under a lock file it knocks on the socket
 * named for the key, and when nobody is there it listens there itself. The knock sends one request
 * line and waits for "ok\n"; the listener answers each valid line with activationRequested(), an
 * optional fileOpenRequested() and "ok\n". release() closes the server so a later start can take
 * over.
 */
#include "platform/base/SingleInstance.h"

#include "platform/base/InstanceRequest.h"
#include "platform/base/LogCategories.h"
#include "platform/base/UserSocketFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
const QByteArray kDone = "ok\n";
// Each wait in the knock, and the wait for the lock, gives up after 5 seconds.
constexpr int kAnswerMs = 5000;
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QString folder = UserSocketFolder::path(&m_error);
    if (!folder.isEmpty())
        m_socketPath = QDir(folder).filePath(socketNameFor(key));
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    if (!m_server)
        return;
    m_server->close(); // removes the socket file
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::socketNameFor(const QString& key) {
    // The first 16 hex digits of the key's SHA-256, so any key gives a short name of fixed length.
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("velmora-%1.sock").arg(QString::fromLatin1(hash));
}

SingleInstance::Claim SingleInstance::claim() {
    if (m_socketPath.isEmpty())
        return Claim::Failed; // no folder of the user's own; m_error says why
    // Serialises "knock, else listen" between two starts in the same instant.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // The lock is held until claim() returns, that is until after listen(), so a second start
    // knocks only once the first one listens.
    if (!lock.tryLock(kAnswerMs)) {
        m_error = QStringLiteral("Die Sperrdatei %1 ist belegt.").arg(lock.fileName());
        return Claim::Failed;
    }
    switch (knock()) {
    case Knock::Answered:
        qCDebug(lcInstance) << "laufendes Programm nach vorn geholt";
        return Claim::HandedOver;
    case Knock::NoAnswer:
        m_error = QStringLiteral("Das laufende Programm antwortet nicht.");
        return Claim::NoAnswer;
    case Knock::NobodyThere:
        break;
    }
    return listen() ? Claim::First : Claim::Failed;
}

SingleInstance::Knock SingleInstance::knock() const {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // No connection within the wait counts as nobody listening, and claim() goes on to listen.
    if (!socket.waitForConnected(kAnswerMs))
        return Knock::NobodyThere;
    // Another user listening there would tell this start to end without a window.
    if (!UserSocketFolder::peerIsSameUser(socket.socketDescriptor())) {
        qCWarning(lcInstance).noquote() << "an" << m_socketPath << "lauscht ein anderer Benutzer";
        return Knock::NobodyThere;
    }
    socket.write(m_fileToOpen.isEmpty() ? InstanceRequest::raise() : InstanceRequest::open(m_fileToOpen));
    if (!socket.waitForBytesWritten(kAnswerMs))
        return Knock::NoAnswer;
    // Reads until the three bytes of the answer have arrived; anything other than "ok\n" counts as
    // no answer.
    while (socket.bytesAvailable() < kDone.size()) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return Knock::NoAnswer;
    }
    return socket.read(kDone.size()) == kDone ? Knock::Answered : Knock::NoAnswer;
}

bool SingleInstance::listen() {
    // Nobody answered, so a socket file left there belongs to a program that died.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    qCDebug(lcInstance).noquote() << "wartet auf weitere Starts an" << m_socketPath;
    return true;
}

void SingleInstance::onNewConnection() {
    // Drains every pending connection; one from another user is cut off without being read.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!UserSocketFolder::peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data, unless more than kMaxLine bytes have piled up
            // without a line end.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > InstanceRequest::kMaxLine)
                    socket->disconnectFromServer();
                return;
            }
            const QByteArray line = socket->readLine(InstanceRequest::kMaxLine + 1);
            QString file;
            // A line that parse rejects ends the connection without any signal.
            if (!InstanceRequest::parse(line, &file)) {
                socket->disconnectFromServer();
                return;
            }
            qCDebug(lcInstance) << "ein weiterer Start: Fenster nach vorn";
            emit activationRequested();
            if (!file.isEmpty())
                emit fileOpenRequested(file);
            // The answer the knocking start waits for; the socket deletes itself once the other
            // side disconnects.
            socket->write(kDone);
            socket->flush();
        });
    }
}
