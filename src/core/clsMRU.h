#pragma once

#include "core/ToolRegistry.h"

#include <QString>
#include <QStringList>

// A list of recently used entries: newest first, no two entries equal without regard to
// case, at most Max() long, kept in the store under the values "1" … "10" of one key.
// Positions count from 1.
class clsMRU {
public:
    explicit clsMRU(const QString& keyPath = QString::fromLatin1(ToolRegistry::kMruKey));

    int Count() const { return int(m_entries.size()); }
    // The entry at a position or with a key; "" when there is none.
    QString Item(int position) const;
    QString Item(const QString& key) const;

    int Max() const { return m_max; }
    // Refuses 0 or less (returns false, the invalid-argument case); otherwise drops entries
    // from the end until at most max remain.
    bool setMax(int max);

    void Add(const QString& text);
    void Remove(int position);
    void Remove(const QString& key);
    void SelectItem(int position);
    void SelectItem(const QString& key);
    // Empties the list; the store is not touched.
    void Clear() { m_entries.clear(); }

    // Replaces the list with the stored one ("1" to "10", skipping empty and repeated values).
    void ReadSettings();
    // Writes the entries under "1", "2", …; nothing else is written or deleted.
    void StoreSettings() const;

    const QStringList& entries() const { return m_entries; }
    QString keyPath() const { return m_keyPath; }

private:
    int indexOfKey(const QString& key) const;
    void moveToFront(int index);

    QString m_keyPath;
    QStringList m_entries;
    int m_max = 4;
};
