/*
 * Holds TLS session data per peer in one process-wide map behind a mutex, so connections on any
 * thread can look up, store and drop sessions.
 */
#include "net/TlsSessionStore.h"

#include <QHash>
#include <QMutex>

namespace {

struct Sessions {
    QMutex mutex;
    QHash<QString, QByteArray> byPeer;
};

Sessions& sessions() {
    static Sessions s;
    return s;
}

} // namespace

QByteArray TlsSessionStore::sessionFor(const QString& peer) {
    Sessions& s = sessions();
    const QMutexLocker lock(&s.mutex);
    return s.byPeer.value(peer);
}

// An empty session is ignored, so it never replaces one already stored.
void TlsSessionStore::keep(const QString& peer, const QByteArray& session) {
    if (session.isEmpty())
        return;
    Sessions& s = sessions();
    const QMutexLocker lock(&s.mutex);
    s.byPeer.insert(peer, session);
}

void TlsSessionStore::forget(const QString& peer) {
    Sessions& s = sessions();
    const QMutexLocker lock(&s.mutex);
    s.byPeer.remove(peer);
}
