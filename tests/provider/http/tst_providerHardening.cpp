// The stand-in against other local users and hostile peers: admin calls need the token from the
// data folder, a trusted update key signs only the file given at start, the data folder is the
// user's alone, page sessions are kept as digests, request heads are bounded in size and time,
// lengths are read strictly, and passwords are hashed at Argon2id's interactive cost.
#include "common/OtherUser.h"
#include "common/ProviderProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {
// Sends the bytes at once and reads until the stand-in closes the connection.
QByteArray exchange(quint16 port, const QByteArray& bytes) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(bytes);
    QByteArray in;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000))
        in += s.readAll();
    return in + s.readAll();
}

int status(const QByteArray& reply) {
    return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : 0;
}

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

// The database with its journal files, as another process would find them on disk.
QByteArray databaseBytes(const QString& dataDir) {
    QByteArray all;
    for (const char* name : {"provider.sqlite", "provider.sqlite-wal", "provider.sqlite-shm"}) {
        QFile f(QDir(dataDir).filePath(QLatin1String(name)));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}
} // namespace

class tst_providerHardening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void adminCallsNeedTheToken_data();
    void adminCallsNeedTheToken();
    void trustedKeySignsOnlyTheStartFile();
    void dataFolderIsPrivate();
    void otherUserCannotRead();
    void pageSessionsStoredAsDigests();
    void strictHeads_data();
    void strictHeads();
    void slowHeadIsCutOff();
    void passwordsAtInteractiveCost();
    void outOfDescriptorsRestsAndServesAgain();

private:
    ProviderProcess m_provider;
};

void tst_providerHardening::initTestCase() {
    QVERIFY(m_provider.start({QStringLiteral("--read-timeout-ms"), QStringLiteral("1500")}));
}

void tst_providerHardening::adminCallsNeedTheToken_data() {
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");
    QTest::newRow("no token") << QByteArray() << 403;
    QTest::newRow("wrong token") << QByteArray(64, 'a') << 403;
    QTest::newRow("token of another length") << QByteArray("0") << 403;
    QTest::newRow("the token from the data folder") << QByteArray("FILE") << 200;
}

