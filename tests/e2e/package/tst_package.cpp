#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The installation as a user gets it: "cmake --install" into a fresh folder lays out the
// programs, menu entry, file type, icons and AppStream data, and the desktop tools accept
// them. The Debian package (scripts/package: Debian's build flags, built once here and
// reused by every check) carries the same tree plus its conffile, depends on what the
// programs load at run time, passes hardening-check and lintian, installs and purges
// without a trace in a private dpkg root, and is the same bytes when made again.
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
    void programsAnswerWithoutDisplay_data();
    void programsAnswerWithoutDisplay();
    void msmsFilesOpenWithTheClient();
    void manualPages_data();
    void manualPages();
    void debianPackage_data();
    void debianPackage();
    void dependsOnWhatIsLoadedAtRunTime();
    void hardened_data();
    void hardened();
    void debugSymbolsInTheirOwnPackage();
    void installUpgradePurge();
    void reproducible();
    void lintianFindsNoError();

private:
    struct Run {
        int status = -1;
        QString out;
    };
    static Run run(const QString& program, const QStringList& args, int timeoutMs = 300000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static void addTreeRows();
    static void addProgramRows();
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString unpacked(const QString& relative) const { return m_unpacked.filePath(relative); }
    QString makePackage(const QString& outDir) const;
    Run dpkg(const QString& root, const QStringList& args) const;

    QTemporaryDir m_prefix;
    QTemporaryDir m_packageDir;
    QTemporaryDir m_unpacked;
    QString m_deb;
};

namespace {
const QString kAppId = QStringLiteral("example.velmora.Velmora");
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
QString buildDir() {
    return qEnvironmentVariable("VELMORA_BINARY_DIR");
}
QString sourceDir() {
    return qEnvironmentVariable("VELMORA_SOURCE_DIR");
}
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

tst_package::Run tst_package::run(const QString& program, const QStringList& args, int timeoutMs,
                                  const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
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
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "lintian", "dpkg-deb", "cpack",
                             "hardening-check", "dpkg-buildflags", "update-mime-database", "xdg-mime"})
        QVERIFY2(
            !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
            qPrintable(QStringLiteral("%1 fehlt: bash scripts/install-deps").arg(QString::fromLatin1(tool))));
    QVERIFY(m_prefix.isValid());
    const Run install = run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir(),
                                                      QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.status == 0, qPrintable(install.out));

    m_deb = makePackage(m_packageDir.path());
    QVERIFY(!m_deb.isEmpty());
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_unpacked.path()});
    QVERIFY2(unpack.status == 0, qPrintable(unpack.out));
}

// The package as Debian would build it, in a build folder of its own that stays in the build
// tree: the first run compiles, later runs only package again.
QString tst_package::makePackage(const QString& outDir) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_PACKAGE_BUILD_DIR"), buildDir() + QStringLiteral("/package-build"));
    env.insert(QStringLiteral("VELMORA_PACKAGE_OUT"), outDir);
    env.insert(QStringLiteral("VELMORA_SKIP_DEPS"), QStringLiteral("1"));
    const Run made =
        run(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/package")}, 3000000, env);
    if (made.status != 0) {
        qWarning().noquote() << made.out;
        return QString();
    }
    const QStringList debs = QDir(outDir).entryList({QStringLiteral("velmora_*.deb")}, QDir::Files);
    if (debs != QStringList{QStringLiteral("velmora_" VELMORA_VERSION_TEXT "_amd64.deb")}) {
        qWarning() << "packages made:" << debs;
        return QString();
    }
    return QDir(outDir).filePath(debs.first());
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
    QTest::newRow("file type") << QStringLiteral("share/mime/packages/%1.xml").arg(kAppId)
                               << QStringLiteral("file");
    QTest::newRow("file type icon")
        << QStringLiteral("share/icons/hicolor/scalable/mimetypes/application-x-velmora-msms.svg")
        << QStringLiteral("file");
    QTest::newRow("manual page") << QStringLiteral("share/man/man1/velmora.1.gz") << QStringLiteral("file");
    QTest::newRow("German manual page")
        << QStringLiteral("share/man/de/man1/velmora.1.gz") << QStringLiteral("file");
    QTest::newRow("German manual page of velmora-send")
        << QStringLiteral("share/man/de/man1/velmora-send.1.gz") << QStringLiteral("file");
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
    // A .msms list opened from the file manager goes to the client's bulk window.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("velmora %f"));
    QCOMPARE(entry.value(QStringLiteral("MimeType")), QStringLiteral("application/x-velmora-msms;"));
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

void tst_package::addProgramRows() {
    QTest::addColumn<QString>("program");
    QTest::newRow("velmora") << QStringLiteral("lib/velmora/velmora");
    QTest::newRow("VelmoraUpdater") << QStringLiteral("lib/velmora/VelmoraUpdater");
    QTest::newRow("velmora-send") << QStringLiteral("lib/velmora/velmora-send");
    QTest::newRow("velmora-webhost") << QStringLiteral("lib/velmora/velmora-webhost");
}

void tst_package::programsAnswerWithoutDisplay_data() {
    addProgramRows();
    QTest::newRow("velmora-release-sign") << QStringLiteral("velmora-release-sign");
}

// Over SSH, in a script or a package check: German help and the version, no window system
// touched, a clean exit.
void tst_package::programsAnswerWithoutDisplay() {
    QFETCH(QString, program);
    const QString path = program.contains(QLatin1Char('/')) ? installed(program)
                                                            : buildDir() + QStringLiteral("/bin/") + program;
    const QString name = QFileInfo(path).fileName();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(var));
    const Run version = run(path, {QStringLiteral("--version")}, 30000, env);
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, name + QStringLiteral(" " VELMORA_VERSION_TEXT "\n"));
    const Run help = run(path, {QStringLiteral("--help")}, 30000, env);
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.contains(QStringLiteral("Zeigt")) || help.out.contains(QStringLiteral("zeigt")),
             qPrintable(help.out));
    QVERIFY2(!help.out.contains(QStringLiteral("Usage")) && !help.out.contains(QStringLiteral("Displays")),
             qPrintable(help.out));
}

