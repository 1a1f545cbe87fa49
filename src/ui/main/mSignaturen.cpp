/*
 * Keeps the signatures in ToolRegistry under one key, as a "count" value plus one value per
 * signature numbered from 1, and mirrors them as list view items. Each item holds the full stored
 * text in its Qt::UserRole data, shows a one-line form and gives a tooltip with LF breaks.
 * loadSignatures rebuilds the list from storage, and saveSignatures writes it back in list order.
 */
#include "ui/main/mSignaturen.h"

#include "core/ToolRegistry.h"
#include "core/tools.h"
#include "ui/main/MainPictures.h"

#include <QListWidget>

namespace mSignaturen {

namespace {
const QString key() {
    return QString::fromLatin1(ToolRegistry::kSignaturenKey);
}

// One line in the list; the full text stays in the item's data.
QString shownText(const QString& text) {
    QString t = text;
    // Example: "a\r\nb" is shown as "a ⏎ b"; a lone LF is left as it is.
    t.replace(QLatin1String("\r\n"), QStringLiteral(" ⏎ "));
    return t;
}

const QIcon& penIcon() {
    // Built on the first call and shared by all items.
    static const QIcon icon(MainPictures::pixmap(QStringLiteral("stift"), 16, 16));
    return icon;
}
} // namespace

QListWidgetItem* makeItem(const QString& text) {
    auto* item = new QListWidgetItem(penIcon(), shownText(text));
    // This data, not the shown text, is what textOf and saveSignatures read.
    item->setData(Qt::UserRole, text);
    item->setToolTip(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return item;
}

QString textOf(const QListWidgetItem* item) {
    // A null item gives an empty text.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void setText(QListWidgetItem* item, const QString& text) {
    // The item must not be null; all three views of the text are updated together.
    item->setText(shownText(text));
    item->setData(Qt::UserRole, text);
    item->setToolTip(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void loadSignatures(QListWidget* list) {
    // Clearing first means loading twice does not duplicate the items.
    list->clear();
    const QString countText = ToolRegistry::getValue(key(), QStringLiteral("count"));
    // A missing or non-numeric count gives 0 and leaves the list empty.
    const int count = tools::isNumeric(countText) ? tools::toInt16(countText) : 0;
    for (int i = 1; i <= count; ++i)
        list->addItem(makeItem(ToolRegistry::getValue(key(), QString::number(i))));
}

void saveSignatures(const QListWidget* list) {
    // Numbering from i + 1 matches the names loadSignatures reads, 1 to count.
    ToolRegistry::setValue(key(), QStringLiteral("count"), QString::number(list->count()));
    for (int i = 0; i < list->count(); ++i)
        ToolRegistry::setValue(key(), QString::number(i + 1), textOf(list->item(i)));
}

} // namespace mSignaturen
