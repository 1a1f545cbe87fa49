#pragma once

#include <QLoggingCategory>

// The product's own log categories. They are silent unless debugging is switched on
// (VELMORA_DEBUG=1 or --debug). No line may carry a password, a key or a message text:
// addresses go through LogCategories::address(), which drops user info and query.
Q_DECLARE_LOGGING_CATEGORY(lcStart)    // velmora.start: program folder, settings, translations
Q_DECLARE_LOGGING_CATEGORY(lcInstance) // velmora.instance: the single-instance hand-over
Q_DECLARE_LOGGING_CATEGORY(lcNet)      // velmora.net: requests on the wire
Q_DECLARE_LOGGING_CATEGORY(lcSend)     // velmora.send: send actions and their outcome
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)   // velmora.update: update check and updater
Q_DECLARE_LOGGING_CATEGORY(lcWeb)      // velmora.web: embedded provider pages

class QUrl;
class QString;

namespace LogCategories {
// An address fit for a log line: scheme, host, port and path only. Query and fragment
// carry e-mail, password and message text in the gateway's addresses.
QString address(const QUrl& url);
} // namespace LogCategories
