#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// What a GET brought back; ok only for a complete body with a status below 400.
struct FetchResult {
    bool ok = false;
    int status = 0; // HTTP status, 0 when none arrived
    QByteArray body;
    QString error;
    bool cancelled = false; // cancel() ended it
    bool stalled = false;   // no byte arrived for the stall time
    QString text() const;
};
Q_DECLARE_METATYPE(FetchResult)

// Terms of one GET.
struct FetchOptions {
    qint64 maxBytes = 0; // abandoned once more arrive; <= 0: no limit
    int timeoutMs = 0;   // the whole request; <= 0: the default
    int stallMs = 0;     // abandoned when no byte arrives for this long; <= 0: no limit
};
