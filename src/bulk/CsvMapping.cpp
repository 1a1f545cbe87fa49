/*
 * Guesses which columns of an imported table hold the number, name and free texts. guess first
 * decides whether row one is a header. With titles, it matches normalised titles, checking mobile
 * columns before other number words. Otherwise it falls back to counting number-shaped cells in a
 * sample, and finally takes the first non-number cell as the name. entries applies a confirmed
 * mapping to each row after the header, and columns out of range give empty fields.
 */
#include "bulk/CsvMapping.h"

#include <QRegularExpression>

namespace {

bool looksLikeNumber(const QString& field) {
    // Both tests must pass. The regex allows only digits, blanks, brackets, "/", "." and "-" after
    // one optional "+", at least six of them. The digit count then demands six real digits, so
    // "(/) -.." fails while "+49 170 1234" passes.
    static const QRegularExpression shape(QStringLiteral(R"(^\s*\+?[0-9 ()/.\-]{6,}\s*$)"));
    int digits = 0;
    for (QChar c : field)
        digits += c.isDigit() ? 1 : 0;
    return digits >= 6 && shape.match(field).hasMatch();
}

QString norm(const QString& title) {
    // For example, " Mobile-Nummer " and "mobile_nummer" both become "mobilenummer".
    QString t = title.trimmed().toLower();
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char('_'));
    return t;
}

bool titleIsNumber(const QString& t) {
    static const QStringList words = {QStringLiteral("nummer"),  QStringLiteral("rufnummer"),
                                      QStringLiteral("telefon"), QStringLiteral("handy"),
                                      QStringLiteral("mobil"),   QStringLiteral("mobile"),
                                      QStringLiteral("phone"),   QStringLiteral("tel"),
                                      QStringLiteral("number"),  QStringLiteral("empfänger")};
    for (const QString& w : words) {
        // Because this is a prefix test, "telefonprivat" and "mobilnummer" count, and so does any
        // title beginning with "tel".
        if (t == w || t.startsWith(w))
            return true;
    }
    return false;
}

// Mobile columns before any other number column.
bool titleIsMobile(const QString& t) {
    // This is a substring test on the normalised title, so "privathandy" counts. "cell" is matched
    // only here.
    return t.contains(QLatin1String("handy")) || t.contains(QLatin1String("mobil")) ||
           t.contains(QLatin1String("cell"));
}

// The names are tried in order of preference, each against every title. The earliest listed name
// wins, even when a later one stands further left.
int columnOf(const QStringList& titles, const QStringList& names) {
    for (const QString& name : names) {
        for (int i = 0; i < titles.size(); ++i) {
            if (norm(titles.at(i)) == name)
                return i;
        }
    }
    return -1;
}

QString field(const QStringList& row, int column) {
    // A column of -1 and a row that is too short both give an empty field instead of an index
    // error.
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

} // namespace

bool CsvMapping::looksLikeHeader(const QList<QStringList>& rows) {
    // A single row cannot be judged against later rows, so it is taken as data.
    if (rows.size() < 2)
        return false;
    for (const QString& f : rows.first()) {
        if (looksLikeNumber(f))
            return false;
    }
    // Only rows 1 to 19 are searched for a number-shaped field.
    const int sample = int(qMin<qsizetype>(rows.size(), 20));
    for (int r = 1; r < sample; ++r) {
        for (const QString& f : rows.at(r)) {
            if (looksLikeNumber(f))
                return true;
        }
    }
    return false;
}

