#pragma once

#include <QString>

// One recipient of the bulk list.
struct MultiSmsEntry {
    int id = 0; // unique within the list while it lives
    QString name;
    QString number;
    QString frei1;
    QString frei2;

    bool operator==(const MultiSmsEntry& o) const {
        return id == o.id && name == o.name && number == o.number && frei1 == o.frei1 && frei2 == o.frei2;
    }
};