// In a private XDG data folder, as the package's triggers do it system-wide: a .msms file is
// of the product's own type, and the menu entry is what opens it.
void tst_package::msmsFilesOpenWithTheClient() {
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/mime/packages")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/applications")));
    QVERIFY(QFile::copy(installed(QStringLiteral("share/mime/packages/%1.xml").arg(kAppId)),
                        data + QStringLiteral("/mime/packages/%1.xml").arg(kAppId)));
    QVERIFY(QFile::copy(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)),
                        data + QStringLiteral("/applications/%1.desktop").arg(kAppId)));
    const Run mime = run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")}, 60000);
    QVERIFY2(mime.status == 0, qPrintable(mime.out));
    const QString list = home.filePath(QStringLiteral("kunden.msms"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Anna;491701234567;;;\r\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    const Run type = run(QStringLiteral("xdg-mime"),
                         {QStringLiteral("query"), QStringLiteral("filetype"), list}, 30000, env);
    QCOMPARE(type.out.trimmed(), QStringLiteral("application/x-velmora-msms"));
    const Run handler = run(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-velmora-msms")},
        30000, env);
    QCOMPARE(handler.out.trimmed(), kAppId + QStringLiteral(".desktop"));
}

void tst_package::manualPages_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("program");
    QTest::newRow("velmora") << QStringLiteral("velmora") << QStringLiteral("lib/velmora/velmora");
    QTest::newRow("velmora-send") << QStringLiteral("velmora-send")
                                  << QStringLiteral("lib/velmora/velmora-send");
}

// One German text in both places, the same headings in every page, and every option the
// program's --help names.
void tst_package::manualPages() {
    QFETCH(QString, page);
    QFETCH(QString, program);
    const QByteArray plain = readAll(installed(QStringLiteral("share/man/man1/%1.1.gz").arg(page)));
    QVERIFY(!plain.isEmpty());
    QCOMPARE(readAll(installed(QStringLiteral("share/man/de/man1/%1.1.gz").arg(page))), plain);

    const QString source =
        QString::fromUtf8(readAll(sourceDir() + QStringLiteral("/packaging/%1.1").arg(page)));
    QStringList headings;
    for (const QString& line : source.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(".SH ")))
            headings << line.mid(4);
    QCOMPARE(headings, (QStringList{QStringLiteral("NAME"), QStringLiteral("ÜBERSICHT"),
                                    QStringLiteral("BESCHREIBUNG"), QStringLiteral("OPTIONEN"),
                                    QStringLiteral("UMGEBUNG"), QStringLiteral("RÜCKGABEWERT"),
                                    QStringLiteral("DATEIEN"), QStringLiteral("SIEHE AUCH")}));

    const Run help = run(installed(program), {QStringLiteral("--help")}, 30000);
    QCOMPARE(help.status, 0);
    const QRegularExpression option(QStringLiteral("--([a-z][a-z-]+)"));
    QString roff = source;
    roff.remove(QLatin1Char('\\'));
    for (auto it = option.globalMatch(help.out); it.hasNext();) {
        const QString name = it.next().captured(0);
        QVERIFY2(roff.contains(name), qPrintable(page + QStringLiteral(" lacks ") + name));
    }
}

