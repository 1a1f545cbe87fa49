#include "platform/base/KeyringKeyStore.h"

#include "platform/base/SecretCipher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace {

constexpr int kBusCallTimeoutMs = 3000;

// Names under which a keyring answers: the Secret Service, or the KDE wallet that
// QtKeychain talks to on KDE.
const char* const kKeyringNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                                     "org.kde.kwalletd"};

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// QtKeychain answers through an event loop. The jobs run in a thread of their own, so the
// caller waits without running any event of its own thread: no window can be closed or
// handler re-entered under the wait.
QThread* keyringThread() {
    static QThread* thread = [] {
        auto* t = new QThread();
        t->setObjectName(QStringLiteral("velmora-keyring"));
        t->start();
        // Ends with the application; a job still hanging in the service is given up then.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, t, [t] {
            t->quit();
            t->wait(1000);
        });
        return t;
    }();
    return thread;
}

struct Wait {
    QMutex mutex;
    QWaitCondition done;
    Outcome outcome;
};

// Runs a QtKeychain job for at most timeoutMs. A job that overruns is left to finish (and
// delete itself) in the keyring thread.
Outcome runJob(std::function<QKeychain::Job*()> makeJob, int timeoutMs) {
    auto wait = std::make_shared<Wait>();
    QObject* context = new QObject();
    context->moveToThread(keyringThread());
    QMetaObject::invokeMethod(context, [wait, makeJob, context] {
        QKeychain::Job* job = makeJob();
        QObject::connect(job, &QKeychain::Job::finished, context, [wait, context](QKeychain::Job* j) {
            QMutexLocker lock(&wait->mutex);
            wait->outcome.finished = true;
            wait->outcome.error = j->error();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                wait->outcome.text = read->textData();
            wait->done.wakeAll();
            context->deleteLater();
        });
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->start();
    });
    QMutexLocker lock(&wait->mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!wait->outcome.finished && !deadline.hasExpired())
        wait->done.wait(&wait->mutex, deadline);
    return wait->outcome;
}

QStringList busNames(QDBusConnection& bus, const char* method) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toStringList();
}

} // namespace

KeyringKeyStore::KeyringKeyStore(const QString& service, const QString& entry, int timeoutMs)
    : m_service(service), m_entry(entry), m_timeoutMs(timeoutMs) {}

bool KeyringKeyStore::serviceReachable() {
    if (!QCoreApplication::instance())
        return false;
    // Without an address and without the per-user bus socket there is no session bus; asking
    // D-Bus anyway could make it launch one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))
            return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QStringList names = busNames(bus, "ListNames") + busNames(bus, "ListActivatableNames");
    for (const char* name : kKeyringNames) {
        if (names.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

SecretKeyStore::ReadResult KeyringKeyStore::readKey(QByteArray* key) {
    m_noBackend = false;
    if (!QCoreApplication::instance())
        return ReadResult::Failed;
    const QString service = m_service;
    const QString entry = m_entry;
    const Outcome o = runJob(
        [service, entry]() -> QKeychain::Job* {
            auto* job = new QKeychain::ReadPasswordJob(service);
            job->setKey(entry);
            return job;
        },
        m_timeoutMs);
    if (!o.finished)
        return ReadResult::Failed;
    if (o.error == QKeychain::EntryNotFound)
        return ReadResult::NotFound;
    if (o.error != QKeychain::NoError) {
        m_noBackend = o.error == QKeychain::NoBackendAvailable;
        return ReadResult::Failed;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(o.text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != SecretCipher::KeyBytes)
        return ReadResult::Failed;
    *key = *decoded;
    return ReadResult::Ok;
}

bool KeyringKeyStore::writeKey(const QByteArray& key) {
    m_noBackend = false;
    if (!QCoreApplication::instance() || key.size() != SecretCipher::KeyBytes)
        return false;
    const QString service = m_service;
    const QString entry = m_entry;
    const QString text = QString::fromLatin1(key.toBase64());
    const Outcome o = runJob(
        [service, entry, text]() -> QKeychain::Job* {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setKey(entry);
            job->setTextData(text);
            return job;
        },
        m_timeoutMs);
    m_noBackend = o.finished && o.error == QKeychain::NoBackendAvailable;
    return o.finished && o.error == QKeychain::NoError;
}
