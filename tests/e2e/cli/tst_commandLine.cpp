/*
 * Launches each built program as a child with the display variables removed and compares its exit
 * status, stdout and stderr against a data table. answers_data lists rows for help, version,
 * unknown options, stray words and the missing screen. answers sends each row through run and
 * applies the same checks to every row: an empty expectation demands empty output, and a non-empty
 * stderr expectation demands exactly one newline-terminated line.
 */
#include <QProcess>
#include <QTest>

// The programs' command lines, run as a user would over SSH: no screen, no platform
// plug-in chosen. Help and version answer on stdout, mistakes get one German line and status 2,
// and a program that needs a screen says so instead of aborting in Qt's plug-in loader.
class tst_commandLine : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();

private:
    struct Run {
        // Stays -1 when the child timed out or did not exit normally; out and err then stay empty.
        int status = -1;
        QString out;
        QString err;
    };
    static Run run(const QString& program, const QStringList& args);
};

tst_commandLine::Run tst_commandLine::run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the child could find a screen or a chosen platform plug-in, and the
    // no-screen rows would not hold. VELMORA_DEBUG is removed so it is not inherited from the
    // test's environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VELMORA_DEBUG"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_BIN_DIR "/") + program, args);
    Run r;
    // Each program gets sixty seconds. A timeout or crash returns the default Run with status -1,
    // which no row expects.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void tst_commandLine::answers_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stdoutHas"); // "" : stdout must be empty
    QTest::addColumn<QString>("stderrHas"); // "" : stderr must be empty; else exactly one line

    const QString version = QStringLiteral(VELMORA_VERSION_TEXT);
    // Every row in this loop is repeated for each of the five programs.
    for (const QString& program :
         {QStringLiteral("velmora"), QStringLiteral("VelmoraUpdater"), QStringLiteral("velmora-provider"),
          QStringLiteral("velmora-send"), QStringLiteral("velmora-webhost")}) {
        const QByteArray p = program.toLatin1();
        QTest::newRow(p + " --help") << program << QStringList{QStringLiteral("--help")} << 0
                                     << QStringLiteral("Aufruf: ") << QString();
        // -h is checked by a different help line than --help, the one describing the version
        // option.
        QTest::newRow(p + " -h") << program << QStringList{QStringLiteral("-h")} << 0
                                 << QStringLiteral("Zeigt die Versionsnummer an.") << QString();
        // stdout must hold the program name, one space, the build's version text and a newline,
        // for example "velmora-send " followed by the version.
        QTest::newRow(p + " --version")
            << program << QStringList{QStringLiteral("--version")} << 0
            << program + QLatin1Char(' ') + version + QLatin1Char('\n') << QString();
        // Unknown long and short options both end with status 2 and the option in German quotation
        // marks on stderr.
        QTest::newRow(p + " unknown long") << program << QStringList{QStringLiteral("--gibtsnicht")} << 2
                                           << QString() << QStringLiteral("Unbekannte Option „--gibtsnicht“");
        QTest::newRow(p + " unknown short") << program << QStringList{QStringLiteral("-q")} << 2 << QString()
                                            << QStringLiteral("Unbekannte Option „-q“");
        // The client takes one list file, the page host its link schemes.
        const QStringList stray = program == QLatin1String("velmora")
                                      ? QStringList{QStringLiteral("liste.msms"), QStringLiteral("senden")}
                                      : QStringList{QStringLiteral("senden")};
        // The page host takes words as link schemes, so a stray word is no mistake for it and it
        // gets no such row. velmora's first word is its list file, so only "senden" is unexpected.
        if (program != QLatin1String("velmora-webhost"))
            QTest::newRow(p + " stray word")
                << program << stray << 2 << QString() << QStringLiteral("Unerwartetes Argument „senden“");
        // A bad option wins over --help: status 2 and a pointer to the help on stderr instead of
        // the help itself.
        QTest::newRow(p + " bad option before help")
            << program << QStringList{QStringLiteral("--gibtsnicht"), QStringLiteral("--help")} << 2
            << QString() << QStringLiteral("Hilfe: ");
    }
    // The release tool of the publisher, outside the package: German help and its version.
    QTest::newRow("velmora-release-sign --help")
        << QStringLiteral("velmora-release-sign") << QStringList{QStringLiteral("--help")} << 0
        << QStringLiteral("Aufruf: velmora-release-sign") << QString();
    QTest::newRow("velmora-release-sign --version")
        << QStringLiteral("velmora-release-sign") << QStringList{QStringLiteral("--version")} << 0
        << QStringLiteral("velmora-release-sign ") + version + QLatin1Char('\n') << QString();
    // Even with a valid list argument, no screen means status 1 and one stderr line led by the
    // program name.
    QTest::newRow("velmora with a list, without a screen")
        << QStringLiteral("velmora") << QStringList{QStringLiteral("liste.msms")} << 1 << QString()
        << QStringLiteral("velmora: Kein Bildschirm gefunden");
    QTest::newRow("velmora-webhost with link schemes, without a screen")
        << QStringLiteral("velmora-webhost")
        << QStringList{QStringLiteral("telefon"), QStringLiteral("close")} << 1 << QString()
        << QStringLiteral("velmora-webhost: Kein Bildschirm gefunden");
    for (const QString& program : {QStringLiteral("velmora"), QStringLiteral("VelmoraUpdater")}) {
        QTest::newRow(program.toLatin1() + " without a screen")
            << program << QStringList() << 1 << QString()
            << program + QStringLiteral(": Kein Bildschirm gefunden");
        // With --debug the expected text lacks the program prefix; answers only requires stderr to
        // contain it somewhere.
        QTest::newRow(program.toLatin1() + " --debug without a screen")
            << program << QStringList{QStringLiteral("--debug")} << 1 << QString()
            << QStringLiteral("Kein Bildschirm gefunden");
    }
}

void tst_commandLine::answers() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);

    const Run r = run(program, args);
    QCOMPARE(r.status, status);
    // An empty expectation is strict: any stdout at all fails the row.
    if (stdoutHas.isEmpty())
        QCOMPARE(r.out, QString());
    else
        QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
    if (stderrHas.isEmpty()) {
        QCOMPARE(r.err, QString());
    } else {
        // startsWith is already covered by contains, so together they accept the expected text
        // anywhere in stderr.
        QVERIFY2(r.err.startsWith(stderrHas) || r.err.contains(stderrHas), qPrintable(r.err));
        // Exactly one newline, and it is the last character: a single line with nothing after it.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.endsWith(QLatin1Char('\n')), qPrintable(r.err));
    }
}

// The test itself creates no GUI application, like the children it runs without a screen.
QTEST_GUILESS_MAIN(tst_commandLine)
#include "tst_commandLine.moc"
