#pragma once

#include <QString>

// Recipient numbers as the gateway accepts them: international, "00" and country code, digits
// only once blanks, "/" and "-" are dropped.
class PhoneNumber {
public:
    // The cleaned number, or empty when it is not an international number.
    static QString normalised(const QString& number);
};
