// The gateway client's reply framing: whatever the split of the same bytes into reads, the
// result is the same, and nothing beyond the cap is ever kept.
#include "FuzzSupport.h"

#include "net/HttpReplyParser.h"

#include <algorithm>
#include <vector>

namespace {

// The cap is small so that short inputs can already reach it.
constexpr qint64 kCap = 512;

// Everything the parser exposes, so two runs over the same bytes can be compared as a whole.
struct Seen {
    HttpReplyParser::Outcome outcome;
    HttpReplyParser::Failure failure;
    int status;
    QByteArray body;
    bool reusable;
    bool operator==(const Seen& o) const {
        return outcome == o.outcome && failure == o.failure && status == o.status && body == o.body &&
               reusable == o.reusable;
    }
};

// Feeds the reply in slices that end at each cut. The cuts must be sorted and lie within 0..size;
// a repeated cut feeds an empty slice.
Seen read(const QByteArray& reply, const std::vector<qsizetype>& cuts, bool closed) {
    HttpReplyParser p(kCap);
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        p.feed(QByteArrayView(reply).sliced(from, cut - from));
        from = cut;
    }
    // The bytes after the last cut; with no cuts this is the whole reply in one read.
    p.feed(QByteArrayView(reply).sliced(from));
    // Only a closed connection signals the end of input, so both the open and the closed cases are
    // tried.
    if (closed)
        p.endOfInput();
    return {p.outcome(), p.failure(), p.status(), p.body(), p.reusable()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // Up to 8 cut points, each built from two numbers into 0..65535.
    const int cutCount = in.number(0, 8);
    std::vector<int> raw;
    for (int i = 0; i < cutCount; ++i)
        raw.push_back(in.number(0, 255) * 256 + in.number(0, 255));
    const QByteArray reply = in.rest();
    std::vector<qsizetype> cuts;
    for (int r : raw)
        cuts.push_back(reply.isEmpty() ? 0 : r % (reply.size() + 1));
    // Sorting is required because read() slices from the previous cut to the next one.
    std::sort(cuts.begin(), cuts.end());
    // Cuts after every byte, so each read carries a single byte.
    std::vector<qsizetype> everyByte;
    for (qsizetype i = 1; i < reply.size(); ++i)
        everyByte.push_back(i);

    for (bool closed : {false, true}) {
        const Seen whole = read(reply, {}, closed);
        FUZZ_CHECK(read(reply, cuts, closed) == whole, QString::fromLatin1(reply.toHex()));
        FUZZ_CHECK(read(reply, everyByte, closed) == whole, QString::fromLatin1(reply.toHex()));
        FUZZ_CHECK(whole.body.size() <= kCap, QString::number(whole.body.size()));
        if (whole.outcome == HttpReplyParser::Outcome::Complete) {
            FUZZ_CHECK(whole.status >= 200 && whole.status <= 599, QString::number(whole.status));
            if (whole.status == 204 || whole.status == 304)
                FUZZ_CHECK(whole.body.isEmpty(), QString::fromLatin1(reply.toHex()));
        } else {
            // A reply that did not complete must never be offered for reuse.
            FUZZ_CHECK(!whole.reusable, QString::fromLatin1(reply.toHex()));
        }
        // Once the input is closed, the parser must have decided one way or the other.
        if (closed)
            FUZZ_CHECK(whole.outcome != HttpReplyParser::Outcome::NeedMore,
                       QString::fromLatin1(reply.toHex()));
    }
    return 0;
}