void tst_package::debianPackage_data() {
    addTreeRows();
}

// dpkg-shlibdeps names the linked libraries; what Qt loads as plugins at run time must be named
// by hand (the SQLite driver is only recommended by libqt6sql6: without it the journal is lost).
void tst_package::dependsOnWhatIsLoadedAtRunTime() {
    const Run info =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
    QCOMPARE(info.status, 0);
    QStringList names;
    for (const QString& alternatives : info.out.trimmed().split(QLatin1Char(','))) {
        for (const QString& item : alternatives.split(QLatin1Char('|')))
            names << item.trimmed().section(QLatin1Char(' '), 0, 0);
    }
    for (const char* package :
         {"libqt6sql6-sqlite", "libqt6gui6", "libqt6svg6", "libqt6widgets6", "libqt6webenginewidgets6",
          "libqt6webenginecore6-bin", "libqt6keychain1", "libsodium23", "libc6", "qt6-translations-l10n"})
        QVERIFY2(names.contains(QString::fromLatin1(package)), qPrintable(info.out));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());

    const Run conffiles =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_deb, QStringLiteral("conffiles")});
    QCOMPARE(conffiles.status, 0);
    QCOMPARE(conffiles.out.trimmed(), QStringLiteral("/etc/velmora/oem.inf"));
}

void tst_package::hardened_data() {
    addProgramRows();
    QTest::newRow("web module") << QStringLiteral("lib/velmora/velmora-web.so");
}

// Debian's hardening: stack protector, fortified libc calls, read-only relocations bound at
// start, position-independent code; stripped, the symbols being in the debug package.
// Control-flow marking cannot show: Debian 12's C start files lack it. velmora-send calls
// fortifiable functions only with sizes the compiler checks itself (one-byte read and recv,
// memcpy of known objects), which hardening-check counts as unprotected; that its code was
// compiled with fortify is what the flags check below shows.
void tst_package::hardened() {
    QFETCH(QString, program);
    const QString path = unpacked(QStringLiteral("usr/") + program);
    QStringList args{QStringLiteral("--nocfprotection")};
    if (program.endsWith(QLatin1String("/velmora-send")))
        args << QStringLiteral("--nofortify");
    const Run check = run(QStringLiteral("hardening-check"), args << path, 60000);
    QVERIFY2(check.status == 0, qPrintable(check.out));
    const Run file = run(QStringLiteral("file"), {QStringLiteral("-L"), path}, 30000);
    QVERIFY2(file.out.contains(QStringLiteral(", stripped")), qPrintable(file.out));

    // The flags of that build are Debian's (dpkg-buildflags with hardening=+all).
    const QString cache =
        QString::fromUtf8(readAll(buildDir() + QStringLiteral("/package-build/CMakeCache.txt")));
    for (const char* flag : {"-g -O2", "-fstack-protector-strong", "-D_FORTIFY_SOURCE=2", "-Wl,-z,relro",
                             "-Wl,-z,now", "-ffile-prefix-map="})
        QVERIFY2(cache.contains(QString::fromLatin1(flag)), flag);
    QVERIFY(cache.contains(QStringLiteral("CMAKE_BUILD_TYPE:STRING=None")));
}

void tst_package::debugSymbolsInTheirOwnPackage() {
    const QString ddeb = QDir(m_packageDir.path())
                             .filePath(QStringLiteral("velmora-dbgsym_" VELMORA_VERSION_TEXT "_amd64.ddeb"));
    QVERIFY2(QFileInfo::exists(ddeb),
             qPrintable(QDir(m_packageDir.path()).entryList().join(QLatin1Char(' '))));
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), ddeb});
    QCOMPARE(contents.status, 0);
    // One file of symbols per program, found by its build ID.
    QVERIFY2(contents.out.count(QStringLiteral(".debug\n")) >= 5, qPrintable(contents.out));
    QVERIFY(contents.out.contains(QStringLiteral("./usr/lib/debug/.build-id/")));
}

