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
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::LocalMachine,
                                          fuzz::workDir() + QStringLiteral("/machine.ini"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    // A new name each time: the settings class caches a file it has read by name and time.
    static int run = 0;
    const QString name = QStringLiteral("user-%1.ini").arg(++run);
    QFile::remove(fuzz::workDir() + QStringLiteral("/user-%1.ini").arg(run - 1));
    const QString file =
        fuzz::writeFile(name, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ToolRegistry::setSettingsFileForTests(ToolRegistry::Root::CurrentUser, file);

    cOptionen options;
    const QStringList loaded = dump(options);
    options.save();
    const cOptionen reloaded;
    FUZZ_CHECK(dump(reloaded) == loaded,
               loaded.join(QLatin1Char('|')) + QStringLiteral("\n") + dump(reloaded).join(QLatin1Char('|')));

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
    QStringList kept;
    for (const QString& e : mru.entries())
        if (!stored(e).isEmpty())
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
