#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// Test material for the updater: signing keys, manifests, and a program folder holding a
// copy of the real built client.
namespace UpdateKit {

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
};
KeyPair newKeyPair();

// Signed for the test's client file (clientName()) unless another file name is given.
QByteArray manifest(const QString& version, const QByteArray& file,
                    const QDateTime& expiresUtc = QDateTime::currentDateTimeUtc().addDays(7),
                    const QString& fileName = QString(), const QString& product = QStringLiteral("Velmora"));
// Base64 of the detached signature, with a trailing LF.
QByteArray sign(const QByteArray& message, const KeyPair& key);

// The built client's bytes with its embedded file version set to a.b.c.d.
QByteArray withVersion(const QByteArray& program, int a, int b, int c, int d);
QByteArray builtClient();
// A small program that runs (sleep) and carries the client's version block set to a.b.c.d, so
// that a test can have "the installed client" running.
QByteArray runnableClient(int a, int b, int c, int d);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A name for the client unique to this test process, so that ending "running clients"
// never touches another test's processes.
QString clientName();

// Points the updater's download credentials and trust anchor at the test's own.
void configureUpdater(const QString& user, const QString& password, const QString& trustedKeys);

// A program folder with oem.inf redirecting the updater and a client of the given version.
class ProgramFolder {
public:
    ProgramFolder() = default;
    // A folder inside `parent` (a small file system, say) instead of the temporary folder.
    explicit ProgramFolder(const QString& parent) : m_dir(parent + QStringLiteral("/program-XXXXXX")) {}

    bool create(const QString& versionUrl, const QString& updateUrl, int a, int b, int c, int d,
                const QString& productName = QString());
    QString path() const { return m_dir.path(); }
    QString clientPath() const;
    QByteArray clientBytes() const { return m_client; }
    // Puts other bytes in place of the client (a program that can run in a test, say).
    bool replaceClient(const QByteArray& bytes);
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_client;
};

} // namespace UpdateKit
