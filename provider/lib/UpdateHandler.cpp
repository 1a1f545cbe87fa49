/*
 * Answers the update endpoints. The version text and news number come from the store's settings,
 * with fixed defaults. The download, manifest and signature come from one in-memory package.
 * setPackage builds that package and signs its manifest, making a throwaway key first when none
 * was loaded. Only the download needs Basic authentication against the user and password given at
 * construction; the manifest and signature go to anyone.
 */
#include "UpdateHandler.h"

#include "ProviderStore.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace {
const char kVersionKey[] = "version_text";
const char kInfoKey[] = "info_number";

bool sameSecret(const QByteArray& a, const QByteArray& b) {
    // Compare digests so that the time taken says nothing about the secret.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    // Both digests are 32 bytes, so sodium_memcmp always compares equal lengths whatever the input
    // sizes.
    return sodium_memcmp(da.constData(), db.constData(), size_t(da.size())) == 0;
}
} // namespace

QString UpdateHandler::versionText() const {
    // Falls back to 1.0.1 while the store has no such setting.
    return m_store.setting(QLatin1String(kVersionKey), QStringLiteral("1.0.1"));
}

void UpdateHandler::setVersionText(const QString& text) {
    m_store.setSetting(QLatin1String(kVersionKey), text);
}

QString UpdateHandler::infoNumber() const {
    return m_store.setting(QLatin1String(kInfoKey), QStringLiteral("1"));
}

void UpdateHandler::setInfoNumber(const QString& number) {
    m_store.setSetting(QLatin1String(kInfoKey), number);
}

void UpdateHandler::setPackage(const QString& fileName, const QByteArray& file, const QString& version,
                               const QDateTime& expiresUtc, UpdatePackage::Tamper tamper) {
    // A loaded key is kept; otherwise the key exists only in this process, so its public half
    // differs from run to run.
    if (!m_signer.isReady())
        m_signer.generateEphemeral();
    m_package.build(fileName, file, version, expiresUtc, m_signer, tamper);
}

HttpReply UpdateHandler::version(const HttpRequest&) const {
    return HttpReply::text(200, versionText());
}

HttpReply UpdateHandler::info(const HttpRequest&) const {
    return HttpReply::text(200, infoNumber());
}

bool UpdateHandler::authorised(const HttpRequest& request) const {
    const QByteArray header = request.header("authorization");
    if (!header.toLower().startsWith("basic "))
        return false;
    // The scheme was matched without regard to case; the six characters of "basic " are skipped
    // before decoding.
    const QByteArray pair = QByteArray::fromBase64(header.mid(6).trimmed());
    // Splits at the first colon, so the user name cannot contain one but the password can.
    const int colon = pair.indexOf(':');
    if (colon < 0)
        return false;
    // Both comparisons run before they are combined, so the time taken does not show which one
    // failed.
    const bool userOk = sameSecret(pair.left(colon), m_user.toUtf8());
    const bool passwordOk = sameSecret(pair.mid(colon + 1), m_password.toUtf8());
    return userOk && passwordOk;
}

HttpReply UpdateHandler::download(const HttpRequest& request) const {
    // Credentials are checked before the package, so an unauthenticated request gets 401 whether
    // or not an update exists.
    if (!authorised(request)) {
        HttpReply r =
            HttpReply::text(401, QStringLiteral("Fehler: Für den Download ist eine Anmeldung nötig."));
        r.headers.append(qMakePair(QByteArray("WWW-Authenticate"),
                                   QByteArray("Basic realm=\"Velmora Update\", charset=\"UTF-8\"")));
        return r;
    }
    if (m_package.isEmpty())
        return HttpReply::text(404, QStringLiteral("Fehler: Es liegt kein Update bereit."));
    return HttpReply::bytes(200, m_package.file(), "application/octet-stream");
}

HttpReply UpdateHandler::manifest(const HttpRequest&, bool signature) const {
    if (m_package.isEmpty())
        return HttpReply::text(404, QStringLiteral("Fehler: Es liegt kein Update bereit."));
    // signature selects the base64 signature line instead of the manifest text.
    return HttpReply::bytes(200, signature ? m_package.signature() : m_package.manifest(),
                            "text/plain; charset=utf-8");
}
