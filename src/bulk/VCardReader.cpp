/*
 * Reads contacts out of vCard text in stages: unfold joins continued lines, property splits each
 * line into name, parameters and value, and parse walks the BEGIN/END blocks, keeping the names
 * and sorting TEL numbers into cell, other and fax or pager. The name and card collected so far
 * are reset at each BEGIN:VCARD. entries turns the cards into list entries by the chosen
 * NumberChoice and notes each card that yields no number with a reason. readFile decodes the file
 * through ImportText, parses it and refuses text that holds no card.
 */
#include "bulk/VCardReader.h"

#include "bulk/ImportText.h"

namespace {

struct Property {
    QString name;       // upper case, group prefix removed
    QStringList params; // as written, e.g. "TYPE=cell", "CELL", "ENCODING=QUOTED-PRINTABLE"
    QString value;
};

// Lines with the folding undone: a line beginning with a blank or tab continues the one
// before; a 2.1 quoted-printable value ending in "=" continues on the next line.
QStringList unfold(const QString& text) {
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Set from the line as assembled so far, so "NOTE;ENCODING=QUOTED-PRINTABLE:ab=" followed by
    // "cd" becomes "...:abcd" with the "=" chopped.
    bool softBreak = false;
    for (const QString& line : normalised.split(QLatin1Char('\n'))) {
        // A soft break wins over blank folding, so the next line is appended whole, a leading
        // space included.
        if (!lines.isEmpty() && softBreak) {
            lines.last().chop(1);
            lines.last() += line;
        } else if (!lines.isEmpty() && (line.startsWith(u' ') || line.startsWith(u'\t'))) {
            // Only the one folding blank is removed.
            lines.last() += line.mid(1);
        } else {
            lines.append(line);
        }
        const QString& last = lines.last();
        // Checked again after joining, so a value continued over several "=" lines keeps joining.
        softBreak =
            last.endsWith(u'=') && last.contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
    }
    return lines;
}

Property property(const QString& line) {
    Property p;
    // The name and parameters end at the first ":" outside double quotes.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'"')
            quoted = !quoted;
        else if (line.at(i) == u':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A line without a colon gives an empty name, which no branch in parse matches.
    if (colon < 0)
        return p;
    QStringList head = line.left(colon).split(QLatin1Char(';'));
    QString name = head.takeFirst().trimmed().toUpper();
    // Drops a group prefix: "ITEM1.TEL" becomes "TEL".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    p.name = name;
    p.params = head;
    p.value = line.mid(colon + 1);
    return p;
}

// Matches "TYPE=cell", "TYPE=cell,voice" and "TYPE=\"CELL,VOICE\"" alike, ignoring case; a bare
// parameter counts only when the key asked for is TYPE.
bool hasParam(const Property& p, const QString& key, const QString& value) {
    for (const QString& param : p.params) {
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0) {
            // 2.1 writes bare types ("TEL;CELL:").
            if (key.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0 &&
                param.trimmed().compare(value, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        if (param.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString values = param.mid(eq + 1);
        values.remove(u'"');
        for (const QString& v : values.split(QLatin1Char(','))) {
            if (v.trimmed().compare(value, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The first parameter with this key, quotes removed; a comma list is returned whole.
QString paramValue(const Property& p, const QString& key) {
    for (const QString& param : p.params) {
        const qsizetype eq = param.indexOf(u'=');
        if (eq >= 0 && param.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString v = param.mid(eq + 1).trimmed();
            v.remove(u'"');
            return v;
        }
    }
    return QString();
}

QByteArray quotedPrintable(const QString& value) {
    QByteArray out;
    const QByteArray in = value.toLatin1();
    // "=" and two hex digits become that one byte; a "=" without two valid hex digits after it is
    // kept as written.
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return out;
}

QString decodedValue(const Property& p) {
    // Only quoted-printable values are decoded, whether marked by ENCODING= or, as in 2.1, by a
    // bare parameter; any other value is returned as written.
    if (!hasParam(p, QStringLiteral("ENCODING"), QStringLiteral("QUOTED-PRINTABLE")) &&
        !hasParam(p, QStringLiteral("TYPE"), QStringLiteral("QUOTED-PRINTABLE")))
        return p.value;
    const QByteArray bytes = quotedPrintable(p.value);
    const QString charset = paramValue(p, QStringLiteral("CHARSET"));
    if (charset.isEmpty() || charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    // Other charsets are not looked up: ImportText picks UTF-8 or Windows-1252 from the bytes
    // themselves, and gives empty text where it finds no text.
    return ImportText::decode(bytes).text;
}

// Backslash escapes of 3.0 and 4.0 text values.
QString unescaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            // Names are kept on one line, so "\n" turns into a space; any other escaped character
            // stands for itself ("\," gives ","). simplified then trims and collapses runs of
            // blanks.
            out.append(n == u'n' || n == u'N' ? QChar(u' ') : n);
        } else {
            out.append(c);
        }
    }
    return out.simplified();
}

// N: family;given;additional;prefixes;suffixes -> "given additional family".
QString nameFromN(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(';'));
    QStringList words;
    // Order prefixes, given, additional, family, suffixes: "Muster;Erika;;Dr.;" gives "Dr. Erika
    // Muster"; empty parts leave no double blank.
    for (int i : {3, 1, 2, 0, 4}) {
        if (i < parts.size() && !unescaped(parts.at(i)).isEmpty())
            words << unescaped(parts.at(i));
    }
    return words.join(QLatin1Char(' '));
}

QString telNumber(const Property& p) {
    // "tel:+49 170 123;ext=12" gives "+49 170 123"; blanks and dashes inside stay.
    QString v = decodedValue(p).trimmed();
    if (v.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        v = v.mid(4);
    // A URI may carry parameters such as ";ext=12".
    const qsizetype semi = v.indexOf(u';');
    if (semi >= 0)
        v = v.left(semi);
    return v.trimmed();
}

} // namespace

bool VCardReader::looksLikeVCard(const QString& text) {
    // Only the first 4096 characters are searched, so a file with a long preamble does not look
    // like vCard.
    return text.left(4096).contains(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive);
}

VCardReader::Result VCardReader::parse(const QString& text) {
    Result result;
    bool inCard = false;
    QString fn;
    QString n;
    Card card;
    for (const QString& line : unfold(text)) {
        const Property p = property(line);
        // A BEGIN inside an open card starts over, so the unfinished card is not counted.
        if (p.name == QLatin1String("BEGIN") &&
            p.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = true;
            fn.clear();
            n.clear();
            card = Card();
        } else if (!inCard) {
            // Lines outside a card are ignored.
            continue;
        } else if (p.name == QLatin1String("END")) {
            inCard = false;
            ++result.cards;
            // FN wins over N; a card with only fax or pager numbers counts as one without a
            // number.
            card.name = fn.isEmpty() ? n : fn;
            if (card.mobile.isEmpty() && card.other.isEmpty())
                ++result.cardsWithoutNumber;
            result.contacts.append(card);
        } else if (p.name == QLatin1String("FN")) {
            fn = unescaped(decodedValue(p));
        } else if (p.name == QLatin1String("N")) {
            n = nameFromN(decodedValue(p));
        } else if (p.name == QLatin1String("TEL")) {
            const QString number = telNumber(p);
            // An empty TEL value is ignored entirely and not counted as fax or pager.
            if (number.isEmpty())
                continue;
            // Fax and pager are tested before cell, so "TYPE=CELL,FAX" counts as fax.
            if (hasParam(p, QStringLiteral("TYPE"), QStringLiteral("FAX")) ||
                hasParam(p, QStringLiteral("TYPE"), QStringLiteral("PAGER")))
                ++card.faxOrPager;
            else if (hasParam(p, QStringLiteral("TYPE"), QStringLiteral("CELL")))
                card.mobile << number;
            else
                card.other << number;
        }
    }
    return result;
}

namespace {

QString skipReason(const VCardReader::Card& card) {
    // Used only for cards that gave no number: other numbers present means the Mobile choice left
    // them out.
    if (!card.other.isEmpty())
        return QStringLiteral("keine Mobilnummer");
    if (card.faxOrPager > 0)
        return QStringLiteral("nur Fax- oder Pagernummer");
    return QStringLiteral("keine Rufnummer");
}

QStringList chosenNumbers(const VCardReader::Card& card, VCardReader::NumberChoice choice) {
    switch (choice) {
    case VCardReader::NumberChoice::Mobile:
        // mid(0, 1) gives the first number, or none on an empty list.
        return card.mobile.mid(0, 1);
    case VCardReader::NumberChoice::First:
        // Cell numbers come first, so First prefers a mobile number over an earlier other one.
        return (card.mobile + card.other).mid(0, 1);
    case VCardReader::NumberChoice::All:
        break;
    }
    return card.mobile + card.other;
}

} // namespace

QList<MultiSmsEntry> VCardReader::entries(const QList<Card>& cards, NumberChoice choice,
                                          QStringList* skipped) {
    QList<MultiSmsEntry> out;
    for (const Card& card : cards) {
        const QStringList numbers = chosenNumbers(card, choice);
        // Skip reasons are collected only when a list is passed; the cards are turned into entries
        // either way.
        if (numbers.isEmpty() && skipped) {
            const QString name = card.name.isEmpty() ? QStringLiteral("(ohne Namen)") : card.name;
            *skipped << QStringLiteral("%1: %2").arg(name, skipReason(card));
        }
        // One entry per chosen number with the card's name, so All with two mobile and one other
        // number gives three entries; the ids stay 0.
        for (const QString& number : numbers) {
            MultiSmsEntry e;
            e.name = card.name;
            e.number = number;
            out.append(e);
        }
    }
    return out;
}

QString VCardReader::choiceCaption(NumberChoice choice) {
    switch (choice) {
    case NumberChoice::Mobile:
        return QStringLiteral("nur Mobilnummer");
    case NumberChoice::First:
        return QStringLiteral("erste Nummer");
    case NumberChoice::All:
        // All falls through to the return below, so every path returns a caption.
        break;
    }
    return QStringLiteral("alle Nummern");
}

bool VCardReader::readFile(const QString& path, Result* result, QString* error) {
    const ImportText::Decoded d = ImportText::readFile(path);
    if (!d.ok()) {
        if (error)
            *error = d.error;
        return false;
    }
    *result = parse(d.text);
    if (result->cards == 0) {
        if (error)
            *error = kNoCards;
        return false;
    }
    return true;
}
