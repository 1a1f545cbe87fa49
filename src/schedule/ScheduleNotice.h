#pragma once

#include <QString>

// A message box the scheduling dialog shows while building a job.
struct ScheduleNotice {
    enum class Icon { Information, Critical };
    Icon icon = Icon::Information;
    QString title;
    QString text;

    bool operator==(const ScheduleNotice& o) const {
        return icon == o.icon && title == o.title && text == o.text;
    }
};
