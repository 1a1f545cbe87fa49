#pragma once

#include <QString>

// One entry of the fixed prefix list: the key's first letter names the country, its digits
// are the national prefix without the leading zero.
struct PrefixEntry {
    QString key;
    QString text;
    QString picture;
};
