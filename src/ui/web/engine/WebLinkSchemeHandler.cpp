/*
 * Fails every request on a link scheme as aborted, loading nothing.
 */
#include "ui/web/engine/WebLinkSchemeHandler.h"

#include <QWebEngineUrlRequestJob>

void WebLinkSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    job->fail(QWebEngineUrlRequestJob::RequestAborted);
}
