/*
 * Turns the TLS errors of a gateway connection into one German sentence for the user. describe
 * picks the most telling error by rank, cause words it, and the result always follows the same
 * lead sentence.
 */
#include "net/TlsErrorText.h"

namespace {

// Several chain errors share one text because each of them means the issuer could not be trusted.
// The host is named only for a name mismatch, and any other error falls back to Qt's own error
// string in parentheses.
QString cause(const QSslError& error, const QString& host) {
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QStringLiteral("Das Zertifikat des SMS Gateways ist abgelaufen.");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("Das Zertifikat des SMS Gateways ist noch nicht gültig.");
    case QSslError::HostNameMismatch:
        return QStringLiteral("Das Zertifikat des SMS Gateways gilt nicht für die Adresse „%1“.").arg(host);
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QStringLiteral(
            "Das Zertifikat des SMS Gateways stammt von keiner vertrauenswürdigen Zertifizierungsstelle.");
    case QSslError::CertificateRevoked:
        return QStringLiteral("Das Zertifikat des SMS Gateways wurde widerrufen.");
    default:
        return QStringLiteral("Das Zertifikat des SMS Gateways ist ungültig (%1).").arg(error.errorString());
    }
}

// The one a user can act on comes first: an expired or misnamed certificate says more than the
// untrusted chain that often comes with it.
int rank(QSslError::SslError e) {
    switch (e) {
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
        return 0;
    case QSslError::HostNameMismatch:
        return 1;
    default:
        return 2;
    }
}

} // namespace

QString TlsErrorText::describe(const QList<QSslError>& errors, const QString& host) {
    const QString lead = QStringLiteral("Keine sichere Verbindung zum SMS Gateway möglich. ");
    if (errors.isEmpty())
        return lead + QStringLiteral("Die verschlüsselte Verbindung kam nicht zustande.");
    // Strict less-than keeps the earliest error among equal ranks. For [SelfSignedCertificate,
    // CertificateExpired], the expired one (rank 0) wins over rank 2.
    const QSslError* best = &errors.first();
    for (const QSslError& e : errors) {
        if (rank(e.error()) < rank(best->error()))
            best = &e;
    }
    return lead + cause(*best, host);
}
