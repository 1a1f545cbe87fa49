#pragma once

class QListWidget;
class QListWidgetItem;
class QString;

// The stored signatures: "count" and the texts "1" … "count" under the signatures key.
// In memory the list is the items of the main window's list view.
namespace mSignaturen {

void loadSignatures(QListWidget* list);
// Writes "count" (also "0") and the texts in list order; values above count stay.
void saveSignatures(const QListWidget* list);
// A list item showing the text with the pen picture.
QListWidgetItem* makeItem(const QString& text);
// The signature's text as stored (CR LF line breaks).
QString textOf(const QListWidgetItem* item);
void setText(QListWidgetItem* item, const QString& text);

} // namespace mSignaturen
