/*
 * Parses one HTTP/1.x response incrementally as a state machine. feed appends bytes to a pending
 * buffer and calls step until it returns false; each step consumes one line or a run of body
 * bytes. The phase moves from the status line through headers to a Content-Length body, a chunked
 * body with trailers, or a body that runs until the peer closes. succeed and fail both return
 * false, so a handler that ends the reply also ends the loop. Limits on head bytes, chunk-size
 * lines and body size are checked before data is kept, and reusable judges from the head and any
 * surplus whether another request may follow.
 */
#include "net/HttpReplyParser.h"

#include <QList>

namespace {

// The token characters allowed in HTTP field names: letters, digits and the listed symbols.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strips only spaces and tabs, the blanks HTTP allows around values, unlike QByteArray::trimmed.
QByteArray trimmedBlanks(QByteArrayView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.sliced(from, to - from).toByteArray();
}

// Repeated headers are joined with commas, so "Content-Length: 5" sent twice gives "5,5", which
// setLength accepts because both values agree.
void appendListValue(QByteArray& list, const QByteArray& value) {
    if (!list.isEmpty())
        list += ',';
    list += value;
}

} // namespace

HttpReplyParser::HttpReplyParser(qint64 maxBodyBytes) {
    setMaxBodyBytes(maxBodyBytes);
}

// Assigning a fresh parser clears every field; the constructor takes only the body cap, so the
// persistence setting is restored by hand.
void HttpReplyParser::reset() {
    const qint64 maxBody = m_maxBody;
    const bool persistent = m_persistentByDefault;
    *this = HttpReplyParser(maxBody);
    m_persistentByDefault = persistent;
}

HttpReplyParser::Outcome HttpReplyParser::outcome() const {
    if (m_phase == Phase::Done)
        return Outcome::Complete;
    return m_phase == Phase::Failed ? Outcome::Failed : Outcome::NeedMore;
}

// An HTTP/1.1 reply with a Content-Length and no Connection header is reusable only with
// persistentByDefault; HTTP/1.0 needs keep-alive. A close, surplus bytes or a body ended by the
// close rule it out.
bool HttpReplyParser::reusable() const {
    if (m_phase != Phase::Done || m_surplus || m_closeAsked || m_endsWithClose)
        return false;
    return (m_http11 && m_persistentByDefault) || m_keepAliveAsked;
}

HttpReplyParser::Outcome HttpReplyParser::feed(QByteArrayView bytes) {
    if (bytes.isEmpty() || m_phase == Phase::Failed)
        return outcome();
    // Bytes after a complete reply are not parsed; they only mark the connection as out of step.
    if (m_phase == Phase::Done) {
        m_surplus = true;
        return outcome();
    }
    m_pending.append(bytes);
    while (step()) {
    }
    // Leftover bytes in the same feed as the reply's end count as surplus too.
    if (m_phase == Phase::Done && !m_pending.isEmpty())
        m_surplus = true;
    if (m_phase == Phase::Done || m_phase == Phase::Failed)
        m_pending.clear();
    return outcome();
}

HttpReplyParser::Outcome HttpReplyParser::endOfInput() {
    if (m_phase == Phase::UntilClose)
        succeed();
    else if (m_phase != Phase::Done && m_phase != Phase::Failed)
        fail(Failure::Truncated);
    return outcome();
}

// One unit of progress; false when more bytes are needed or the reply has ended.
bool HttpReplyParser::step() {
    QByteArray line;
    switch (m_phase) {
    case Phase::StatusLine:
        // takeLine returns false on failure or for want of an LF; either way the loop stops.
        return takeLine(line, kMaxHeadBytes, true) && onStatusLine(line);
    case Phase::Headers:
        return takeLine(line, kMaxHeadBytes, true) && onHeaderLine(line);
    case Phase::Body:
        // takeBody takes at most m_left bytes; if some are still owed, pending is now empty and
        // the next step stops. At zero, succeed ends the reply.
        return takeBody(m_left) && (m_left > 0 || succeed());
    case Phase::UntilClose:
        // Compares against the room left, so a body of exactly the cap passes: with a cap of 65536
        // and 65000 bytes kept, 600 more bytes exceed the 536 left and fail.
        if (m_pending.size() > m_maxBody - m_body.size())
            return fail(Failure::TooLarge);
        m_body += m_pending;
        m_pending.clear();
        return false;
    case Phase::ChunkSize:
        return takeLine(line, kMaxChunkLineBytes, false) && onChunkSizeLine(line);
    case Phase::ChunkData:
        if (!takeBody(m_left))
            return false;
        if (m_left == 0)
            m_phase = Phase::ChunkEnd;
        return true;
    case Phase::ChunkEnd:
        // After a chunk's data only an empty line, the CRLF ending the chunk, may follow.
        if (!takeLine(line, kMaxChunkLineBytes, false))
            return false;
        if (!line.isEmpty())
            return fail(Failure::Invalid);
        m_phase = Phase::ChunkSize;
        return true;
    case Phase::Trailers:
        return takeLine(line, kMaxHeadBytes, true) && onTrailerLine(line);
    case Phase::Done:
    case Phase::Failed:
        return false;
    }
    return false;
}

