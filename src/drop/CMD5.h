#pragma once

#include <QString>

// MD5 over the low byte of every UTF-16 unit, the form the local server checks.
class CMD5 {
public:
    QString digestHex(const QString& text) const;
};
