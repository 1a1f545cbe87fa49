// The stored settings as a hand-edited or damaged file gives them: the options record, the
// recent-entries list, the proxy values and the updater's values. Whatever loads, saving and
// loading again gives the same values back.
#include "FuzzSupport.h"

#include "core/ProxyConfig.h"
#include "core/ToolRegistry.h"
#include "core/cOptionen.h"
#include "core/clsMRU.h"
#include "core/mOptionen.h"
#include "logic/TrustAnchor.h"
#include "logic/UpdaterSettings.h"
#include "platform/base/DataProtection.h"
#include "platform/base/KeyFileKeyStore.h"

#include <QFile>
#include <QHash>
#include <QSettings>

#include <memory>

namespace {

// A blank text is stored as no value at all, so it comes back empty.
QString stored(const QString& text) {
    return text.trimmed().isEmpty() ? QString() : text;
}

QStringList dump(const cOptionen& o) {
    QStringList out;
    for (const QString& t :
         {o.Username(), o.kennwort(), o.Absenderkennung(), o.ContactStoreID(), o.ContactEntryID(),
          o.ContactFolderName(), o.OutlookProfil(), o.XmlPfad(), o.xmlGroup(), o.xmlUser(), o.xmlSecretKey(),
          o.ProxyAddress(), o.ProxyPort(), o.ProxyAccessType(), o.WebProxyName(), o.WebProxyWebAddress(),
          o.WebProxyPort(), o.WebProxyUserName(), o.WebProxyUserPasswd()})
        out << stored(t);
    QString flags;
    for (bool f :
         {o.isAbsenderkennung(), o.isStatusberichtEnabled(), o.isAntwortEnabled(), o.isControlEmail(),
          o.FirstStartHasRun(), o.WaitingForPassword(), o.DontDisplayMinimizeWarning(), o.isLongSmsEnabled(),
          o.xmlGroupUser(), o.xmlSingleUser(), o.xmlIsServerUsed(), o.ProxyOptionNoProxy(),
          o.ProxyOptionDefault(), o.ProxyOptionCustom(), o.ProxyOptionWebProxy()})
        flags += f ? QLatin1Char('1') : QLatin1Char('0');
    out << flags << QString::number(o.InfoVersion());
    return out;
}

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::ensureApp();
    DataProtection::setKeyStoreForTests(
        std::make_unique<KeyFileKeyStore>(fuzz::workDir() + QStringLiteral("/keys")));
    // The machine-wide file is never there: a missing file reads as no values.
    ToolRegistry::useMemoryStoreForTests(ToolRegistry::Root::LocalMachine,
                                         fuzz::workDir() + QStringLiteral("/machine.ini"));
}

// Qt caches a settings file it has read by name, size and time, so every file gets a new name.
QString freshFile(const QString& stem, const QByteArray& bytes) {
    static QHash<QString, int> runs;
    int& run = runs[stem];
    QFile::remove(fuzz::workDir() + QStringLiteral("/%1-%2.ini").arg(stem).arg(run));
    return fuzz::writeFile(QStringLiteral("%1-%2.ini").arg(stem).arg(++run), bytes);
}

// What the options saved into memory read back as from a real INI file: the file's own
// quoting of commas, quotes and line breaks is where a value could change on its way.
QStringList reloadedFromFile(const QSettings::SettingsMap& values) {
    const QString file = freshFile(QStringLiteral("saved"), QByteArray());
    {
        QSettings out(file, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
    }
    ToolRegistry::useMemoryStoreForTests(ToolRegistry::Root::CurrentUser, file);
    return dump(cOptionen());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    // The input is parsed once as the user's INI file; loads and saves then run in memory.
    ToolRegistry::useMemoryStoreForTests(
        ToolRegistry::Root::CurrentUser,
        freshFile(QStringLiteral("user"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));

    cOptionen options;
    const QStringList loaded = dump(options);
    options.save();
    const cOptionen reloaded;
    FUZZ_CHECK(dump(reloaded) == loaded,
               loaded.join(QLatin1Char('|')) + QStringLiteral("\n") + dump(reloaded).join(QLatin1Char('|')));
    const QSettings::SettingsMap saved =
        ToolRegistry::memoryStoreValuesForTests(ToolRegistry::Root::CurrentUser);
    // From here on the store holds what the file of the saved options gives back.
    FUZZ_CHECK(reloadedFromFile(saved) == loaded, loaded.join(QLatin1Char('|')));

    mOptionen::resetForTests();
    const int port = ProxyConfig::httpProxyPort();
    FUZZ_CHECK(port >= 0 && port <= 65535, QString::number(port));
    FUZZ_CHECK(ProxyConfig::httpProxy() == ProxyConfig::httpProxyHost() + u':' + QString::number(port),
               ProxyConfig::httpProxy());
    // Only the own-proxy choice ever hands a proxy host to the HTTP clients.
    FUZZ_CHECK(ProxyConfig::httpProxyHost().isEmpty() || reloaded.ProxyAccessType() == QLatin1String("2"),
               reloaded.ProxyAccessType());
    mOptionen::resetForTests();

    clsMRU mru;
    mru.ReadSettings();
    FUZZ_CHECK(mru.Count() <= 10, QString::number(mru.Count()));
    for (int i = 0; i < mru.Count(); ++i) {
        FUZZ_CHECK(!mru.entries().at(i).isEmpty(), QString());
        for (int j = 0; j < i; ++j)
            FUZZ_CHECK(mru.entries().at(i).compare(mru.entries().at(j), Qt::CaseInsensitive) != 0,
                       mru.entries().at(i));
    }
    // Only a text of spaces is stored as no value; control characters are kept as they came.
    QStringList kept;
    for (const QString& e : mru.entries())
        if (e.count(u' ') != e.size())
            kept << e;
    mru.StoreSettings();
    clsMRU mruAgain;
    mruAgain.ReadSettings();
    FUZZ_CHECK(mruAgain.entries() == kept, mruAgain.entries().join(QLatin1Char('|')) + QStringLiteral(" / ") +
                                               kept.join(QLatin1Char('|')));

    FUZZ_CHECK(!UpdaterSettings::downloadUser().isEmpty() && !UpdaterSettings::downloadPassword().isEmpty(),
               QString());
    const TrustAnchor anchor = TrustAnchor::fromSetting(UpdaterSettings::trustedKeys());
    for (const QByteArray& key : anchor.keys())
        FUZZ_CHECK(key.size() == 32, UpdaterSettings::trustedKeys());
    const QString highest = UpdaterSettings::highestAcceptedVersion();
    UpdaterSettings::setHighestAcceptedVersion(highest);
    FUZZ_CHECK(UpdaterSettings::highestAcceptedVersion() == stored(highest), highest);
    return 0;
}
