#include "ProviderCommandLine.h"

#include <QDir>
#include <QStandardPaths>

namespace {
bool toInt(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}
} // namespace

QString ProviderCommandLine::usage() {
    return QStringLiteral(
        "Usage: velmora-provider [options]\n"
        "  --data DIR               state folder (default ~/.local/share/velmora-provider)\n"
        "  --listen ADDR            address to listen on (default 127.0.0.1)\n"
        "  --port N                 port (default 0: a free one)\n"
        "  --demo                   seed the demo account, contacts and a group\n"
        "  --demo-password PW       the demo password (default: made once per data folder)\n"
        "  --record                 keep raw requests in memory for GET /admin/requests\n"
        "  --quiet                  no request log on stderr\n"
        "  --version-text TEXT      answer of the version address (e.g. 1.0.1)\n"
        "  --info-number N          answer of the news number address\n"
        "  --update-file FILE       the client file offered as update\n"
        "  --update-version TEXT    version named in the update manifest (default: version text)\n"
        "  --update-key FILE        Ed25519 secret key (base64) that signs the manifest\n"
        "  --demo-update CLIENT     offer CLIENT with its revision raised by one, signed with a key\n"
        "                           kept in the data folder, and write that key as the one the\n"
        "                           installation beside CLIENT trusts (trusted-update-keys)\n"
        "  --update-user NAME       basic-auth user of the update download (default vmup)\n"
        "  --update-password PW     basic-auth password of the update download (default Ladeweg)\n"
        "  --update-expiry-days N   manifest validity (default 30)\n"
        "  --fault ENDPOINT=MODE    delay:MS | noanswer | reset | status:CODE | reply:TEXT\n"
        "  --max-body BYTES         largest accepted request body (default 1048576)\n"
        "  --read-timeout-ms N      time a started request may stall (default 10000)\n"
        "  --write-oem DIR          write DIR/oem.inf pointing every address at this server\n"
        "  --gen-key DIR            write secret.key and public.key into DIR and exit\n");
}

bool ProviderCommandLine::parse(const QStringList& arguments) {
    static const QStringList kValueFlags = {QStringLiteral("--data"),
                                            QStringLiteral("--listen"),
                                            QStringLiteral("--port"),
                                            QStringLiteral("--demo-password"),
                                            QStringLiteral("--version-text"),
                                            QStringLiteral("--info-number"),
                                            QStringLiteral("--update-file"),
                                            QStringLiteral("--update-version"),
                                            QStringLiteral("--update-key"),
                                            QStringLiteral("--demo-update"),
                                            QStringLiteral("--update-user"),
                                            QStringLiteral("--update-password"),
                                            QStringLiteral("--update-expiry-days"),
                                            QStringLiteral("--fault"),
                                            QStringLiteral("--max-body"),
                                            QStringLiteral("--read-timeout-ms"),
                                            QStringLiteral("--write-oem"),
                                            QStringLiteral("--gen-key")};
    m_config = ProviderConfig();
    m_config.dataDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                           .filePath(QStringLiteral("velmora-provider"));
    for (int i = 1; i < arguments.size(); ++i) {
        const QString flag = arguments[i];
        auto next = [&](QString* out) {
            if (i + 1 >= arguments.size()) {
                m_error = QStringLiteral("%1 needs a value").arg(flag);
                return false;
            }
            *out = arguments[++i];
            return true;
        };
        QString v;
        int n = 0;
        if (flag == QLatin1String("--help") || flag == QLatin1String("-h")) {
            m_help = true;
        } else if (flag == QLatin1String("--demo")) {
            m_config.demo = true;
        } else if (flag == QLatin1String("--record")) {
            m_config.record = true;
        } else if (flag == QLatin1String("--quiet")) {
            m_config.quiet = true;
        } else if (!kValueFlags.contains(flag)) {
            m_error = QStringLiteral("unknown option %1").arg(flag);
            return false;
        } else if (!next(&v)) {
            return false;
        } else if (flag == QLatin1String("--data")) {
            m_config.dataDir = v;
        } else if (flag == QLatin1String("--listen")) {
            if (!m_config.listenAddress.setAddress(v)) {
                m_error = QStringLiteral("--listen: not an address: %1").arg(v);
                return false;
            }
        } else if (flag == QLatin1String("--port")) {
            if (!toInt(v, 0, 65535, &n)) {
                m_error = QStringLiteral("--port: not a port: %1").arg(v);
                return false;
            }
            m_config.port = quint16(n);
        } else if (flag == QLatin1String("--demo-password")) {
            m_config.demoPassword = v;
        } else if (flag == QLatin1String("--version-text")) {
            m_config.versionText = v;
        } else if (flag == QLatin1String("--info-number")) {
            if (!toInt(v, -32768, 32767, &n)) {
                m_error = QStringLiteral("--info-number: not a 16-bit number: %1").arg(v);
                return false;
            }
            m_config.infoNumber = v;
        } else if (flag == QLatin1String("--update-file")) {
            m_config.updateFile = v;
        } else if (flag == QLatin1String("--update-version")) {
            m_config.updateVersion = v;
        } else if (flag == QLatin1String("--update-key")) {
            m_config.updateKeyFile = v;
        } else if (flag == QLatin1String("--demo-update")) {
            m_config.demoUpdateClient = v;
        } else if (flag == QLatin1String("--update-user")) {
            m_config.updateUser = v;
        } else if (flag == QLatin1String("--update-password")) {
            m_config.updatePassword = v;
        } else if (flag == QLatin1String("--update-expiry-days")) {
            if (!toInt(v, -36500, 36500, &m_config.updateExpiryDays)) {
                m_error = QStringLiteral("--update-expiry-days: not a number: %1").arg(v);
                return false;
            }
        } else if (flag == QLatin1String("--fault")) {
            m_config.faults.append(v);
        } else if (flag == QLatin1String("--max-body")) {
            if (!toInt(v, 1, 1 << 30, &n)) {
                m_error = QStringLiteral("--max-body: not a size: %1").arg(v);
                return false;
            }
            m_config.limits.maxBodyBytes = n;
        } else if (flag == QLatin1String("--read-timeout-ms")) {
            if (!toInt(v, 1, 3600 * 1000, &m_config.limits.readTimeoutMs)) {
                m_error = QStringLiteral("--read-timeout-ms: not a time: %1").arg(v);
                return false;
            }
        } else if (flag == QLatin1String("--write-oem")) {
            m_config.oemDir = v;
        } else if (flag == QLatin1String("--gen-key")) {
            m_config.genKeyDir = v;
        }
    }
    if (!m_config.demoUpdateClient.isEmpty() &&
        (!m_config.updateFile.isEmpty() || !m_config.updateKeyFile.isEmpty())) {
        m_error =
            QStringLiteral("--demo-update makes its own update; leave out --update-file and --update-key");
        return false;
    }
    return true;
}