void tst_providerHardening::adminCallsNeedTheToken() {
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    if (token == "FILE") {
        QFile file(QDir(m_provider.dataDir()).filePath(QStringLiteral("admin-token")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        token = file.readAll().trimmed();
        QCOMPARE(token.size(), 64);
        QCOMPARE(modeOf(file.fileName()), mode_t(0600));
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty())
        headers.append({"X-Admin-Token", token});
    const int before = m_provider.balance(m_provider.demoEmail());
    const auto r =
        m_provider.request("POST", "/admin/balance?email=demo%40velmora.example&set=99999", {}, headers);
    QCOMPARE(r.status, status);
    QCOMPARE(m_provider.balance(m_provider.demoEmail()), status == 200 ? 99999 : before);
    // Nor is the mail with a new password readable without it.
    QCOMPARE(m_provider.request("GET", "/admin/mail?email=x%40y.example", {}, headers).status, status);
    QVERIFY(m_provider.setBalance(m_provider.demoEmail(), before));
}

void tst_providerHardening::trustedKeySignsOnlyTheStartFile() {
    QTemporaryDir dir;
    QCOMPARE(QProcess::execute(QStringLiteral(VELMORA_BIN_DIR "/velmora-provider"),
                               {QStringLiteral("--gen-key"), dir.path()}),
             0);
    QFile client(dir.filePath(QStringLiteral("velmora")));
    QVERIFY(client.open(QIODevice::WriteOnly));
    client.write(QByteArray("the released client ") + QByteArray(3000, 'c'));
    client.close();
    ProviderProcess signing;
    QVERIFY(signing.start({QStringLiteral("--update-file"), client.fileName(),
                           QStringLiteral("--update-version"), QStringLiteral("2.0.0"),
                           QStringLiteral("--update-key"), dir.filePath(QStringLiteral("secret.key"))}));
    const QByteArray manifest = signing.request("GET", "/update/velmora.manifest").body;
    QVERIFY(manifest.contains("version: 2.0.0\n"));
    QVERIFY(manifest.contains("\nfile: velmora\n"));

    const auto r = signing.adminRequest("POST", "/admin/update?version=9.9.9", "#!/bin/sh\nrm -rf ~\n");
    QCOMPARE(r.status, 403);
    QCOMPARE(signing.request("GET", "/update/velmora.manifest").body, manifest);
    QCOMPARE(signing.request("GET", "/update/version").body, QByteArray("1.0.1"));

    // Without a key file the stand-in signs test uploads with a key made for the run only.
    QVERIFY(m_provider.setUpdate("a test upload", QStringLiteral("1.0.5")));
    QVERIFY(m_provider.publicKey() != signing.publicKey());
}

void tst_providerHardening::dataFolderIsPrivate() {
    // Writes that reach the journal: an account and a page session.
    QVERIFY(m_provider.createAccount(QStringLiteral("rechte@example.org"), QStringLiteral("pw-rechte"), 5));
    const QDir data(m_provider.dataDir());
    QCOMPARE(modeOf(data.path()), mode_t(0700));
    const QStringList files = data.entryList(QDir::Files | QDir::Hidden);
    for (const char* name :
         {"provider.sqlite", "provider.sqlite-wal", "provider.sqlite-shm", "admin-token", "demo-password"})
        QVERIFY2(files.contains(QLatin1String(name)), name);
    for (const QString& name : files)
        QVERIFY2(modeOf(data.filePath(name)) == 0600, qPrintable(name));
}

void tst_providerHardening::otherUserCannotRead() {
    QString why;
    if (!OtherUser::available(&why))
        QSKIP(qPrintable(why));
    // The folder around the data folder is open, as a home folder usually is to other users.
    const QString around = QFileInfo(m_provider.dataDir()).absolutePath();
    QVERIFY(QFile::setPermissions(around, QFile::permissions(around) | QFileDevice::ExeOther |
                                              QFileDevice::ReadOther));
    QFile open(QDir(around).filePath(QStringLiteral("readable.txt")));
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.write("anyone\n");
    open.close();
    QVERIFY(open.setPermissions(open.permissions() | QFileDevice::ReadOther));
    // The other user really is able to read what is not closed to it.
    QCOMPARE(OtherUser::run({QStringLiteral("cat"), open.fileName()}), 0);

    const QDir data(m_provider.dataDir());
    QVERIFY(OtherUser::run({QStringLiteral("ls"), data.path()}) != 0);
    for (const char* name : {"provider.sqlite", "provider.sqlite-wal", "admin-token"})
        QVERIFY2(OtherUser::run({QStringLiteral("cat"), data.filePath(QLatin1String(name))}) != 0, name);
}

void tst_providerHardening::pageSessionsStoredAsDigests() {
    const QString html =
        QString::fromUtf8(m_provider
                              .request("GET", "/sms/buyCredits.php?email=demo@velmora.example&passwort=" +
                                                  ProviderProcess::enc(m_provider.demoPassword()))
                              .body);
    const QByteArray token = QRegularExpression(QStringLiteral("name=\"sitzung\" value=\"([0-9a-f]+)\""))
                                 .match(html)
                                 .captured(1)
                                 .toLatin1();
    QCOMPARE(token.size(), 48);
    const QByteArray stored = databaseBytes(m_provider.dataDir());
    QVERIFY(!stored.contains(token));
    QVERIFY(stored.contains(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex()));
    // The session still works for the page that handed it out.
    const QString bought = QString::fromUtf8(
        m_provider
            .request("POST", "/sms/buyCredits.php", "sitzung=" + token + "&backcolor=D4D0C8&paket=500",
                     {{"Content-Type", "application/x-www-form-urlencoded"}})
            .body);
    QVERIFY(bought.contains(QStringLiteral("Es wurden 500 Credits gutgeschrieben.")));
}

void tst_providerHardening::strictHeads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    const QByteArray post = "POST /sms/checkUser.php HTTP/1.1\r\nConnection: close\r\n";
    QTest::newRow("head of 70 KB in one piece")
        << "GET /update/version HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'h') + "\r\n\r\n"
        << 431;
    QTest::newRow("head of 100 KB in one piece")
        << "GET /update/version HTTP/1.1\r\nX-Big: " + QByteArray(100 * 1024, 'h') + "\r\n\r\n"
        << 431;
    QTest::newRow("head just under the limit")
        << "GET /update/version HTTP/1.1\r\nConnection: close\r\nX-Big: " + QByteArray(60 * 1024, 'h') +
               "\r\n\r\n"
        << 200;
    QTest::newRow("conflicting lengths")
        << post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef" << 400;
    QTest::newRow("repeated equal lengths")
        << post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\na=b" << 200;
    QTest::newRow("length with a plus sign") << post + "Content-Length: +5\r\n\r\nabcde" << 400;
    QTest::newRow("negative length") << post + "Content-Length: -5\r\n\r\n" << 400;
    QTest::newRow("length list") << post + "Content-Length: 5, 5\r\n\r\nabcde" << 400;
    QTest::newRow("empty length") << post + "Content-Length: \r\n\r\n" << 400;
}

void tst_providerHardening::strictHeads() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QCOMPARE(::status(exchange(m_provider.port(), bytes)), status);
}

