#pragma once

#include <QString>

// Reads single values from INI files such as oem.inf, with the rules of the classic
// profile reader: section and key names match without regard to case, blanks around a
// value and one pair of enclosing quotes are removed, and an empty value counts as missing.
namespace iniHandler {
QString readIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue = QString());
} // namespace iniHandler
