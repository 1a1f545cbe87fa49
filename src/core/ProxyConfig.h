#pragma once

#include <QString>

// Turns the stored proxy options into the two settings every HTTP client takes: the access
// type (0 system proxy, 1 direct, 2 own proxy) and the proxy address "host:port".
namespace ProxyConfig {

// From the options record.
int httpAccessType();
QString httpProxyHost();
int httpProxyPort();
QString httpProxy();

// From the three stored texts ProxyAccessType, ProxyAddress and ProxyPort.
int httpAccessType(const QString& accessType);
QString httpProxyHost(const QString& accessType, const QString& address);
int httpProxyPort(const QString& accessType, const QString& port);
QString httpProxy(const QString& accessType, const QString& address, const QString& port);

} // namespace ProxyConfig
