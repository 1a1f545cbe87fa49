/*
 * Tests UpdateCheck, which asks the server for the current version and compares it with the
 * program's own number. The result comes through finished(bool): whether the new-version notice is
 * due. When the answer is missing or unreadable, the check shows the connection window through the
 * prompter, where the user can retry, open settings or end the program. A ProviderProcess serves
 * the version address and can inject faults, and initTestCase points the program folder and mUrls
 * at it. init resets the faults and the version text before each function. ScriptedPrompter
 * records dialogs and messages without showing them and answers each queued dialog with the next
 * callback in turn.
 */
#include "VelmoraResources.h"
#include "common/OtherUser.h"
#include "common/ProviderProcess.h"
#include "common/ScriptedPrompter.h"
#include "core/VersionNumber.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "platform/base/ProgramFolder.h"
#include "ui/info/UpdateCheck.h"
#include "ui/info/frmNoInternet.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

// A row whose text parseServerText rejects ends the whole run with qFatal, rather than failing
// just that row.
qint32 version(const QString& text) {
    qint32 n = 0;
    if (!VersionNumber::parseServerText(text, &n))
        qFatal("bad version in test table: %s", qPrintable(text));
    return n;
}

// Answers the connection window by pressing one of its buttons.
std::function<int(QDialog*)> press(const char* button, std::function<void()> before = {}) {
    // Runs the optional before hook, then clicks the button with the given object name. The result
    // is -1 when no such button exists, otherwise the dialog's result after the click.
    return [button, before](QDialog* dialog) {
        if (before)
            before();
        auto* b = dialog->findChild<QPushButton*>(QLatin1String(button));
        if (!b)
            return -1;
        b->click();
        return dialog->result();
    };
}

// Set in the copy of this test that runs as the other user.
constexpr char kAsOtherUser[] = "VELMORA_TEST_AS_OTHER_USER";

// The run as the other user is recognised only by this variable, which runAsOtherUser sets.
bool asOtherUser() {
    return qEnvironmentVariableIsSet(kAsOtherUser);
}

// Runs one function (and row) of this test again as the other user, from a copy the other user
// may read, with a home of its own; the exit code of that run, -1 when it did not finish.
int runAsOtherUser(const QString& function) {
    QTemporaryDir scratch;
    // Every permission bit is set, so the other account can pass through the scratch folder, write
    // its home and run the copied program.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString program = scratch.filePath(QStringLiteral("tst_updatecheck"));
    // Any failed setup step returns -1, which the caller's comparison with 0 reports as a failure.
    if (!QDir().mkpath(home) || !QFile::setPermissions(scratch.path(), open) ||
        !QFile::setPermissions(home, open) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), program) ||
        !QFile::setPermissions(program, open))
        return -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kAsOtherUser), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    // With these variables removed, configuration, data and cache paths fall back under the new
    // HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(name));
    // A runtime folder of the other user's own, or Qt makes one outside the test's folders.
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    // Changing the owner to the nobody account's uid and gid needs root; this path is taken only
    // when the effective uid is 0.
    const passwd* other = ::getpwnam("nobody");
    if (!other || !QDir().mkpath(runtime) ||
        ::chown(QFile::encodeName(runtime).constData(), other->pw_uid, other->pw_gid) != 0)
        return -1;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QStringList command = OtherUser::wrap({program, function});
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The wrapped command's first item is the program to start, and the rest are its arguments.
    child.start(command.first(), command.mid(1));
    // A child that hangs or crashes is killed and waited for, so no process outlives the test;
    // both cases give -1.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    // QTest exits with 0 only when every test in the selected function passed.
    return child.exitCode();
}

// Runs the check to its answer; -1 when none came (the user chose to end the program).
int runCheck(UpdateCheck& check) {
    // The spy is connected before start(), so a finished signal emitted during start() is still
    // counted.
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start();
    if (!finished.wait(20000))
        return -1;
    // The first argument of the first emission is the notice flag, mapped to 1 or 0.
    return finished.first().first().toBool() ? 1 : 0;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void comparison_data();
    void comparison();
    void malformedAnswerShowsConnectionWindowOnce_data();
    void malformedAnswerShowsConnectionWindowOnce();
    void emptyAnswerThenVersion();
    void noConnectionHoldsUserUntilRetrySucceeds();
    void exitEndsTheCheck_data();
    void exitEndsTheCheck();
    void settingsButtonKeepsWindowOpen();
    void startUpdater();
    void missingUpdaterIsReported();
    void folderTheUserMayNotWrite_data();
    void folderTheUserMayNotWrite();
    void noticeAndTipAgree_data();
    void noticeAndTipAgree();

private:
    ProviderProcess m_provider;
    QTemporaryDir m_programDir;
    HttpClient m_client;
};

