// The stand-in's reading of a request head: what it accepts is a well-formed request whose
// parts, written out again, read the same.
#include "FuzzSupport.h"

#include "HttpConnection.h"

namespace {

// The HTTP token characters: ASCII letters and digits plus the listed punctuation. An empty string
// is not a token.
bool isToken(const QByteArray& s) {
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!(QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80) &&
            !QByteArray("!#$%&'*+-.^_`|~").contains(c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    HttpRequest request;
    qint64 length = -1;
    int status = 0;
    QString reason;
    // A refused head must name status 400 or 501 and give a reason with the German error prefix.
    if (!HttpConnection::parseHead(head, &request, &length, &status, &reason)) {
        FUZZ_CHECK(status == 400 || status == 501, QString::number(status));
        FUZZ_CHECK(reason.startsWith(QStringLiteral("Fehler: ")), reason);
        return 0;
    }
    FUZZ_CHECK(isToken(request.method), QString::fromLatin1(request.method));
    FUZZ_CHECK(request.target.startsWith('/') && !request.target.contains(' '),
               QString::fromLatin1(request.target));
    FUZZ_CHECK(request.version == "HTTP/1.1" || request.version == "HTTP/1.0",
               QString::fromLatin1(request.version));
    // Path and query must rebuild the target exactly; "/a?b" only passes with path "/a" and query
    // "b".
    FUZZ_CHECK(request.path() + (request.target.contains('?') ? "?" + request.query() : QByteArray()) ==
                   request.target,
               QString::fromLatin1(request.target));
    // An accepted head never carries transfer-encoding and never leaves the length negative.
    FUZZ_CHECK(length >= 0 && request.header("transfer-encoding").isEmpty(), QString::number(length));
    const QByteArray lengthText = request.header("content-length");
    // A missing content-length means a body length of 0.
    FUZZ_CHECK(length == (lengthText.isEmpty() ? 0 : lengthText.toLongLong()), QString::number(length));

    // Rebuilt with CRLF between lines and no closing blank line, so the parser must also accept a
    // head without one.
    QByteArray again = request.method + ' ' + request.target + ' ' + request.version;
    for (const auto& h : request.headers) {
        // Stored header names are lower-case tokens, and values are trimmed and free of line
        // feeds.
        FUZZ_CHECK(isToken(h.first) && h.first == h.first.toLower(), QString::fromLatin1(h.first));
        FUZZ_CHECK(!h.second.contains('\n') && h.second == h.second.trimmed(), QString::fromLatin1(h.second));
        again += "\r\n" + h.first + ": " + h.second;
    }
    HttpRequest second;
    qint64 secondLength = -1;
    // status and reason are reused here, so a refusal's reason ends up in the printed detail.
    FUZZ_CHECK(HttpConnection::parseHead(again, &second, &secondLength, &status, &reason),
               QString::fromLatin1(again) + reason);
    FUZZ_CHECK(second.method == request.method && second.target == request.target &&
                   second.version == request.version && second.headers == request.headers &&
                   secondLength == length,
               QString::fromLatin1(again));
    return 0;
}
