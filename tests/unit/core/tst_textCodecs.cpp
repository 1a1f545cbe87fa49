/*
 * Checks two byte-level text routines with data-driven QtTest cases: CMD5::digestHex against fixed
 * hex digests, and Cp1252 encode and decode against known byte strings and a full 0–255 round
 * trip. Each *_data slot fills a table, and its partner slot runs once per row, reading the row
 * with QFETCH. No state is shared between slots.
 */
#include "core/Cp1252.h"
#include "drop/CMD5.h"

#include <QtTest>

// The MD5 digest over low bytes and the Windows-1252 codec.
class tst_textCodecs : public QObject {
    Q_OBJECT
private slots:
    void digestHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << "a"
                           << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest"
                                        << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                                  << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alphanumeric") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                      << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("80 digits") << QString("1234567890").repeated(8) << "57edf4a22be3c955ac49da2e2107b67a";
        // The 55, 56 and 64 byte rows straddle MD5 padding. One 0x80 byte plus an 8-byte length
        // must fit after the data in a 64-byte block, so 55 bytes still need one block, 56 force a
        // second, and 64 fill a block and add a whole padding block.
        QTest::newRow("55 chars") << QString(55, QChar('a')) << "ef1772b6dff9a122358552954ad0df65";
        QTest::newRow("56 chars") << QString(56, QChar('a')) << "3b0c8ac703f828b04c6c197006d17218";
        QTest::newRow("64 chars") << QString(64, QChar('a')) << "014842d480b571495a4a0363793f7367";
        // By the row names, the digest is taken over the low byte of each UTF-16 unit rather than
        // over UTF-8. So U+20AC feeds 0xAC, U+0416 feeds 0x16, and the emoji, stored as two
        // surrogate units, feeds two bytes.
        QTest::newRow("umlauts as single bytes")
            << QString::fromUtf8("äöüß") << "3f5a6ee4b5664f12c5b0a9597f55e04a";
        QTest::newRow("euro as 0xAC") << QString::fromUtf8("€") << "20a7f30fb9f8e145422b66b3d4f4da70";
        QTest::newRow("U+0416 as 0x16") << QString(QChar(0x0416)) << "bf6d6c819ec975b043aec502167c3d15";
        QTest::newRow("beyond the BMP, one byte per unit")
            << QString::fromUtf8("😀") << "c151c5fa0f424dbf71e349896c45ec16";
    }
    void digestHex() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(CMD5().digestHex(text), digest);
    }

    void cp1252RoundTrip() {
        // Every byte value from 0 to 255 must decode to exactly one character and encode back to
        // itself, including bytes the code page leaves without a character.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Cp1252::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(Cp1252::encode(text), all);
    }

    void cp1252_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Hallo 123" << QByteArray("Hallo 123");
        QTest::newRow("umlauts") << QString::fromUtf8("Grüße")
                                 << QByteArray("Gr\xfc\xdf"
                                               "e");
        QTest::newRow("euro") << QString::fromUtf8("5 €") << QByteArray("5 \x80");
        QTest::newRow("quotes and dash") << QString::fromUtf8("„a“ – b…")
                                         << QByteArray("\x84"
                                                       "a\x93 \x96 b\x85");
        // A character outside the code page encodes as '?'.
        QTest::newRow("not in the code page") << QString(QChar(0x0416)) << QByteArray("?");
    }
    void cp1252() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::encode(text), bytes);
        // Decoding is skipped for the U+0416 row because '?' decodes back to '?', not to the
        // original character.
        if (!text.contains(QChar(0x0416)))
            QCOMPARE(Cp1252::decode(bytes), text);
    }
};

QTEST_GUILESS_MAIN(tst_textCodecs)
#include "tst_textCodecs.moc"