void TestUpdateCheck::initTestCase() {
    initVelmoraResources();
    QVERIFY(m_programDir.isValid());
    // The other-user run needs only the program folder, so it returns before the server is
    // started.
    tools::setProgramDirForTests(m_programDir.path());
    // The run as the other user takes only the folder rows, which ask no server.
    if (asOtherUser())
        return;
    HttpClient::setDefaultTimeoutForTests(5000);
    QVERIFY(m_provider.start());
    // The OEM file written into the program folder, read again after resetForTests, makes
    // CheckVersion point at the local provider. The check below confirms this.
    QVERIFY(m_provider.writeOemInf(m_programDir.path()));
    tools::setProgramDirForTests(m_programDir.path());
    mUrls::resetForTests();
    QVERIFY(mUrls::instance().CheckVersion().startsWith(m_provider.baseUrl()));
}

void TestUpdateCheck::init() {
    if (asOtherUser())
        return;
    m_provider.clearFaults();
    // Each function starts with no faults and version text 1.0.1 unless it sets its own.
    m_provider.setVersionText(QStringLiteral("1.0.1"));
}

void TestUpdateCheck::comparison_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("notice");
    QTest::newRow("equal") << "2.4.92"
                           << "2.4.92" << false;
    QTest::newRow("newer minor") << "2.4.92"
                                 << "2.5.0" << true;
    // 100 beats 92 as a number, even though "1" sorts before "9" as text, so the comparison must
    // be numeric.
    QTest::newRow("newer revision, more digits") << "2.4.92"
                                                 << "2.4.100" << true;
    QTest::newRow("older") << "2.4.92"
                           << "2.3.999" << false;
    // Here 2.39.5 against 2.40.1: the minor part alone decides, whatever the revision.
    QTest::newRow("minor carries") << "2.39.5"
                                   << "2.40.1" << true;
    QTest::newRow("fourth part ignored") << "2.4.92"
                                         << "2.4.92.7" << false;
}

void TestUpdateCheck::comparison() {
    QFETCH(QString, own);
    QFETCH(QString, answer);
    QFETCH(bool, notice);
    m_provider.setVersionText(answer);
    ScriptedPrompter prompter;
    UpdateCheck check(&m_client, nullptr);
    check.setOwnNumber(version(own));
    QCOMPARE(runCheck(check), int(notice));
    // A readable answer shows no connection window and leaves no prompter record.
    QCOMPARE(check.connectionWindowsShown(), 0);
    QVERIFY(prompter.records().isEmpty());
}

void TestUpdateCheck::malformedAnswerShowsConnectionWindowOnce_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("fault");
    QTest::newRow("two parts") << "2.5"
                               << "";
    QTest::newRow("not a number") << "2.x.1"
                                  << "";
    // 70000 does not fit in 16 bits (at most 65535), so the answer is rejected.
    QTest::newRow("part beyond 16 bits") << "2.70000.1"
                                         << "";
    // Valid text behind a status 500 still counts as a failed answer.
    QTest::newRow("server error") << "2.5.0"
                                  << "status:500";
}

void TestUpdateCheck::malformedAnswerShowsConnectionWindowOnce() {
    QFETCH(QString, answer);
    QFETCH(QString, fault);
    m_provider.setVersionText(answer);
    if (!fault.isEmpty())
        QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), fault));
    ScriptedPrompter prompter;
    prompter.queueDialog(press("cmdRetry"));
    // Two retries are queued, but only one window is recorded: when the retried answer is still
    // unusable, the check finishes without a notice instead of asking again.
    prompter.queueDialog(press("cmdRetry"));
    UpdateCheck check(&m_client, nullptr);
    check.setOwnNumber(version(QStringLiteral("1.0.0")));
    QCOMPARE(runCheck(check), 0);
    QCOMPARE(check.connectionWindowsShown(), 1);
    QCOMPARE(prompter.records().size(), 1);
    QCOMPARE(prompter.records().first().kind, QStringLiteral("dialog"));
    QCOMPARE(prompter.records().first().text, QStringLiteral("frmNoInternet"));
    QCOMPARE(prompter.records().first().title, QStringLiteral("Kein Internet"));
}

void TestUpdateCheck::emptyAnswerThenVersion() {
    // Only the first reply is empty. The retry gets 2.5.0, newer than 2.4.92, so a notice is due.
    QVERIFY(m_provider.setReply(QStringLiteral("CheckVersion"), QString(), 1));
    m_provider.setVersionText(QStringLiteral("2.5.0"));
    ScriptedPrompter prompter;
    prompter.queueDialog(press("cmdRetry"));
    UpdateCheck check(&m_client, nullptr);
    check.setOwnNumber(version(QStringLiteral("2.4.92")));
    QCOMPARE(runCheck(check), 1);
    QCOMPARE(check.connectionWindowsShown(), 1);
    QVERIFY(!check.exitChosen());
}

