#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the stand-in does with a request: an answer, possibly late, or one of the faults a
// test asked for.
struct HttpReply {
    enum class Action { Answer, NoAnswer, Reset, Close };

    int status = 200;
    QByteArray contentType = "text/plain; charset=windows-1252";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Action action = Action::Answer;
    int delayMs = 0;
    bool closeAfter = false;

    static HttpReply text(int status, const QString& text); // Windows-1252 plain text
    static HttpReply html(int status, const QString& html); // UTF-8 HTML
    static HttpReply bytes(int status, const QByteArray& bytes, const QByteArray& type);
    static QByteArray reason(int status);
};
