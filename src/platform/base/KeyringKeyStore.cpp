#include "platform/base/KeyringKeyStore.h"

#include "platform/base/SecretCipher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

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

// Runs a QtKeychain job in a local event loop for at most timeoutMs. A job that overruns is
// left to finish (and delete itself) on its own.
Outcome runJob(QKeychain::Job* job, int timeoutMs) {
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* j) {
        outcome->finished = true;
        outcome->error = j->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            outcome->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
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
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_entry);
    const Outcome o = runJob(job, m_timeoutMs);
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
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_entry);
    job->setTextData(QString::fromLatin1(key.toBase64()));
    const Outcome o = runJob(job, m_timeoutMs);
    m_noBackend = o.finished && o.error == QKeychain::NoBackendAvailable;
    return o.finished && o.error == QKeychain::NoError;
}