void TestUpdateCheck::noConnectionHoldsUserUntilRetrySucceeds() {
    // Three unanswered questions: the window comes back after each retry, also after its close box.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("noanswer"), 3));
    // A short timeout ends each unanswered request quickly. Three failures, one per window, then
    // the fourth request gets 1.0.0, equal to the own number, so no notice.
    HttpClient::setDefaultTimeoutForTests(400);
    m_provider.setVersionText(QStringLiteral("1.0.0"));
    ScriptedPrompter prompter;
    prompter.queueDialog(press("cmdRetry"));
    // Closing by the close box and rejecting both act as retry, not as exit.
    prompter.queueDialog([](QDialog* dialog) {
        dialog->close(); // the close box
        return dialog->result();
    });
    prompter.queueDialog([](QDialog* dialog) {
        dialog->reject();
        return dialog->result();
    });
    UpdateCheck check(&m_client, nullptr);
    check.setOwnNumber(version(QStringLiteral("1.0.0")));
    const int notice = runCheck(check);
    // The timeout is restored before the comparisons, because a failing QCOMPARE returns at once
    // and would leave 400 in place for the functions that follow.
    HttpClient::setDefaultTimeoutForTests(5000);
    QCOMPARE(notice, 0);
    QCOMPARE(check.connectionWindowsShown(), 3);
    QVERIFY(!check.exitChosen());
}

void TestUpdateCheck::exitEndsTheCheck_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Beenden") << false;
    QTest::newRow("Escape") << true;
}

void TestUpdateCheck::exitEndsTheCheck() {
    QFETCH(bool, byEscape);
    // With no count the reset fault stays on, so only the user's exit can end the check.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("reset")));
    ScriptedPrompter prompter;
    prompter.queueDialog([byEscape](QDialog* dialog) {
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
        return dialog->result();
    });
    int exits = 0;
    UpdateCheck check(&m_client, nullptr);
    // The exit action is replaced by a counter, so the exit runs without ending the test process.
    check.setExitAction([&exits] { ++exits; });
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start();
    // The answer is handled in one go: once the exit ran, a result would have come with it.
    QTRY_COMPARE(exits, 1);
    QVERIFY(finished.isEmpty());
    QVERIFY(check.exitChosen());
    QCOMPARE(check.connectionWindowsShown(), 1);
}

void TestUpdateCheck::settingsButtonKeepsWindowOpen() {
    // Only the first request fails. After the retry, 1.0.0 equals the own number, so the result is
    // 0.
    QVERIFY(m_provider.setFault(QStringLiteral("CheckVersion"), QStringLiteral("reset"), 1));
    m_provider.setVersionText(QStringLiteral("1.0.0"));
    ScriptedPrompter prompter;
    int settingsShown = 0;
    bool stillOpen = false;
    prompter.queueDialog([&](QDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("btnEinstellungen"))->click();
        // A result still 0 after the settings click means the window did not close.
        stillOpen = dialog->result() == 0;
        dialog->findChild<QPushButton*>(QStringLiteral("cmdRetry"))->click();
        return dialog->result();
    });
    UpdateCheck check(&m_client, nullptr);
    check.setOwnNumber(version(QStringLiteral("1.0.0")));
    check.setSettingsAction([&settingsShown] { ++settingsShown; });
    QCOMPARE(runCheck(check), 0);
    QCOMPARE(settingsShown, 1);
    QVERIFY(stillOpen);
    QCOMPARE(check.connectionWindowsShown(), 1);
}

