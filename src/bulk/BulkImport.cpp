/*
 * Prepares imported records for the bulk list. The constructor normalises each number, counts
 * records with no number or with a number that is not all digits, and flattens line breaks in the
 * text fields. duplicatesIn and addTo walk the kept records in file order against a case-folded
 * set of everything the list already holds, adding each record to that set as they go. The static
 * helpers turn the counts into the German texts shown to the user.
 */
#include "bulk/BulkImport.h"

#include "bulk/BulkNumber.h"
#include "bulk/MultiSmsList.h"

#include <QSet>

namespace {

// What can still be typed into the list's number field: digits, after the "00".
bool onlyDigits(const QString& number) {
    // Any character outside 0 to 9 fails, so a number still starting with + after normalising is
    // rejected; an empty string fails too.
    for (QChar c : number) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !number.isEmpty();
}

// The list's duplicate rule, kept up to date while entries are added: every number and free
// text of the list, ignoring case.
class SeenTexts {
public:
    explicit SeenTexts(const MultiSmsList& list) {
        for (const MultiSmsEntry& e : list.entries())
            add(e);
    }
    // Case folding makes abc and ABC the same entry; this matters for matching a number against
    // free texts.
    bool contains(const QString& number) const { return m_texts.contains(number.toCaseFolded()); }
    void add(const MultiSmsEntry& e) {
        // Empty free texts put an empty string into the set; that never matches, since a kept
        // number is never empty.
        m_texts.insert(e.number.toCaseFolded());
        m_texts.insert(e.frei1.toCaseFolded());
        m_texts.insert(e.frei2.toCaseFolded());
    }

private:
    QSet<QString> m_texts;
};

// Line breaks inside a table's quoted field become one blank each.
QString singleLine(const QString& value) {
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString v = value;
    // CRLF is replaced first so that it becomes one blank, not two: a\r\nb gives a b.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

BulkImport::BulkImport(QList<MultiSmsEntry> records, const QString& defaultCountry) {
    m_records.reserve(records.size());
    for (MultiSmsEntry& r : records) {
        // Each record ends up in exactly one place: kept, counted without number, or counted
        // invalid.
        const QString raw = r.number.trimmed();
        if (raw.isEmpty()) {
            ++m_withoutNumber;
            continue;
        }
        r.number = BulkNumber::fromImported(raw, defaultCountry);
        if (!onlyDigits(r.number)) {
            ++m_invalidNumber;
            continue;
        }
        r.name = singleLine(r.name);
        r.frei1 = singleLine(r.frei1);
        r.frei2 = singleLine(r.frei2);
        m_records.append(r);
    }
}

int BulkImport::duplicatesIn(const MultiSmsList& list) const {
    // Each record joins the set after its own check, so a number that appears twice in the file
    // counts once against an empty list, at its second occurrence.
    SeenTexts seen(list);
    int n = 0;
    for (const MultiSmsEntry& r : m_records) {
        if (seen.contains(r.number))
            ++n;
        seen.add(r);
    }
    return n;
}

BulkImport::Report BulkImport::addTo(MultiSmsList& list, bool addDuplicates) const {
    Report report;
    report.withoutNumber = m_withoutNumber;
    report.invalidNumber = m_invalidNumber;
    SeenTexts seen(list);
    QList<MultiSmsEntry> taken;
    taken.reserve(m_records.size());
    for (const MultiSmsEntry& r : m_records) {
        // With addDuplicates every record is taken, but it still joins the set.
        if (seen.contains(r.number) && !addDuplicates) {
            ++report.duplicates;
            report.duplicateEntries.append(r);
            continue;
        }
        seen.add(r);
        taken.append(r);
    }
    // All taken records go in with a single call, keeping file order.
    list.addEntries(taken);
    report.taken = int(taken.size());
    return report;
}

QString BulkImport::duplicateQuestion(int duplicates) {
    // Singular and plural wording; CRLF separates the two sentences, as in the other texts.
    const QString count = duplicates == 1
                              ? QStringLiteral("Ein Eintrag hat eine Nummer, die")
                              : QStringLiteral("%1 Einträge haben eine Nummer, die").arg(duplicates);
    return count + QStringLiteral(" schon in der Liste steht.\r\nMöchten Sie diese trotzdem hinzufügen?");
}

QString BulkImport::reportText(const Report& report) {
    QString text = report.taken == 1 ? QStringLiteral("Es wurde 1 Eintrag übernommen.")
                                     : QStringLiteral("Es wurden %1 Einträge übernommen.").arg(report.taken);
    // The breakdown lists only the reasons with a nonzero count.
    if (report.skipped() == 0)
        return text;
    text += QStringLiteral("\r\n\r\nÜbersprungen: %1").arg(report.skipped());
    if (report.withoutNumber > 0)
        text += QStringLiteral("\r\n  - ohne Rufnummer: %1").arg(report.withoutNumber);
    if (report.invalidNumber > 0)
        text += QStringLiteral("\r\n  - ungültige Rufnummer: %1").arg(report.invalidNumber);
    if (report.duplicates > 0)
        text += QStringLiteral("\r\n  - Nummer schon in der Liste: %1").arg(report.duplicates);
    return text;
}

QString BulkImport::skippedContactsText(const QStringList& contacts) {
    // At most 20 contacts are listed: with 25, the text ends with 20 lines and a note of 5 more.
    constexpr int kShown = 20;
    if (contacts.isEmpty())
        return QString();
    QString text = QStringLiteral("\r\n\r\nNicht übernommene Kontakte:");
    for (const QString& c : contacts.mid(0, kShown))
        text += QStringLiteral("\r\n  - ") + c;
    if (contacts.size() > kShown)
        text += QStringLiteral("\r\n  ... und %1 weitere").arg(contacts.size() - kShown);
    return text;
}
