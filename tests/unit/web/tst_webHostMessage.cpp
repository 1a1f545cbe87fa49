/*
 * Checks the framing of messages passed between processes for the web host: a 4-byte big-endian
 * body length, then a body written with QDataStream holding the command, the view number, an
 * argument count and the arguments as QVariants. take() removes one whole frame from the front of
 * a buffer, returns nothing while a frame is incomplete, and sets its flag when a frame is
 * malformed. Round trips use encode(); hostile frames are written by hand, with framed() adding
 * the length and body() writing a valid command and view before the part under test.
 */
#include "ui/web/WebHostMessage.h"

#include <QDataStream>
#include <QtEndian>
#include <QtTest>

namespace {

// For a 10-byte body the prefix is 00 00 00 0A, followed by the body.
QByteArray framed(const QByteArray& body) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// A message body written by hand: command, view, then whatever the caller appends.
QByteArray body(const std::function<void(QDataStream&)>& rest) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so the hand-written bytes do not depend on the default stream version of the Qt
    // running the test.
    out.setVersion(QDataStream::Qt_6_0);
    // A plain command and view 1, so only what the caller appends is under test.
    out << QStringLiteral("navigate") << quint32(1);
    rest(out);
    return bytes;
}

} // namespace

class tst_webHostMessage : public QObject {
    Q_OBJECT
private slots:
    // Covers no arguments, an unsigned number with a non-ASCII string, a bool, ints including a
    // negative one, and 64-bit unsigned and signed values.
    void roundTrip_data() {
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("none") << QVariantList{};
        QTest::newRow("question and address")
            << QVariantList{quint32(7), QStringLiteral("telefon://Jörg@0170 €")};
        QTest::newRow("answer") << QVariantList{quint32(7), true};
        QTest::newRow("size") << QVariantList{400, -1};
        QTest::newRow("window id") << QVariantList{qulonglong(0x1234567890ULL), qlonglong(-5)};
    }
    void roundTrip() {
        QFETCH(QVariantList, args);
        const WebHostMessage sent{QStringLiteral("navigate"), 3, args};
        // Two frames in one read, the second cut short: the first comes whole, the rest waits.
        QByteArray buffer = sent.encode() + sent.encode().left(6);
        // Starts true, so the check below shows that take() cleared it.
        bool broken = true;
        const std::optional<WebHostMessage> got = WebHostMessage::take(buffer, &broken);
        QVERIFY(!broken);
        QVERIFY(got);
        QCOMPARE(got->command, sent.command);
        QCOMPARE(got->view, sent.view);
        QCOMPARE(got->args, args);
        // Only 6 bytes of the next frame are there, so take() returns nothing, does not mark the
        // buffer broken, and leaves those 6 bytes in place.
        QVERIFY(!WebHostMessage::take(buffer, &broken));
        QVERIFY(!broken);
        QCOMPARE(buffer.size(), 6);
    }

    void hostileFramesAreBroken_data() {
        QTest::addColumn<QByteArray>("frame");
        // A count of 2^32-1 with no values after it must be refused from the count alone.
        QTest::newRow("list claims 2^32-1 values")
            << framed(body([](QDataStream& out) { out << quint32(0xFFFFFFFF); }));
        QTest::newRow("more values than any message has") << framed(body([](QDataStream& out) {
            out << quint32(9);
            for (int i = 0; i < 9; ++i)
                out << QVariant(i);
        }));
        QTest::newRow("nested list claims 2^32-1 values") << framed(body([](QDataStream& out) {
            // Writes one argument by hand as a QVariant header, namely the type id for a list and
            // a not-null flag of 0, followed by a list length of 2^32-1 with no elements.
            out << quint32(1) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0xFFFFFFFF);
        }));
        QTest::newRow("value of a kind the protocol never sends")
            << framed(body([](QDataStream& out) { out << quint32(1) << QVariant(QByteArray(10, 'x')); }));
        // A string header claiming 0x7FFFFFFE bytes, with none following in the frame.
        QTest::newRow("string longer than the frame") << framed(body([](QDataStream& out) {
            out << quint32(1) << quint32(QMetaType::QString) << qint8(0) << quint32(0x7FFFFFFE);
        }));
        // A complete message with no arguments, followed by one extra byte inside the frame.
        QTest::newRow("bytes after the message")
            << framed(body([](QDataStream& out) { out << quint32(0) << quint8(1); }));
        // A length prefix of 0x7FFFFFFF with no body at all: it must count as broken, not as a
        // frame still waiting for its bytes.
        QTest::newRow("frame beyond the limit") << QByteArray("\x7f\xff\xff\xff", 4);
    }
    void hostileFramesAreBroken() {
        QFETCH(QByteArray, frame);
        // Starts false, so only take() can set it.
        bool broken = false;
        QVERIFY(!WebHostMessage::take(frame, &broken));
        QVERIFY(broken);
    }
};

QTEST_GUILESS_MAIN(tst_webHostMessage)
#include "tst_webHostMessage.moc"
