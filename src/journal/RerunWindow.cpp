/*
 * Reads and stores in the tool registry how many hours a closed bulk run may still be rerun,
 * clamped to 0..kMaxHours with kDefaultHours for an unreadable value, and tells whether a run
 * falls inside that window; runs not closed always do.
 */
#include "journal/RerunWindow.h"

#include "core/ToolRegistry.h"

#include <QtGlobal>

namespace {
const QString kValue = QStringLiteral("BulkRerunHours");
}

int RerunWindow::storedHours() {
    bool ok = false;
    const int n = ToolRegistry::getValue(QString::fromLatin1(ToolRegistry::kAppKey), kValue).toInt(&ok);
    return ok ? qBound(0, n, kMaxHours) : kDefaultHours;
}

bool RerunWindow::store(int hours) {
    return ToolRegistry::setValue(QString::fromLatin1(ToolRegistry::kAppKey), kValue,
                                  QString::number(qBound(0, hours, kMaxHours)));
}

bool RerunWindow::covers(const JournalRun& run, int hours) {
    if (!run.closed)
        return true;
    return hours > 0 && run.started >= QDateTime::currentDateTimeUtc().addSecs(-qint64(hours) * 3600);
}
