/*
 * Keeps recent entries newest first, unique without regard to case, and mirrors them to numbered
 * values of one store key. Add and SelectItem reorder through indexOfKey and moveToFront instead
 * of inserting copies; public positions count from 1.
 */
#include "core/clsMRU.h"

namespace {
constexpr int kStoredValues = 10;
}

clsMRU::clsMRU(const QString& keyPath) : m_keyPath(keyPath) {}

int clsMRU::indexOfKey(const QString& key) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString clsMRU::Item(int position) const {
    if (position < 1 || position > m_entries.size())
        return QStringLiteral("");
    return m_entries[position - 1];
}

QString clsMRU::Item(const QString& key) const {
    const int i = indexOfKey(key);
    return i < 0 ? QStringLiteral("") : m_entries[i];
}

bool clsMRU::setMax(int max) {
    if (max <= 0)
        return false;
    m_max = max;
    while (m_entries.size() > m_max)
        m_entries.removeLast();
    return true;
}

void clsMRU::moveToFront(int index) {
    // A failed lookup's -1 and other out-of-range indexes do nothing, so the SelectItem overloads
    // pass their results through unchecked.
    if (m_entries.size() < 2 || index < 0 || index >= m_entries.size())
        return;
    m_entries.move(index, 0);
}

void clsMRU::Add(const QString& text) {
    if (m_entries.isEmpty()) {
        m_entries.append(text);
        return;
    }
    const int existing = indexOfKey(text);
    // A repeat keeps its stored spelling: adding "abc" while "ABC" is listed only moves "ABC" to
    // the front.
    if (existing >= 0) {
        moveToFront(existing);
        return;
    }
    m_entries.prepend(text);
    // With the default maximum of 4, a fifth distinct entry drops the oldest one at the end.
    if (m_entries.size() > m_max)
        m_entries.removeLast();
}

void clsMRU::Remove(int position) {
    if (position >= 1 && position <= m_entries.size())
        m_entries.removeAt(position - 1);
}

void clsMRU::Remove(const QString& key) {
    const int i = indexOfKey(key);
    if (i >= 0)
        m_entries.removeAt(i);
}

void clsMRU::SelectItem(int position) {
    moveToFront(position - 1);
}

void clsMRU::SelectItem(const QString& key) {
    moveToFront(indexOfKey(key));
}

void clsMRU::ReadSettings() {
    const ToolRegistry::Batch batch;
    m_entries.clear();
    for (int i = 1; i <= kStoredValues; ++i) {
        const QString value = ToolRegistry::getValue(m_keyPath, QString::number(i));
        // Case-insensitive repeats are skipped, so the lower-numbered stored value wins.
        if (!value.isEmpty() && indexOfKey(value) < 0)
            m_entries.append(value);
    }
}

void clsMRU::StoreSettings() const {
    const ToolRegistry::Batch batch;
    for (int i = 0; i < m_entries.size(); ++i)
        ToolRegistry::setValue(m_keyPath, QString::number(i + 1), m_entries[i]);
}
