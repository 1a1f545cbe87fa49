/*
 * Installs a read notifier on standard input as a child of owner, so the notifier, its connection
 * and the buffered partial line go away with owner.
 */
#include "StdinLines.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>

#include <unistd.h>

void onStdinLines(QObject* owner, const std::function<void(const QByteArray& line)>& onLine) {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    // Shared by the lambda's copies, it holds a partial line between reads.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, owner, [pending, onLine] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero means end of input and negative a read error; both quit the application.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending->append(chunk, n);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end).trimmed();
            // The loop hands on every complete line in the buffer: "a\nb\nc" gives "a" and "b",
            // and keeps "c" for the next read.
            pending->remove(0, end + 1);
            onLine(line);
        }
    });
}
