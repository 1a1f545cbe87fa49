/*
 * Defines the product's log categories, which show warnings and above by default, and builds
 * address text that is fit for a log line.
 */
#include "platform/base/LogCategories.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcStart, "velmora.start", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInstance, "velmora.instance", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "velmora.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSend, "velmora.send", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdate, "velmora.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWeb, "velmora.web", QtWarningMsg)

QString LogCategories::address(const QUrl& url) {
    QUrl shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString text = shown.toString(QUrl::FullyEncoded);
    if (url.hasQuery())
        text += QStringLiteral("?…");
    return text;
}
