#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Reads one HTTP/1.x response to a POST from bytes that arrive in pieces of any size; whatever
// the split, the same bytes give the same result. Framing it cannot be sure of (lengths that
// disagree, a coding other than chunked, folded lines) fails instead of guessing: a misread reply
// would pair the next request with the wrong answer.
class HttpReplyParser {
public:
    enum class Outcome { NeedMore, Complete, Failed };
    enum class Failure { None, Invalid, TooLarge, Truncated };

    static constexpr qint64 kDefaultMaxBodyBytes = 64 * 1024;
    static constexpr qint64 kMaxHeadBytes = 16 * 1024; // status line, header and trailer lines together
    static constexpr qint64 kMaxChunkLineBytes = 1024;

    explicit HttpReplyParser(qint64 maxBodyBytes = kDefaultMaxBodyBytes);

    // Ready for the next response; the limits stay.
    void reset();
    void setMaxBodyBytes(qint64 bytes) { m_maxBody = bytes > 0 ? bytes : kDefaultMaxBodyBytes; }
    // Whether an HTTP/1.1 reply that does not say "close" leaves the connection open. A plain-HTTP
    // proxy may close after each answer without saying so (tinyproxy does).
    void setPersistentByDefault(bool persistent) { m_persistentByDefault = persistent; }

    Outcome feed(QByteArrayView bytes);
    // The peer closed the connection: ends a reply that runs until the close, fails an unfinished one.
    Outcome endOfInput();

    Outcome outcome() const;
    Failure failure() const { return m_failure; }
    int status() const { return m_status; } // 0 until a final status line arrived
    const QByteArray& body() const { return m_body; }
    // Bytes arrived after the complete response: the connection is out of step.
    bool hasSurplus() const { return m_surplus; }
    // The connection may carry the next request.
    bool reusable() const;

private:
    enum class Phase {
        StatusLine,
        Headers,
        Body,
        UntilClose,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Done,
        Failed
    };

    bool step();
    bool takeLine(QByteArray& line, qint64 limit, bool countAsHead);
    bool onStatusLine(const QByteArray& line);
    bool onHeaderLine(const QByteArray& line);
    bool onHeadEnd();
    bool onChunkSizeLine(const QByteArray& line);
    bool onTrailerLine(const QByteArray& line);
    bool takeBody(qint64& left);
    bool setLength(const QByteArray& values);
    bool succeed();
    bool fail(Failure failure);

    qint64 m_maxBody = kDefaultMaxBodyBytes;
    bool m_persistentByDefault = true;

    Phase m_phase = Phase::StatusLine;
    Failure m_failure = Failure::None;
    QByteArray m_pending;
    qint64 m_headBytes = 0;
    int m_code = 0;
    int m_status = 0;
    bool m_http11 = false;
    QByteArray m_contentLength; // every value seen, comma-joined
    QByteArray m_transferEncoding;
    bool m_hasContentLength = false;
    bool m_hasTransferEncoding = false;
    bool m_closeAsked = false;
    bool m_keepAliveAsked = false;
    bool m_endsWithClose = false;
    qint64 m_left = 0;
    QByteArray m_body;
    bool m_surplus = false;
};
