#include "platform/gui/FileDialogFilters.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace FileDialogFilters {

QStringList forQt(const QString& filter, bool* ownLabels) {
    static const QRegularExpression kPatterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QStringList given = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    QStringList entries;
    *ownLabels = false;
    for (const QString& entry : given) {
        const QRegularExpressionMatch m = kPatterns.match(entry);
        QStringList patterns = m.hasMatch() ? m.captured(1).split(u' ', Qt::SkipEmptyParts) : QStringList();
        for (QString& p : patterns) {
            if (p == QLatin1String("*.*")) {
                p = QStringLiteral("*");
                *ownLabels = true;
            }
        }
        // Qt takes the last pair of brackets as the patterns; with its details hidden, the
        // list shows what stands before them: the entry as given.
        entries << (patterns.isEmpty() ? entry : entry + QStringLiteral(" (%1)").arg(patterns.join(u' ')));
    }
    return *ownLabels ? entries : given;
}

void apply(QFileDialog& dialog, const QString& filter) {
    bool ownLabels = false;
    const QStringList filters = forQt(filter, &ownLabels);
    if (ownLabels)
        dialog.setOptions(dialog.options() | QFileDialog::DontUseNativeDialog |
                          QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
}

} // namespace FileDialogFilters