void TestUpdateCheck::startUpdater() {
    // A stand-in updater that notes how many arguments it got and where it ran.
    const QString marker = m_programDir.filePath(QStringLiteral("updater-ran.txt"));
    QFile::remove(marker);
    // The updater must sit directly in the program folder.
    const QString path = UpdateCheck::updaterPath();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_programDir.path()).absoluteFilePath());
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script writes to a .part file and then renames it, so the polling below sees the marker
    // only once it is complete.
    script.write("#!/bin/sh\necho \"$# $(pwd)\" > \"" + marker.toUtf8() + ".part\"\nmv \"" + marker.toUtf8() +
                 ".part\" \"" + marker.toUtf8() + "\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ScriptedPrompter prompter;
    QVERIFY(UpdateCheck::startUpdater(nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QFile result(marker);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(result.readAll()).trimmed(),
             QStringLiteral("0 ") + QFileInfo(m_programDir.path()).canonicalFilePath());
    // A successful start shows no message.
    QVERIFY(prompter.records().isEmpty());
    QFile::remove(path);
}

void TestUpdateCheck::missingUpdaterIsReported() {
    QFile::remove(UpdateCheck::updaterPath());
    ScriptedPrompter prompter;
    QVERIFY(!UpdateCheck::startUpdater(nullptr));
    // A missing updater gives exactly one critical message that names its native path.
    QCOMPARE(prompter.messages().size(), 1);
    const auto message = prompter.messages().first();
    QCOMPARE(message.icon, Prompter::Icon::Critical);
    QCOMPARE(message.title, QStringLiteral("Velmora"));
    QVERIFY(message.text.contains(QDir::toNativeSeparators(UpdateCheck::updaterPath())));
}

void TestUpdateCheck::folderTheUserMayNotWrite_data() {
    QTest::addColumn<bool>("package");
    QTest::newRow("installed by the package manager (another owner)") << true;
    QTest::newRow("own folder, read-only") << false;
}

// Before any download: the notice and its click name the way updates come instead.
void TestUpdateCheck::folderTheUserMayNotWrite() {
    QFETCH(bool, package);
    // Root may write to any folder, so the row runs again, selected as "function:tag", as an
    // account to which these folders are closed; it is skipped when no such account is available.
    if (::geteuid() == 0) {
        // Root may write every folder: the row runs again as a user to whom these folders are closed.
        QString why;
        if (!OtherUser::available(&why))
            QSKIP(qPrintable(why));
        QCOMPARE(runAsOtherUser(QStringLiteral("folderTheUserMayNotWrite:") +
                                QString::fromUtf8(QTest::currentDataTag())),
                 0);
        return;
    }
    QTemporaryDir own;
    // /usr/bin belongs to another owner; the own folder gets owner read and execute but no write.
    const QString folder = package ? QStringLiteral("/usr/bin") : own.path();
    if (!package)
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    tools::setProgramDirForTests(folder);
    ScriptedPrompter prompter;
    const bool started = UpdateCheck::startUpdater(nullptr);
    const QString notice = UpdateCheck::noticeText();
    // The program folder and the write permission are restored before any check. A failing QVERIFY
    // returns at once, and QTemporaryDir must be able to remove its folder.
    tools::setProgramDirForTests(m_programDir.path());
    QFile::setPermissions(own.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!started);
    QCOMPARE(prompter.messages().size(), 1);
    // Each row expects the message text that ProgramFolder builds for that case.
    const QString expected =
        package ? ProgramFolder::packageManagerText() : ProgramFolder::readOnlyText(folder);
    QCOMPARE(prompter.messages().first().text, expected);
    QCOMPARE(notice.contains(QStringLiteral("Paketverwaltung")), package);
}

void TestUpdateCheck::noticeAndTipAgree_data() {
    QTest::addColumn<bool>("package");
    QTest::newRow("own installation") << false;
    QTest::newRow("the package's installation, writable by this user") << true;
}

// The package's installation never offers its own updater, whoever may write its folder (root
// can); the notice and the tip over it both name the package manager.
void TestUpdateCheck::noticeAndTipAgree() {
    QFETCH(bool, package);
    // An empty marker file in the program folder marks the installation as the package's, whoever
    // can write to the folder.
    const QString marker = m_programDir.filePath(QLatin1String(ProgramFolder::PackageMarker));
    if (package) {
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ScriptedPrompter prompter;
    // The updater is only tried in the package row. In the other row, started stays false without
    // a call, and no message is recorded.
    const bool started = package && UpdateCheck::startUpdater(nullptr);
    const QString notice = UpdateCheck::noticeText();
    const QString tip = UpdateCheck::tipText();
    // The marker is removed before the checks, so a failure cannot leave later functions looking
    // at a package installation.
    QFile::remove(marker);

    QVERIFY(!started);
    QCOMPARE(notice.contains(QStringLiteral("Paketverwaltung")), package);
    QCOMPARE(tip.contains(QStringLiteral("Paketverwaltung")), package);
    // Without the marker, the tip offers the download instead of the package manager.
    QCOMPARE(tip.contains(QStringLiteral("aus dem Internet herunterzuladen")), !package);
    if (package) {
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages().first().text, ProgramFolder::packageManagerText());
    }
}

int main(int argc, char* argv[]) {
    // The connection window and the buttons need a QApplication. argv goes on to qExec, so a
    // "function:tag" argument from runAsOtherUser selects one row.
    QApplication app(argc, argv);
    TestUpdateCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatecheck.moc"
