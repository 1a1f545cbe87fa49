/*
 * Maps between the client's endpoint names and request paths: a fixed table gives each name its
 * path, and endpointFor works backwards from a request path, handling the update files, aliases
 * and prefix paths before exact table matches.
 */
#include "EndpointTable.h"

namespace {
struct Entry {
    const char* name;
    const char* path;
};
const Entry kEntries[] = {
    {"Homepage", "/"},
    {"Helppage", "/hilfe/"},
    {"SendSMS", "/smsv3/smsv3.php"},
    {"CronSMS", "/cronjob/send_repeat.php"},
    {"EditCronSMS", "/terminversand/deleteSMS.php"},
    {"Phonebook", "/telefonbuch/telefonbuch.php"},
    {"WebGroup", "/sms/gruppenv2/gruppenv2.php"},
    {"BuyCredits", "/sms/buyCredits.php"},
    {"CheckUser", "/sms/checkUser.php"},
    {"CreateUser", "/sms/createUser.php"},
    {"SmsCount", "/sms/count.php?email="},
    {"CheckVersion", "/update/version"},
    {"CheckInfo", "/update/infoVersion"},
    {"AGB", "/sms_agb/sms_agb.htm"},
    {"WebGroupDir", "/sms/gruppenv2/"},
    {"News", "/news.htm"},
    {"Update", "/update/velmora.exe"},
};
// The update file exists with and without .exe; each also has .manifest and .manifest.sig beside
// it.
const char* const kUpdateFiles[] = {"/update/velmora.exe", "/update/velmora"};
} // namespace

QStringList EndpointTable::names() {
    QStringList out;
    for (const Entry& e : kEntries)
        out.append(QString::fromLatin1(e.name));
    return out;
}

QString EndpointTable::builtInPath(const QString& name) {
    for (const Entry& e : kEntries) {
        if (name == QLatin1String(e.name))
            return QString::fromLatin1(e.path);
    }
    return {};
}

bool EndpointTable::isKnown(const QString& name) {
    // UpdateManifest has no table path but is still accepted, e.g. as a fault target.
    return !builtInPath(name).isEmpty() || name == QLatin1String("UpdateManifest");
}

QString EndpointTable::updateKind(const QByteArray& path) {
    for (const char* f : kUpdateFiles) {
        const QByteArray base(f);
        if (path == base)
            return QStringLiteral("file");
        if (path == base + ".manifest")
            return QStringLiteral("manifest");
        if (path == base + ".manifest.sig")
            return QStringLiteral("signature");
    }
    return {};
}

QString EndpointTable::endpointFor(const QByteArray& path) {
    const QString kind = updateKind(path);
    if (kind == QLatin1String("file"))
        return QStringLiteral("Update");
    if (!kind.isEmpty())
        return QStringLiteral("UpdateManifest");
    if (path == "/" || path == "/index.html")
        return QStringLiteral("Homepage");
    if (path == "/hilfe" || path.startsWith("/hilfe/"))
        return QStringLiteral("Helppage");
    // The table path for SmsCount carries "?email=", so the bare path is matched here.
    if (path == "/sms/count.php")
        return QStringLiteral("SmsCount");
    for (const Entry& e : kEntries) {
        const QByteArray p(e.path);
        // "/" and the group folder are skipped because Homepage and WebGroupDir are matched
        // separately.
        if (path == p && p != "/" && p != "/sms/gruppenv2/")
            return QString::fromLatin1(e.name);
    }
    // Anything under the group folder counts, but not the folder itself: "/sms/gruppenv2/x.htm"
    // gives WebGroupDir, "/sms/gruppenv2/" gives empty; the exact group page already matched
    // WebGroup above.
    if (path.startsWith("/sms/gruppenv2/") && path.size() > int(qstrlen("/sms/gruppenv2/")))
        return QStringLiteral("WebGroupDir");
    return {};
}
