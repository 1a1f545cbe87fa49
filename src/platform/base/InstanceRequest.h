#pragma once

#include <QByteArray>
#include <QString>

// What a later start asks of the running client over the single-instance socket, one line:
// "raise" (come to the front), or "open " and a file path in base64 (come to the front and
// open that MultiSMS list). Anything else, or a line past the limit, is refused.
class InstanceRequest {
public:
    static constexpr int kMaxLine = 16384;

    static QByteArray raise();
    static QByteArray open(const QString& path);

    // True for a request the client knows; *path is the file to open, empty for "raise".
    static bool parse(const QByteArray& line, QString* path);
};
