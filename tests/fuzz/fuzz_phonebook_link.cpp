// The phonebook page's "telefon://" links and the mapping of the picked number.
#include "FuzzSupport.h"

#include "gateway/PrefixTable.h"
#include "phonebook/PhonebookLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const QString number = in.text();
    const QString address = QString::fromUtf8(in.rest());

    // When mapping succeeds, the number field is the end of the input once every "/" is removed,
    // and it carries no "/" itself. The prefix key is never empty.
    const PhonebookLink::NumberMapping m = PhonebookLink::mapNumber(number);
    if (m.ok) {
        FUZZ_CHECK(!m.numberField.contains(QLatin1Char('/')), m.numberField);
        FUZZ_CHECK(!m.prefixKey.isEmpty(), number);
        FUZZ_CHECK(QString(number).remove(QLatin1Char('/')).endsWith(m.numberField), number);
    } else {
        // Mapping may refuse only a number that starts with "00" and is shorter than 8 characters.
        // Any other refusal fails the run.
        FUZZ_CHECK(number.size() < 8 && number.startsWith(QLatin1String("00")), number);
    }

    const PhonebookLink::Pick pick = PhonebookLink::parse(address);
    using O = PhonebookLink::Pick::Outcome;
    switch (pick.outcome) {
    case O::Malformed:
        FUZZ_CHECK(pick.message == PhonebookLink::kMalformed && pick.number.isEmpty(), address);
        // A malformed link gets the default message and no number, and its prefix key falls back
        // to the first entry of the prefix table.
        FUZZ_CHECK(pick.prefixKey == PrefixTable::entries().first().key, address);
        break;
    case O::Picked:
        FUZZ_CHECK(PrefixTable::containsKey(pick.prefixKey) && pick.message.isEmpty(), address);
        FUZZ_CHECK(!pick.number.contains(QLatin1Char('/')), address);
        break;
    case O::NotMobile:
        // A number that is not mobile is still split out without "/", but it is filed under the
        // world key and comes with a message.
        FUZZ_CHECK(pick.prefixKey == QLatin1String(PrefixTable::kWorldKey), address);
        FUZZ_CHECK(pick.message.startsWith(PhonebookLink::kNotMobilePrefix), address);
        FUZZ_CHECK(!pick.number.contains(QLatin1Char('/')), address);
        break;
    }
    FUZZ_CHECK(PhonebookLink::isTelefonLink(address) == address.startsWith(QLatin1String("telefon://")),
               address);

    // A link as the page writes it gives back its name and number.
    QString name = number;
    // "@" separates the name from the number and "%" would start an escape, so both are dropped
    // from the name. Spaces are written as "%20" in the link.
    name.remove(QLatin1Char('@')).remove(QLatin1Char('%'));
    const QString digits = QStringLiteral("0049170/1234567");
    const PhonebookLink::Pick plain = PhonebookLink::parse(
        QStringLiteral("telefon://") + QString(name).replace(QLatin1Char(' '), QStringLiteral("%20")) +
        QLatin1Char('@') + digits);
    // The round trip is checked only when the name does not itself contain the scheme text.
    if (!name.contains(QStringLiteral("telefon://"))) {
        // The fixed digits "0049170/1234567" must come back as prefix key "G170" and number
        // "1234567", whatever the name is.
        FUZZ_CHECK(plain.outcome == O::Picked && plain.name == name, name);
        FUZZ_CHECK(plain.prefixKey == QLatin1String("G170") && plain.number == QLatin1String("1234567"),
                   name);
    }
    return 0;
}
