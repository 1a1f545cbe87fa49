// The gateway's reply body: split into messages, success detection, the texts shown and logged.
#include "FuzzSupport.h"

#include "core/Cp1252.h"
#include "gateway/GatewayReply.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Windows-1252 decoding turns every byte into one character, so any input reaches the
    // splitter.
    const QString body = Cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList messages = GatewayReply::splitMessages(body);
    // There is one message per semicolon plus one: an empty body gives one empty message, and
    // "a;b;" gives three.
    FUZZ_CHECK(messages.size() == body.count(QLatin1Char(';')) + 1, body);
    // Line feeds and controls that could upset a terminal or a layout never reach the user.
    const auto shownControl = [](QChar c) {
        // Carriage returns and tabs may stay; every other control character must be removed before
        // a message is shown.
        return c.category() == QChar::Other_Control && c != u'\r' && c != u'\t';
    };
    const QString visible = QString(body).removeIf(shownControl);
    for (const QString& m : messages) {
        FUZZ_CHECK(!m.contains(QLatin1Char(';')) && std::none_of(m.cbegin(), m.cend(), shownControl), m);
        // Each message must be a substring of the body with controls removed, so splitting may
        // drop text but never invents it.
        FUZZ_CHECK(visible.contains(m), m);
    }

    const int first = GatewayReply::firstSuccess(messages);
    // -1 means no message succeeded.
    FUZZ_CHECK(first >= -1 && first < messages.size(), body);
    for (int i = 0; i < messages.size(); ++i) {
        const QString& m = messages.at(i);
        const bool success = m.contains(GatewayReply::kSentPhrase, Qt::CaseInsensitive) ||
                             m.contains(GatewayReply::kCreatedPhrase, Qt::CaseInsensitive);
        FUZZ_CHECK(GatewayReply::isSuccess(m) == success, m);
        // Every message before the first success, or every message when there is none, must fail
        // the phrase test.
        if (i < first || first < 0)
            FUZZ_CHECK(!success, m);
        if (i == first)
            FUZZ_CHECK(success, m);
    }

    const QString shown = GatewayReply::replyText(messages);
    // The shown text must end each message with at least one CRLF.
    FUZZ_CHECK(shown.count(QStringLiteral("\r\n")) >= messages.size(), shown);
    const QString log = QStringLiteral("alt\r\n");
    const QString stamp = QStringLiteral("05.03.2024 14:30:12");
    // New bulk lines go in front of the old log, which must stay intact at the end. The first line
    // is the one for the last message, so the messages end up in reverse order at the top.
    const QString grown = GatewayReply::prependBulkLines(log, messages, stamp);
    FUZZ_CHECK(grown.endsWith(log), grown);
    FUZZ_CHECK(grown.startsWith(GatewayReply::bulkLogLine(stamp, messages.last())), grown);
    return 0;
}
