/*
 * Builds replies from text, HTML or raw bytes, and maps a status code to the reason phrase of the
 * status line.
 */
#include "HttpReply.h"

#include "Cp1252Text.h"

HttpReply HttpReply::text(int status, const QString& text) {
    // The text is encoded to Windows-1252 here, which matches the charset named in the content
    // type.
    return bytes(status, Cp1252Text::encode(text), "text/plain; charset=windows-1252");
}

HttpReply HttpReply::html(int status, const QString& html) {
    return bytes(status, html.toUtf8(), "text/html; charset=utf-8");
}

HttpReply HttpReply::bytes(int status, const QByteArray& bytes, const QByteArray& type) {
    // The action stays Answer, with no delay and no close, as the struct's defaults give.
    HttpReply r;
    r.status = status;
    r.body = bytes;
    r.contentType = type;
    return r;
}

QByteArray HttpReply::reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // Any code not listed above, such as 302 or 429, gets the generic phrase "Status".
    default:
        return "Status";
    }
}