// One line ended by LF; a CR right before the LF belongs to the ending (a bare LF is taken as
// an ending too). A line that already passes its limit fails at once, so an endless line does
// not wait for its end.
bool HttpReplyParser::takeLine(QByteArray& line, qint64 limit, bool countAsHead) {
    const qsizetype lf = m_pending.indexOf('\n');
    const qint64 used = countAsHead ? m_headBytes : 0;
    const qint64 length = lf < 0 ? m_pending.size() : lf + 1;
    // length includes the LF, and used counts earlier head lines: with 16000 head bytes used, 500
    // pending bytes without an LF already exceed the 384 left and fail. An overlong chunk line is
    // Invalid rather than TooLarge.
    if (length > limit - used) {
        fail(countAsHead ? Failure::TooLarge : Failure::Invalid);
        return false;
    }
    if (lf < 0)
        return false;
    if (countAsHead)
        m_headBytes += length;
    line = m_pending.left(lf);
    m_pending.remove(0, lf + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    // A CR, NUL or LF anywhere else is how one header smuggles in another.
    if (line.contains('\r') || line.contains('\0')) {
        fail(Failure::Invalid);
        return false;
    }
    return true;
}

bool HttpReplyParser::onStatusLine(const QByteArray& line) {
    if (line.isEmpty())
        return true; // empty lines before a status line are ignored
    // HTTP-version SP 3DIGIT [SP reason]
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line[7]) || line[8] != ' ' ||
        !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) ||
        (line.size() > 12 && line[12] != ' '))
        return fail(Failure::Invalid);
    // Any minor version other than 0 is treated as HTTP/1.1.
    m_http11 = line[7] != '0';
    m_code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    // 101 would switch the connection to another protocol; nothing asked for that.
    if (m_code < 100 || m_code > 599 || m_code == 101)
        return fail(Failure::Invalid);
    m_phase = Phase::Headers;
    return true;
}

bool HttpReplyParser::onHeaderLine(const QByteArray& line) {
    if (line.isEmpty())
        return onHeadEnd();
    if (line.startsWith(' ') || line.startsWith('\t'))
        return fail(Failure::Invalid); // a folded line
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
        return fail(Failure::Invalid);
    // Names compare case-insensitively; values keep their case.
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = trimmedBlanks(QByteArrayView(line).sliced(colon + 1));
    if (name == "content-length") {
        m_hasContentLength = true;
        appendListValue(m_contentLength, value);
    } else if (name == "transfer-encoding") {
        m_hasTransferEncoding = true;
        appendListValue(m_transferEncoding, value);
    } else if (name == "connection" || name == "proxy-connection") {
        // Connection options are a comma list; Proxy-Connection counts the same, and close or
        // keep-alive in any header sticks for the reply.
        for (const QByteArray& token : value.split(',')) {
            const QByteArray option = trimmedBlanks(token).toLower();
            m_closeAsked = m_closeAsked || option == "close";
            m_keepAliveAsked = m_keepAliveAsked || option == "keep-alive";
        }
    }
    return true;
}

