#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// For a helper process a benchmark talks to: hands each line the parent writes to standard input,
// trimmed, to onLine while owner lives; the end of the input quits the application.
void onStdinLines(QObject* owner, const std::function<void(const QByteArray& line)>& onLine);
