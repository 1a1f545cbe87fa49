#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Requests as they arrived, per endpoint, for tests that check the exact bytes a client sent.
// Kept in memory only (they hold passwords) and only when switched on.
class RequestRecorder {
public:
    struct Entry {
        QByteArray target;
        QByteArray raw;
        QByteArray body;
    };

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void record(const QString& endpoint, const Entry& entry);
    QList<Entry> entries(const QString& endpoint) const { return m_entries.value(endpoint); }
    void clear(const QString& endpoint); // every endpoint when empty

private:
    static constexpr int kMaxPerEndpoint = 20000;
    bool m_enabled = false;
    QHash<QString, QList<Entry>> m_entries;
};
