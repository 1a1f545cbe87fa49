#include "bulk/BulkNumber.h"

#include "bulk/BulkRun.h"

namespace BulkNumber {

bool isDialable(const QString& sentNumber) {
    const qsizetype n = sentNumber.size();
    if (n < 2 + 7 || n > 2 + 15 || !sentNumber.startsWith(QLatin1String("00")) || sentNumber.at(2) == u'0')
        return false;
    for (QChar c : sentNumber) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString fromImported(const QString& raw) {
    // "+49 (0)170 ..." : the national zero in brackets is not dialled from abroad.
    QString text = raw.trimmed();
    text.remove(QLatin1String("(0)"));
    QString n;
    n.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'-' || c == u'.' || c == u'(' || c == u')')
            continue;
        n.append(c);
    }
    if (n.startsWith(u'+'))
        n.replace(0, 1, QStringLiteral("00"));
    return BulkRun::recipientNumber(n);
}

} // namespace BulkNumber
