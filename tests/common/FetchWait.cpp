/*
 * Waits on a spy of the request's finished signal and returns that signal's first argument, or a
 * result holding only a timeout error.
 */
#include "common/FetchWait.h"

#include "net/FetchRequest.h"

#include <QSignalSpy>

FetchResult waitForFetch(FetchRequest* request, int timeoutMs) {
    QSignalSpy finished(request, &FetchRequest::finished);
    if (!finished.wait(timeoutMs)) {
        FetchResult none;
        none.error = QStringLiteral("test: no answer in time");
        return none;
    }
    return finished.first().first().value<FetchResult>();
}
