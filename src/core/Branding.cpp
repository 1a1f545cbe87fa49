/*
 * Keeps the product name in a function-local static that starts at the default. fixProductName()
 * replaces it from oem.inf once, guarded by a flag, while oemValue() reads the file again at every
 * call. resetForTests() restores the default and clears the flag.
 */
#include "core/Branding.h"

#include "core/iniHandler.h"
#include "core/tools.h"

namespace {
struct ProductName {
    QString name = Branding::defaultProductName();
    bool fixed = false;
};
ProductName& state() {
    static ProductName s;
    return s;
}
} // namespace

QString Branding::productName() {
    return state().name;
}

void Branding::fixProductName() {
    if (state().fixed)
        return;
    state().fixed = true;
    state().name = oemValue(QStringLiteral("Strings"), QStringLiteral("ProductName"), defaultProductName());
}

bool Branding::hasOemInf() {
    return tools::fileExists(tools::oemInfPath());
}

QString Branding::oemValue(const QString& section, const QString& key, const QString& defaultValue) {
    // A null default becomes an empty string, so callers never receive a null QString.
    const QString fallback = defaultValue.isNull() ? QStringLiteral("") : defaultValue;
    const QString file = tools::oemInfPath();
    if (!tools::fileExists(file))
        return fallback;
    return iniHandler::readIniValue(file, section, key, fallback);
}

void Branding::resetForTests() {
    state() = ProductName();
}
