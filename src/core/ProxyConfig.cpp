/*
 * Derives the HTTP client's proxy settings from the stored option texts. The parameterless
 * overloads read the options singleton and pass its texts to the overloads that take texts, where
 * all the rules live. Host and port count only when the access type text is exactly "2"; otherwise
 * the host is empty and the port is 0.
 */
#include "core/ProxyConfig.h"

#include "core/mOptionen.h"
#include "core/tools.h"

#include <cmath>

namespace {
bool ownProxy(const QString& accessType) {
    return accessType == QLatin1String("2");
}
} // namespace

int ProxyConfig::httpAccessType(const QString& accessType) {
    return tools::toInt16(accessType);
}

QString ProxyConfig::httpProxyHost(const QString& accessType, const QString& address) {
    return ownProxy(accessType) ? address : QStringLiteral("");
}

int ProxyConfig::httpProxyPort(const QString& accessType, const QString& port) {
    if (!ownProxy(accessType))
        return 0;
    bool ok = false;
    // A fractional value is rounded to the nearest integer (ties to even under the default
    // rounding mode). A text that is not a number, or a value outside 0 to 65535, yields port 0.
    const double value = std::nearbyint(tools::numericValue(port, &ok));
    if (!ok || value < 0 || value > 65535)
        return 0;
    return int(value);
}

QString ProxyConfig::httpProxy(const QString& accessType, const QString& address, const QString& port) {
    // For any access type but "2" this gives ":0", never an empty text.
    return httpProxyHost(accessType, address) + u':' + QString::number(httpProxyPort(accessType, port));
}

int ProxyConfig::httpAccessType() {
    return httpAccessType(mOptionen::instance().ProxyAccessType());
}

QString ProxyConfig::httpProxyHost() {
    const cOptionen& o = mOptionen::instance();
    return httpProxyHost(o.ProxyAccessType(), o.ProxyAddress());
}

int ProxyConfig::httpProxyPort() {
    const cOptionen& o = mOptionen::instance();
    return httpProxyPort(o.ProxyAccessType(), o.ProxyPort());
}

QString ProxyConfig::httpProxy() {
    const cOptionen& o = mOptionen::instance();
    return httpProxy(o.ProxyAccessType(), o.ProxyAddress(), o.ProxyPort());
}
