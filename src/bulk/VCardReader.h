#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QList>
#include <QString>

// Address book cards (vCard 2.1, 3.0 and 4.0): per card the name (FN, else N) and every
// telephone number, mobile numbers first, each as one recipient. Folded lines are joined;
// quoted-printable values of 2.1 cards are decoded.
class VCardReader {
public:
    struct Result {
        QList<MultiSmsEntry> entries; // numbers as written in the card
        int cards = 0;
        int cardsWithoutNumber = 0;
    };

    static bool looksLikeVCard(const QString& text);
    static Result parse(const QString& text);
    // False with a German message for an unreadable, empty or binary file, or one without cards.
    static bool readFile(const QString& path, Result* result, QString* error);

    static inline const QString kNoCards = QStringLiteral("Die Datei enthält keine vCard-Kontakte.");
};
