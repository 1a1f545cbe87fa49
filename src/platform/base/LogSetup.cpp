/*
 * Turns the debug request into Qt logging filter rules.
 */
#include "platform/base/LogSetup.h"

#include <QLoggingCategory>
#include <QString>

bool LogSetup::debugRequestedByEnvironment() {
    const QString value = qEnvironmentVariable("VELMORA_DEBUG").trimmed();
    // Any value other than blank or 0 counts as a request, even "no".
    return !value.isEmpty() && value != QLatin1String("0");
}

void LogSetup::apply(bool debug) {
    QString rules = QStringLiteral("*.debug=false\n*.info=false\n");
    // Later rules override earlier ones, so these turn the product's categories back on after the
    // blanket rules switch everything off.
    if (debug)
        rules += QStringLiteral("velmora.*.debug=true\nvelmora.*.info=true\n");
    QLoggingCategory::setFilterRules(rules);
}
