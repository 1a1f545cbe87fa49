#pragma once

#include "bulk/MultiSmsEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

// Address book cards (vCard 2.1, 3.0 and 4.0): per card the name (FN, else N) and its
// telephone numbers, mobile numbers apart from the others; fax and pager numbers are never
// kept (no SMS reaches them). Folded lines are joined; quoted-printable values of 2.1 cards
// are decoded.
class VCardReader {
public:
    struct Card {
        QString name;
        QStringList mobile; // TYPE=CELL, in card order
        QStringList other;  // voice, home, work...
        int faxOrPager = 0;
    };

    // Which numbers of a contact become recipients.
    enum class NumberChoice {
        Mobile, // its mobile number; a contact without one is left out
        First,  // one number: the mobile one, else the first other
        All,    // every number, mobile ones first
    };

    struct Result {
        QList<Card> contacts;
        int cards = 0;
        int cardsWithoutNumber = 0;
    };

    static bool looksLikeVCard(const QString& text);
    static Result parse(const QString& text);
    // False with a German message for an unreadable, empty or binary file, or one without cards.
    static bool readFile(const QString& path, Result* result, QString* error);

    // The recipients the choice takes (numbers as written); skipped gets "name: reason" for each
    // contact left out.
    static QList<MultiSmsEntry> entries(const QList<Card>& cards, NumberChoice choice,
                                        QStringList* skipped = nullptr);
    static QString choiceCaption(NumberChoice choice);

    static inline const QString kNoCards = QStringLiteral("Die Datei enthält keine vCard-Kontakte.");
};
