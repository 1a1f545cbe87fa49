#pragma once

#include <QString>

// The reseller's branding: the product name, fixed once at start-up, and the values of
// oem.inf beside the program, read from the file at each use.
class Branding {
public:
    static QString defaultProductName() { return QStringLiteral("Velmora"); }

    // The product name for the whole run; "Velmora" until fixProductName() has run.
    static QString productName();
    // Reads "Strings"/"ProductName" from oem.inf (when the file exists); later calls keep
    // the first result.
    static void fixProductName();
    // The value of a key in oem.inf, or defaultValue when the file, the key or its value
    // is missing.
    static QString oemValue(const QString& section, const QString& key,
                            const QString& defaultValue = QString());
    // Whether oem.inf exists beside the program.
    static bool hasOemInf();

    static void resetForTests();
};