bool HttpReplyParser::onHeadEnd() {
    // Header flags are cleared for the final head, but m_headBytes is not, so interim heads count
    // toward the head limit.
    if (m_code < 200) {
        // An interim answer (100 Continue); the final one follows with a head of its own.
        m_phase = Phase::StatusLine;
        m_contentLength.clear();
        m_transferEncoding.clear();
        m_hasContentLength = m_hasTransferEncoding = m_closeAsked = m_keepAliveAsked = false;
        return true;
    }
    m_status = m_code;
    if (m_hasTransferEncoding) {
        // Anything but plain chunked leaves the body's end unknown; with a length beside it, the
        // two framings may disagree about where the next response starts.
        if (!m_http11 || m_hasContentLength || trimmedBlanks(m_transferEncoding).toLower() != "chunked")
            return fail(Failure::Invalid);
    } else if (m_hasContentLength && !setLength(m_contentLength)) {
        return false;
    }
    // No body even if a Content-Length was given; that length has still been checked above.
    if (m_code == 204 || m_code == 304)
        return succeed();
    if (m_hasTransferEncoding) {
        m_phase = Phase::ChunkSize;
        return true;
    }
    // Without a framing header the body ends with the close, which also makes the connection
    // unreusable.
    if (!m_hasContentLength) {
        m_endsWithClose = true;
        m_phase = Phase::UntilClose;
        return true;
    }
    if (m_left == 0)
        return succeed();
    m_phase = Phase::Body;
    return true;
}

// Every Content-Length value must be the same number; a number beyond the cap fails before
// it could overflow anything.
bool HttpReplyParser::setLength(const QByteArray& values) {
    qint64 length = -1;
    for (const QByteArray& raw : values.split(',')) {
        const QByteArray text = trimmedBlanks(raw);
        if (text.isEmpty())
            return fail(Failure::Invalid);
        qint64 value = 0;
        bool tooLarge = false;
        for (char c : text) {
            if (!isDigit(c))
                return fail(Failure::Invalid);
            // Stops before value * 10 + digit could pass the cap: with a cap of 65536, "65537"
            // reaches 6553, and 6553 > (65536 - 7) / 10 = 6552 marks it too large, while "65536"
            // passes.
            if (!tooLarge && value > (m_maxBody - (c - '0')) / 10)
                tooLarge = true;
            if (!tooLarge)
                value = value * 10 + (c - '0');
        }
        // Every oversized value becomes cap + 1, so two oversized values still compare equal and
        // fail as TooLarge rather than Invalid.
        if (tooLarge)
            value = m_maxBody + 1;
        if (length >= 0 && value != length)
            return fail(Failure::Invalid);
        length = value;
    }
    if (length > m_maxBody)
        return fail(Failure::TooLarge);
    m_left = length;
    return true;
}

bool HttpReplyParser::onChunkSizeLine(const QByteArray& line) {
    // chunk-size [BWS ";" extensions]
    qsizetype i = 0;
    qint64 size = 0;
    // The room left under the cap bounds the sum of all chunks; with 100 bytes of room, "ff" grows
    // to 255 and fails on its second digit, before the value can grow further.
    const qint64 room = m_maxBody - m_body.size();
    for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
        size = size * 16 + hexValue(line[i]);
        if (size > room)
            return fail(Failure::TooLarge);
    }
    if (i == 0)
        return fail(Failure::Invalid);
    // A chunk extension after ";" is ignored: "1a ; name=x" is accepted, "1a x" fails.
    const QByteArray rest = trimmedBlanks(QByteArrayView(line).sliced(i));
    if (!rest.isEmpty() && !rest.startsWith(';'))
        return fail(Failure::Invalid);
    m_left = size;
    // A zero-size chunk ends the data; trailers, then an empty line, follow.
    m_phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
    return true;
}

bool HttpReplyParser::onTrailerLine(const QByteArray& line) {
    // Trailer lines are only checked for form; the empty line completes the reply.
    if (line.isEmpty())
        return succeed();
    const qsizetype colon = line.indexOf(':');
    if (line.startsWith(' ') || line.startsWith('\t') || colon <= 0 ||
        !isToken(QByteArrayView(line).first(colon)))
        return fail(Failure::Invalid);
    return true; // trailers carry nothing this client uses
}

bool HttpReplyParser::takeBody(qint64& left) {
    if (m_pending.isEmpty())
        return false;
    // Takes what has arrived up to what is owed and returns true even for a partial take; callers
    // look at left to see whether the run is over.
    const qsizetype take = qsizetype(qMin<qint64>(left, m_pending.size()));
    m_body += QByteArrayView(m_pending).first(take);
    m_pending.remove(0, take);
    left -= take;
    return true;
}

bool HttpReplyParser::succeed() {
    m_phase = Phase::Done;
    return false;
}

bool HttpReplyParser::fail(Failure failure) {
    // Returning false lets each handler end with return fail(...) and stops the step loop in the
    // same stroke.
    m_phase = Phase::Failed;
    m_failure = failure;
    m_body.clear(); // how much arrived before the fault depends on how the bytes were split
    return false;
}