CsvMapping CsvMapping::guess(const QList<QStringList>& rows) {
    CsvMapping m;
    if (rows.isEmpty())
        return m;
    m.headerRow = looksLikeHeader(rows);
    if (m.headerRow) {
        const QStringList& titles = rows.first();
        // Two passes let a mobile column win over an earlier "Telefon" column. The m.number < 0
        // condition stops each pass at its first hit.
        for (int i = 0; i < titles.size() && m.number < 0; ++i) {
            if (titleIsMobile(norm(titles.at(i))))
                m.number = i;
        }
        for (int i = 0; i < titles.size() && m.number < 0; ++i) {
            if (titleIsNumber(norm(titles.at(i))))
                m.number = i;
        }
        m.name = columnOf(titles, {QStringLiteral("name"), QStringLiteral("vollständigername"),
                                   QStringLiteral("anzeigename"), QStringLiteral("empfängername"),
                                   QStringLiteral("nachname"), QStringLiteral("kunde")});
        // Address books export first and last name apart; the list has one name.
        const int first = columnOf(
            titles, {QStringLiteral("vorname"), QStringLiteral("firstname"), QStringLiteral("givenname")});
        const int last = columnOf(titles, {QStringLiteral("nachname"), QStringLiteral("lastname"),
                                           QStringLiteral("surname"), QStringLiteral("familyname")});
        // With titles "Vorname" and "Nachname", name first matches "nachname", which equals last.
        // name then becomes the first-name column and name2 the surname, and entries joins them
        // with a blank.
        if (first >= 0 && (m.name < 0 || m.name == last)) {
            m.name = first;
            m.name2 = last;
        }
        m.frei1 = columnOf(titles, {QStringLiteral("freitext1"), QStringLiteral("frei1")});
        m.frei2 = columnOf(titles, {QStringLiteral("freitext2"), QStringLiteral("frei2")});
    }
    if (m.number < 0) {
        // The column that most often holds something shaped like a phone number.
        const int first = m.headerRow ? 1 : 0;
        // At most 50 data rows are sampled, and the widest of them sets how many columns are
        // scored.
        const int sample = int(qMin<qsizetype>(rows.size(), first + 50));
        int columns = 0;
        for (int r = first; r < sample; ++r)
            columns = qMax(columns, int(rows.at(r).size()));
        int bestHits = 0;
        for (int c = 0; c < columns; ++c) {
            int hits = 0;
            for (int r = first; r < sample; ++r)
                hits += looksLikeNumber(field(rows.at(r), c)) ? 1 : 0;
            // The strict comparison keeps the leftmost column on ties. Without any number-shaped
            // cell, number stays -1.
            if (hits > bestHits) {
                bestHits = hits;
                m.number = c;
            }
        }
    }
    if (m.name < 0) {
        // Without a title: the first text column that is not the number.
        const int r = m.headerRow && rows.size() > 1 ? 1 : 0;
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (c != m.number && !looksLikeNumber(field(rows.at(r), c))) {
                m.name = c;
                break;
            }
        }
    }
    return m;
}

QStringList CsvMapping::captions(const QList<QStringList>& rows, bool headerRow) {
    int columns = 0;
    for (const QStringList& r : rows)
        columns = qMax(columns, int(r.size()));
    QStringList out;
    for (int c = 0; c < columns; ++c) {
        // Empty titles, and all captions when there is no header row, become "Spalte n", counting
        // from 1.
        const QString title = headerRow && !rows.isEmpty() ? field(rows.first(), c) : QString();
        out << (title.isEmpty() ? QStringLiteral("Spalte %1").arg(c + 1) : title);
    }
    return out;
}

QList<MultiSmsEntry> CsvMapping::entries(const QList<QStringList>& rows) const {
    QList<MultiSmsEntry> out;
    out.reserve(rows.size());
    for (int r = headerRow ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        MultiSmsEntry e;
        const QString second = field(row, name2);
        e.name = field(row, name);
        // The second name follows after a blank, or stands alone when the first is empty. name2 -1
        // gives an empty second and changes nothing.
        if (!second.isEmpty())
            e.name = e.name.isEmpty() ? second : e.name + u' ' + second;
        e.number = field(row, number);
        e.frei1 = field(row, frei1);
        e.frei2 = field(row, frei2);
        out.append(e);
    }
    return out;
}
