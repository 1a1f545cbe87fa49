/*
 * Checks that FileVersionRecord::read finds a fixed version block anywhere in a file's bytes and
 * turns it into seven texts, also giving the file version alone, or on failure sets a message and
 * leaves the texts empty. block() builds the block as thirteen little-endian 32-bit words, and
 * write() stores bytes in a new file in the temporary folder, which lives as long as the test
 * object. Rows place the block amid filler, at the start, after a false signature or cut short.
 */
#include "platform/base/FileVersionRecord.h"
#include "platform/base/FixedFileInfo.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// The seven texts of a file's version record, read from the fixed block inside the file.
class TestFileVersionRecord : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // ms and ls fill both the file and the product version, so the second and third texts match;
    // each word splits into a high and a low 16-bit part, so ms 0x00030001 and ls 0x0000001B read
    // as 3.1.0.27.
    static QByteArray block(quint32 ms, quint32 ls, quint32 flags, quint32 os, quint32 type, quint32 subtype,
                            quint32 strucVersion = FixedFileInfo::StrucVersion1) {
        const quint32 words[13] = {
            FixedFileInfo::Signature, strucVersion, ms, ls, ms, ls, 0x3F, flags, os, type, subtype, 0, 0};
        // Thirteen words of four bytes give a 52-byte block, filled in place below.
        QByteArray out(sizeof words, '\0');
        for (int i = 0; i < 13; ++i)
            qToLittleEndian<quint32>(words[i], out.data() + i * 4);
        return out;
    }

    QString write(const QByteArray& bytes) {
        // The static counter gives every call its own file name, so no row reads a file an earlier
        // row wrote.
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("program%1").arg(++n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void texts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        // 5000 filler bytes on both sides put the block at an offset, so the reader must scan
        // rather than read from the start.
        const QByteArray code(5000, '\x90');
        QTest::newRow("application in the middle of code")
            << code + block(0x00030001, 0x0000001B, 0, 0x40004, 1, 0) + code
            << QStringList{"1.0", "3.1.0.27", "3.1.0.27", "", "NT-Win32", "App", ""};
        // Flags 0x3F name six flags in one space-separated text, and a high part of 0xFFFF shows
        // as 65535.
        QTest::newRow("flags and parts up to 65535")
            << block(0xFFFF0021, 0x00020003, 0x3F, 0x10004, 2, 0)
            << QStringList{"1.0",
                           "65535.33.2.3",
                           "65535.33.2.3",
                           "Debug PreRel Patched Private Info Special",
                           "DOS-Win32",
                           "DLL",
                           ""};
        QTest::newRow("driver subtype")
            << block(0x00010000, 0, 0x04, 0x20002, 3, 4)
            << QStringList{"1.0", "1.0.0.0", "1.0.0.0", "Patched", "OS/2-16 PM-16", "Driver", "Display drv"};
        // Type 6 gives no subtype text even with subtype 4, which the driver row reads as "Display
        // drv", and flag 0x40 names nothing.
        QTest::newRow("unknown values")
            << block(0x00010000, 0, 0x40, 0x12345, 6, 4)
            << QStringList{"1.0", "1.0.0.0", "1.0.0.0", "", "Unknown", "Unknown", ""};
        // A lone signature (wrong structure version) earlier in the file is passed over.
        QTest::newRow("false start before the block")
            << QByteArray::fromHex("bd04effe00000200") + block(0x00020004, 0x0000005C, 0x01, 0x10001, 7, 0)
            << QStringList{"1.0", "2.4.0.92", "2.4.0.92", "Debug", "DOS-Win16", "Lib", ""};
    }
    void texts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        const FileVersionRecord record = FileVersionRecord::read(write(bytes));
        QVERIFY(record.isValid());
        QVERIFY(record.errorMessage().isEmpty());
        QCOMPARE(record.texts(), texts);
        QCOMPARE(record.fileVersion(), texts[1]);
    }

    void failures_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing"
                                      << "No version information available";
        QTest::newRow("no block") << "plain"
                                  << "No version information available";
        QTest::newRow("a folder") << "folder"
                                  << "Error getting version information";
        // Only 30 of the block's 52 bytes follow the filler, so the block begins but ends with the
        // file, which has its own message.
        QTest::newRow("block cut short") << "short"
                                         << "Error getting fixed file version information";
    }
    void failures() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // For the "missing" row the path stays on a name that is never written.
        QString path = m_dir.filePath(QStringLiteral("nothing-here"));
        if (what == "plain")
            path = write(QByteArray(4096, 'x'));
        else if (what == "folder")
            path = m_dir.path();
        else if (what == "short")
            path = write(QByteArray(100, 'x') + block(0x00010000, 0, 0, 0x40004, 1, 0).left(30));
        const FileVersionRecord record = FileVersionRecord::read(path);
        QVERIFY(!record.isValid());
        QCOMPARE(record.errorMessage(), message);
        // A failed read gives no texts at all and an empty file version.
        QVERIFY(record.texts().isEmpty());
        QVERIFY(record.fileVersion().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileVersionRecord)
#include "tst_fileVersionRecord.moc"
