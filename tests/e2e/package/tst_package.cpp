#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The installation as a user gets it: "cmake --install" into a fresh folder lays out the
// programs, menu entry, icons and AppStream data, and the desktop tools accept them; the
// Debian package carries the same tree, its dependencies come from the shared libraries,
// and lintian finds no error.
class tst_package : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installTree_data();
    void installTree();
    void iconSizes();
    void webEngineOnlyInModule();
    void desktopEntry();
    void desktopFileValidates();
    void metainfoValidates();
    void installedProgramRuns();
    void debianPackage_data();
    void debianPackage();
    void lintianFindsNoError();

private:
    struct Run {
        int status = -1;
        QString out;
    };
    static Run run(const QString& program, const QStringList& args, int timeoutMs = 300000);
    static void addTreeRows();
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
    QTemporaryDir m_packageDir;
    QString m_deb;
};

namespace {
const QString kAppId = QStringLiteral("example.velmora.Velmora");
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
QString buildDir() {
    return qEnvironmentVariable("VELMORA_BINARY_DIR");
}
} // namespace

tst_package::Run tst_package::run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.waitForFinished(timeoutMs);
    r.out = QString::fromUtf8(p.readAll());
    if (p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    return r;
}

void tst_package::initTestCase() {
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "lintian", "dpkg-deb", "cpack"})
        QVERIFY2(
            !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
            qPrintable(QStringLiteral("%1 fehlt: bash scripts/install-deps").arg(QString::fromLatin1(tool))));
    QVERIFY(m_prefix.isValid());
    const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir(),
                                                      QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.status == 0, qPrintable(install.out));

    // Into a folder of its own, so a parallel "cpack" in the build folder is not disturbed.
    const Run cpack =
        run(QStringLiteral("cpack"),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             buildDir() + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_packageDir.path()});
    QVERIFY2(cpack.status == 0, qPrintable(cpack.out));
    const QStringList debs =
        QDir(m_packageDir.path()).entryList({QStringLiteral("velmora_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    QCOMPARE(debs.first(), QStringLiteral("velmora_" VELMORA_VERSION_TEXT "_amd64.deb"));
    m_deb = QDir(m_packageDir.path()).filePath(debs.first());
}

void tst_package::addTreeRows() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind"); // program, link, file
    QTest::newRow("client") << QStringLiteral("lib/velmora/velmora") << QStringLiteral("program");
    QTest::newRow("updater") << QStringLiteral("lib/velmora/VelmoraUpdater") << QStringLiteral("program");
    QTest::newRow("web module") << QStringLiteral("lib/velmora/velmora-web.so") << QStringLiteral("file");
    QTest::newRow("command") << QStringLiteral("bin/velmora") << QStringLiteral("link");
    QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(kAppId)
                                   << QStringLiteral("file");
    QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)
                              << QStringLiteral("file");
    QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)
                                   << QStringLiteral("file");
    for (int size : kIconSizes)
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)
            << QStringLiteral("file");
    QTest::newRow("manual page") << QStringLiteral("share/man/man1/velmora.1.gz") << QStringLiteral("file");
    QTest::newRow("copyright") << QStringLiteral("share/doc/velmora/copyright") << QStringLiteral("file");
    QTest::newRow("changelog") << QStringLiteral("share/doc/velmora/changelog.gz") << QStringLiteral("file");
}

void tst_package::installTree_data() {
    addTreeRows();
}

void tst_package::installTree() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    const QFileInfo info(installed(path));
    QVERIFY2(info.exists(), qPrintable(path));
    if (kind == QLatin1String("program")) {
        QVERIFY(info.isExecutable());
        QVERIFY(!info.isSymLink());
    } else if (kind == QLatin1String("link")) {
        // Relative, so the tree works wherever it is installed; it resolves to the program folder,
        // where oem.inf and the updater sit.
        QVERIFY(info.isSymLink());
        QCOMPARE(info.symLinkTarget(),
                 QFileInfo(installed(QStringLiteral("lib/velmora/velmora"))).absoluteFilePath());
        QVERIFY(!QFile::symLinkTarget(installed(path)).isEmpty());
    } else {
        QVERIFY(info.isFile());
        QVERIFY(info.size() > 0);
    }
}

// The client starts without the web engine; the module beside it brings it along.
void tst_package::webEngineOnlyInModule() {
    const Run client = run(QStringLiteral("ldd"), {installed(QStringLiteral("lib/velmora/velmora"))}, 30000);
    QCOMPARE(client.status, 0);
    QVERIFY2(!client.out.contains(QLatin1String("libQt6WebEngine")), qPrintable(client.out));
    const Run module =
        run(QStringLiteral("ldd"), {installed(QStringLiteral("lib/velmora/velmora-web.so"))}, 30000);
    QCOMPARE(module.status, 0);
    QVERIFY2(module.out.contains(QLatin1String("libQt6WebEngineCore")), qPrintable(module.out));
    QVERIFY2(!module.out.contains(QLatin1String("not found")), qPrintable(module.out));
}

void tst_package::iconSizes() {
    for (int size : kIconSizes) {
        const QImage image(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
    }
}

void tst_package::desktopEntry() {
    // Read by hand: QSettings would take ";" for the start of a comment.
    QFile file(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entry;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entry.insert(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("velmora"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), kAppId);
    QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Network;Office;"));
    // The client's window class (its application name), so its windows group with the entry;
    // the single-instance test reads the class off the running window.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("velmora"));
    QVERIFY(entry.value(QStringLiteral("Comment")).contains(QStringLiteral("versenden")));
}

void tst_package::desktopFileValidates() {
    const Run r = run(QStringLiteral("desktop-file-validate"),
                      {installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("error:")) && !r.out.contains(QStringLiteral("warning:")),
             qPrintable(r.out));
}

void tst_package::metainfoValidates() {
    const Run r = run(QStringLiteral("appstreamcli"),
                      {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--no-color"),
                       installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId))});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("E:")) && !line.startsWith(QLatin1String("W:")),
                 qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Validation was successful")), qPrintable(r.out));
}

void tst_package::installedProgramRuns() {
    const Run r = run(installed(QStringLiteral("bin/velmora")), {QStringLiteral("--version")}, 30000);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("velmora " VELMORA_VERSION_TEXT "\n"));
}

void tst_package::debianPackage_data() {
    addTreeRows();
}

void tst_package::debianPackage() {
    QFETCH(QString, path);
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QCOMPARE(contents.status, 0);
    QVERIFY2(contents.out.contains(QStringLiteral(" ./usr/") + path), qPrintable(contents.out));

    const Run info =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
    QCOMPARE(info.status, 0);
    // From the shared libraries (dpkg-shlibdeps) and the pieces loaded at run time.
    for (const char* package : {"libqt6widgets6", "libqt6webenginewidgets6", "libqt6keychain1", "libsodium23",
                                "libc6", "libqt6webenginecore6-bin", "qt6-translations-l10n"})
        QVERIFY2(info.out.contains(QString::fromLatin1(package)), qPrintable(info.out));
}

void tst_package::lintianFindsNoError() {
    const Run r = run(QStringLiteral("lintian"), {QStringLiteral("--no-cfg"), m_deb});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QLatin1String("E:")), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_package)
#include "tst_package.moc"
