// The ".msms" data file and the bulk list it fills: a failed load leaves the list empty, a
// loaded list saved and loaded again gives the same entries, and the size estimate holds.
#include "FuzzSupport.h"

#include "bulk/MsmsFile.h"
#include "bulk/MultiSmsList.h"
#include "gateway/SmsSizing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MultiSmsList list;
    // A preloaded entry, so a failed load has to clear the list rather than leave it as it was.
    list.addEntry(QStringLiteral("alt"), QStringLiteral("0049170"), QString(), QString());
    const bool ok = MsmsFile::load(fuzz::writeFile(QStringLiteral("in.msms"), bytes), list);
    if (!ok) {
        FUZZ_CHECK(list.count() == 0, QString());
        return 0;
    }
    for (int i = 0; i < list.count(); ++i) {
        const MultiSmsEntry& e = list.entryAt(i);
        FUZZ_CHECK(e.id == i + 1, e.name);
        // Each loaded number must begin with "00".
        FUZZ_CHECK(e.number.startsWith(QLatin1String("00")), e.number);
        // No field may hold a semicolon, a carriage return or a line feed.
        for (const QString& field : {e.name, e.number, e.frei1, e.frei2})
            FUZZ_CHECK(!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('\r')) &&
                           !field.contains(QLatin1Char('\n')),
                       field);
    }

    // The copy goes into the same temporary folder that the input file uses.
    const QString copy = fuzz::workDir() + QStringLiteral("/copy.msms");
    MsmsFile::SaveError error;
    FUZZ_CHECK(MsmsFile::save(copy, list.entries(), &error), error.description);
    MultiSmsList again;
    FUZZ_CHECK(MsmsFile::load(copy, again), QString());
    FUZZ_CHECK(again.entries() == list.entries(), QString());
    // A list that was saved once must load again without any prefix fix-up.
    FUZZ_CHECK(!again.prefixFixedUp(), QString());

    // This must run before the maxima are read, or they would not reflect the loaded entries.
    list.recalcMaxSizes();
    int longest = 0;
    for (const MultiSmsEntry& e : list.entries()) {
        FUZZ_CHECK(e.name.size() <= list.getMaxNameSize() && e.frei1.size() <= list.getMaxFrei1Size() &&
                       e.frei2.size() <= list.getMaxFrei2Size(),
                   e.name);
        longest = qMax(longest, int(e.name.size()));
    }
    FUZZ_CHECK(longest == list.getMaxNameSize(), QString());
    // A template made only of the three placeholders expands to the sum of the maxima; e.g. maxima
    // 5, 3 and 0 give 8.
    const SmsSizing::Counters c = SmsSizing::recalcSmsSize(
        QStringLiteral("%name%%frei1%%frei2%"), true,
        {list.getMaxNameSize(), list.getMaxFrei1Size(), list.getMaxFrei2Size(), list.count()});
    FUZZ_CHECK(c.expandedSize ==
                   qint64(list.getMaxNameSize()) + list.getMaxFrei1Size() + list.getMaxFrei2Size(),
               QString::number(c.expandedSize));
    // At least one SMS per message, and the bulk total is that count times the number of entries.
    FUZZ_CHECK(c.smsPerMessage >= 1 && c.bulkSmsTotal == c.smsPerMessage * list.count(), QString());
    return 0;
}