void tst_providerHardening::slowHeadIsCutOff() {
    // One byte every 100 ms keeps a timer that restarts on every byte waiting for ever; the head as
    // a whole must be refused once the read time-out (1.5 s here) has passed since its first byte.
    const QByteArray head = "GET /update/version HTTP/1.1\r\nX-Slow: " + QByteArray(200, 's') + "\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_provider.port());
    QVERIFY(socket.waitForConnected(5000));
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    int sent = 0;
    QTimer drip;
    connect(&drip, &QTimer::timeout, &socket, [&] {
        if (sent < head.size() && socket.state() == QAbstractSocket::ConnectedState)
            socket.write(head.mid(sent++, 1));
    });
    drip.start(100);
    QVERIFY(closed.wait(20000));
    drip.stop();
    QVERIFY2(sent < head.size(), "the whole head got through");
    QCOMPARE(status(socket.readAll()), 408);
}

void tst_providerHardening::passwordsAtInteractiveCost() {
    QVERIFY(m_provider.createAccount(QStringLiteral("kosten@example.org"), QStringLiteral("pw-kosten"), 1));
    const QByteArray stored = databaseBytes(m_provider.dataDir());
    QVERIFY(stored.contains("$argon2id$v=19$m=65536,t=2,p=1$"));
    QVERIFY(!stored.contains("$argon2id$v=19$m=1024,t=1"));
}

QTEST_GUILESS_MAIN(tst_providerHardening)
#include "tst_providerHardening.moc"

// With no descriptor left the stand-in stops accepting instead of trying again and again, and
// takes the waiting connections once its own have ended.
void tst_providerHardening::outOfDescriptorsRestsAndServesAgain() {
    ProviderProcess provider;
    QVERIFY(provider.start());
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(provider.processId()));
    const auto descriptors = [&] {
        QList<int> numbers;
        for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            numbers.append(name.toInt());
        return numbers;
    };
    const QList<int> before = descriptors();
    QVERIFY(!before.isEmpty());
    // A descriptor's number must lie below the limit: room for a few more connections.
    const int limit = *std::max_element(before.begin(), before.end()) + 4;
    QCOMPARE(QProcess::execute(QStringLiteral("prlimit"),
                               {QStringLiteral("--pid"), QString::number(provider.processId()),
                                QStringLiteral("--nofile=%1:").arg(limit)}),
             0);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < limit - int(before.size()) + 3; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), provider.port());
        QVERIFY(held.back()->waitForConnected(5000));
    }
    // Every number below the limit in use: the stand-in has met the limit.
    QTRY_COMPARE(int(descriptors().size()), limit);
    QTcpSocket late;
    late.connectToHost(QStringLiteral("127.0.0.1"), provider.port());
    QVERIFY(late.waitForConnected(5000));
    late.write("GET /update/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(late.waitForBytesWritten(5000));
    held.clear();
    QTRY_VERIFY_WITH_TIMEOUT(late.bytesAvailable() > 0, 15000);
    QVERIFY(late.readAll().startsWith("HTTP/1.1 200"));
    QVERIFY(provider.isRunning());
}
