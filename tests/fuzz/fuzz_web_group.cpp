// The provider's group links and the group file fetched through them.
#include "FuzzSupport.h"

#include "bulk/MultiSmsList.h"
#include "bulk/WebGroup.h"
#include "core/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const QString link = in.text();
    const QString dir = in.text();
    const QString file = Cp1252::decode(in.rest());

    const bool group = link.contains(QLatin1String("gruppe://")) || link.contains(QLatin1String("gruppe//"));
    FUZZ_CHECK(WebGroup::isGroupLink(link) == group, link);
    FUZZ_CHECK(WebGroup::isCloseLink(link) == link.contains(QLatin1String("close://")), link);
    const QString address = WebGroup::groupFileAddress(link, dir);
    if (!group) {
        FUZZ_CHECK(address.isEmpty(), link);
    } else {
        FUZZ_CHECK(address.startsWith(dir), address);
        const QString tail = address.mid(dir.size());
        // The address is the directory followed by the link's tail after a "//", so nothing
        // outside the link's own text is added.
        FUZZ_CHECK(link.endsWith(tail) && link.left(link.size() - tail.size()).endsWith(QLatin1String("//")),
                   address);
    }

    const QStringList lines = WebGroup::lines(file);
    // Each line break makes one more line, so even an empty file yields one line. Lines are
    // trimmed of spaces and taken from the file.
    FUZZ_CHECK(lines.size() == file.count(QLatin1Char('\n')) + 1, file);
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')), line);
        FUZZ_CHECK(!line.startsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char(' ')), line);
        FUZZ_CHECK(file.contains(line), line);
    }
    MultiSmsList list;
    // The list starts with one entry, so a failed replacement that keeps the old entry is caught.
    // A success yields at most one entry per line.
    list.addEntry(QStringLiteral("alt"), QStringLiteral("0049170"), QString(), QString());
    if (!list.replaceFromLines(lines))
        FUZZ_CHECK(list.count() == 0, file);
    else
        FUZZ_CHECK(list.count() <= lines.size(), file);
    return 0;
}
