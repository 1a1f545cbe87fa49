/*
 * Builds, once, a table of nineteen entries, each with a built-in value and its oem.inf section
 * and key. Every CUrlStore copies the built-ins into m_values, whose indexes match the table order
 * that the header's accessors index by position, then overrides each value from oem.inf when the
 * file exists. value() looks an entry up by its property name.
 */
#include "core/CUrlStore.h"

#include "core/iniHandler.h"
#include "core/tools.h"
#include "platform/base/ProgramFolder.h"

namespace {
#ifdef Q_OS_WIN
constexpr char kUpdatePath[] = "/update/velmora.exe";
constexpr char kUpdaterFile[] = "velmoraupdater.exe";
constexpr char kMainFile[] = "velmora.exe";
#else
constexpr char kUpdatePath[] = "/update/velmora";
constexpr char kUpdaterFile[] = "VelmoraUpdater";
constexpr char kMainFile[] = "velmora";
#endif
} // namespace

const QVector<CUrlStore::Entry>& CUrlStore::entries() {
    // Built on first use only; builtinBase() is read once for the whole table.
    static const QVector<Entry> table = [] {
        const QString base = builtinBase();
        return QVector<Entry>{
            {"Homepage", "URLs", "Homepage", base},
            {"Helppage", "URLs", "Helppage", base + QStringLiteral("/hilfe/")},
            {"SendSMS", "URLs", "SendSMS", base + QStringLiteral("/smsv3/smsv3.php")},
            {"CronSMS", "URLs", "CronSMS", base + QStringLiteral("/cronjob/send_repeat.php")},
            {"EditCronSMS", "URLs", "EditCronSMS", base + QStringLiteral("/terminversand/deleteSMS.php")},
            {"Phonebook", "URLs", "Phonebook", base + QStringLiteral("/telefonbuch/telefonbuch.php")},
            {"WebGroup", "URLs", "WebGroup", base + QStringLiteral("/sms/gruppenv2/gruppenv2.php")},
            {"BuyCredits", "URLs", "BuyCredits", base + QStringLiteral("/sms/buyCredits.php")},
            {"CheckUser", "URLs", "CheckUser", base + QStringLiteral("/sms/checkUser.php")},
            {"CreateUser", "URLs", "CreateUser", base + QStringLiteral("/sms/createUser.php")},
            {"SmsCount", "URLs", "SmsCount", base + QStringLiteral("/sms/count.php?email=")},
            {"CheckVersion", "URLs", "CheckVersion", base + QStringLiteral("/update/version")},
            {"CheckInfo", "URLs", "CheckInfo", base + QStringLiteral("/update/infoVersion")},
            {"AGB", "URLs", "AGB", base + QStringLiteral("/sms_agb/sms_agb.htm")},
            {"WebGroupDir", "URLs", "WebGroupDir", base + QStringLiteral("/sms/gruppenv2/")},
            {"News", "URLs", "News", base + QStringLiteral("/news.htm")},
            {"Update", "URLs", "Update", base + QString::fromLatin1(kUpdatePath)},
            {"UpdaterName", "Files", "Updater", QString::fromLatin1(kUpdaterFile)},
            {"ExeName", "Files", "Main", QString::fromLatin1(kMainFile)},
        };
    }();
    return table;
}

CUrlStore::CUrlStore(const QString& programDir) {
    const auto& table = entries();
    m_values.reserve(table.size());
    // Built-ins first, so each index lines up with its table row even when no oem.inf exists.
    for (const Entry& e : table)
        m_values.append(e.builtin);
    const QString oemInf = ProgramFolder::oemInfPath(programDir);
    if (!tools::fileExists(oemInf))
        return;
    for (int i = 0; i < table.size(); ++i) {
        // The current built-in is passed as the default, so a key missing from oem.inf keeps it;
        // UpdaterName and ExeName are read from "Files" under the keys "Updater" and "Main".
        m_values[i] = iniHandler::readIniValue(oemInf, QString::fromLatin1(table[i].section),
                                               QString::fromLatin1(table[i].key), m_values[i]);
    }
}

QString CUrlStore::value(const QString& property) const {
    const auto& table = entries();
    for (int i = 0; i < table.size(); ++i) {
        // Exact, case-sensitive match: "homepage" finds nothing and yields "".
        if (property == QLatin1String(table[i].property))
            return m_values[i];
    }
    return QStringLiteral("");
}