tst_package::Run tst_package::dpkg(const QString& root, const QStringList& args) const {
    // A dpkg database of its own: nothing of the machine's installation is touched. The package's
    // scripts run outside that root, so their ldconfig is one that does nothing.
    const QString bin = root + QStringLiteral("/test-bin");
    QDir().mkpath(bin);
    QFile ldconfig(bin + QStringLiteral("/ldconfig"));
    if (ldconfig.open(QIODevice::WriteOnly))
        ldconfig.write("#!/bin/sh\nexit 0\n");
    ldconfig.close();
    ldconfig.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    return run(QStringLiteral("dpkg"),
               QStringList{QStringLiteral("--root=") + root, QStringLiteral("--force-not-root"),
                           QStringLiteral("--force-depends"), QStringLiteral("--force-script-chrootless"),
                           QStringLiteral("--log=/dev/null")} +
                   args,
               120000, env);
}

// Install, change the reseller's file, install again (an upgrade keeps the local edit), purge:
// nothing of the package is left.
void tst_package::installUpgradePurge() {
    QTemporaryDir root;
    const QString admin = root.filePath(QStringLiteral("var/lib/dpkg"));
    for (const char* dir : {"info", "updates", "triggers"})
        QVERIFY(QDir().mkpath(admin + QLatin1Char('/') + QLatin1String(dir)));
    for (const char* file : {"status", "available"}) {
        QFile f(admin + QLatin1Char('/') + QLatin1String(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto filesOutsideTheDatabase = [&root] {
        QStringList files;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(root.filePath(QStringLiteral("var/lib/dpkg/"))) &&
                !path.startsWith(root.filePath(QStringLiteral("test-bin/"))))
                files << path.mid(root.path().size());
        }
        return files;
    };

    Run r = dpkg(root.path(), {QStringLiteral("-i"), m_deb});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    const Run listed = dpkg(root.path(), {QStringLiteral("-L"), QStringLiteral("velmora")});
    QVERIFY2(listed.out.contains(QStringLiteral("/etc/velmora/oem.inf\n")), qPrintable(listed.out));
    QVERIFY(listed.out.contains(QStringLiteral("/usr/lib/velmora/installed-by-package\n")));
    // Everything the package put there, and nothing else, is the package's.
    for (const QString& file : filesOutsideTheDatabase())
        QVERIFY2(listed.out.contains(file + QLatin1Char('\n')), qPrintable(file));

    const QString conffile = root.filePath(QStringLiteral("etc/velmora/oem.inf"));
    {
        QFile f(conffile);
        QVERIFY(f.open(QIODevice::Append));
        f.write("[Strings]\r\nProductName=Funkbote\r\n");
    }
    const QByteArray edited = readAll(conffile);
    r = dpkg(root.path(), {QStringLiteral("--force-confold"), QStringLiteral("-i"), m_deb});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    QCOMPARE(readAll(conffile), edited);

    r = dpkg(root.path(), {QStringLiteral("--purge"), QStringLiteral("velmora")});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    QCOMPARE(filesOutsideTheDatabase(), QStringList());
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("etc/velmora"))));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("usr/lib/velmora"))));
}

// Made again from the same commit, the package is the same bytes: every date in it is the
// last commit's, not the build's.
void tst_package::reproducible() {
    QTemporaryDir again;
    const QString second = makePackage(again.path());
    QVERIFY(!second.isEmpty());
    QVERIFY(readAll(second) == readAll(m_deb));
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    const Run epoch = run(QStringLiteral("git"), {QStringLiteral("-C"), sourceDir(), QStringLiteral("log"),
                                                  QStringLiteral("-1"), QStringLiteral("--format=%cd"),
                                                  QStringLiteral("--date=format-local:%Y-%m-%d %H:%M")});
    QVERIFY(!epoch.out.trimmed().isEmpty());
    for (const QString& line : contents.out.trimmed().split(QLatin1Char('\n')))
        QVERIFY2(line.contains(epoch.out.trimmed()), qPrintable(line + QStringLiteral(" / ") + epoch.out));
}

void tst_package::debianPackage() {
    QFETCH(QString, path);
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QCOMPARE(contents.status, 0);
    QVERIFY2(contents.out.contains(QStringLiteral(" ./usr/") + path), qPrintable(contents.out));
}

void tst_package::lintianFindsNoError() {
    const Run r = run(QStringLiteral("lintian"), {QStringLiteral("--no-cfg"), m_deb});
    QVERIFY2(r.status == 0, qPrintable(r.out));
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QLatin1String("E:")), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_package)
#include "tst_package.moc"
