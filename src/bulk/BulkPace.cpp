/*
 * Spaces bulk requests. The rate is stored with the registry settings and clamped to
 * 0..kMaxPerMinute. A pace object tells how long to wait since the last markSent, so the caller
 * must call markSent after each request.
 */
#include "bulk/BulkPace.h"

#include "core/ToolRegistry.h"

#include <QtGlobal>

namespace {
const QString kValue = QStringLiteral("BulkPacePerMinute");
}

int BulkPace::storedPerMinute() {
    bool ok = false;
    const int n = ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kAppKey), kValue).toInt(&ok);
    // A missing or non-numeric stored value gives 0, which means no pace.
    return ok ? qBound(0, n, kMaxPerMinute) : 0;
}

bool BulkPace::store(int perMinute) {
    return ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), kValue,
                                  QString::number(qBound(0, perMinute, kMaxPerMinute)));
}

BulkPace::BulkPace(int perMinute) : m_perMinute(qBound(0, perMinute, kMaxPerMinute)) {}

qint64 BulkPace::waitBeforeNext() const {
    if (m_perMinute == 0 || !m_sinceLast.isValid())
        return 0;
    // For example, 120 per minute gives 500 ms. The zero rate has already returned, so this never
    // divides by zero.
    const qint64 interval = 60000 / m_perMinute;
    return qMax<qint64>(0, interval - m_sinceLast.elapsed());
}

void BulkPace::markSent() {
    m_sinceLast.start();
}
