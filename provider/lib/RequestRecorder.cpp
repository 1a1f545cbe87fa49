/*
 * Keeps up to 20000 requests per endpoint while enabled, dropping the oldest first once an
 * endpoint is full; an empty endpoint name clears every endpoint.
 */
#include "RequestRecorder.h"

void RequestRecorder::record(const QString& endpoint, const Entry& entry) {
    if (!m_enabled)
        return;
    QList<Entry>& list = m_entries[endpoint];
    if (list.size() >= kMaxPerEndpoint)
        list.removeFirst();
    list.append(entry);
}

void RequestRecorder::clear(const QString& endpoint) {
    if (endpoint.isEmpty())
        m_entries.clear();
    else
        m_entries.remove(endpoint);
}
