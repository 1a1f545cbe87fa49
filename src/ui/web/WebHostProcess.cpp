#include "ui/web/WebHostProcess.h"

#include "WebModuleLocation.h"
#include "ui/web/RemoteWebView.h"
#include "ui/web/WebBrowser.h"
#include "ui/web/WebEngineLoader.h"
#include "ui/web/WebHostMessage.h"
#include "ui/web/WebViewEvents.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {
// A host asked to end that is still there after this long is stopped.
constexpr int endGraceMs = 10000;
} // namespace

WebHostProcess::WebHostProcess(QObject* parent) : QObject(parent) {}

// The program is ending: hosts still running, or still ending, go with it.
WebHostProcess::~WebHostProcess() {
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
    }
}

WebHostProcess* WebHostProcess::instance() {
    static QPointer<WebHostProcess> host;
    if (!host)
        host = new WebHostProcess(QCoreApplication::instance());
    return host;
}

QString WebHostProcess::program() {
    // Embedding another process's window needs X11; elsewhere the engine runs in this process.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    for (const QString& path : WebEngineLoader::besideProgram(QStringLiteral(VELMORA_WEB_HOST_FILE))) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return {};
}

// The page host runs foreign pages: it gets nothing of the client's secrets, the password a
// script handed over in the environment included.
QProcessEnvironment WebHostProcess::hostEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMORA_PASSWORD"));
    return environment;
}

bool WebHostProcess::start() {
    if (m_process)
        return true;
    const QString path = program();
    if (path.isEmpty())
        return false;
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setProcessEnvironment(hostEnvironment());
    connect(process, &QProcess::readyReadStandardOutput, this, &WebHostProcess::onOutput);
    connect(process, &QProcess::finished, this, [this, process] { onFinished(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onFinished(process);
    });
    process->start(path, WebBrowser::linkSchemes());
    m_process = process;
    m_buffer.clear();
    return true;
}

quint32 WebHostProcess::attach(RemoteWebView* view) {
    if (!start())
        return 0;
    const quint32 id = ++m_lastId;
    m_views.insert(id, view);
    send({QStringLiteral("create"), id, {}});
    return id;
}

void WebHostProcess::detach(quint32 id) {
    if (!m_views.remove(id))
        return;
    send({QStringLiteral("close"), id, {}});
    if (m_views.isEmpty())
        letEnd();
}

// The host ends when its input closes; a later page starts a fresh one.
void WebHostProcess::letEnd() {
    QProcess* process = m_process;
    if (!process)
        return;
    m_process = nullptr;
    process->closeWriteChannel();
    QTimer::singleShot(endGraceMs, process, [process] { process->kill(); });
}

void WebHostProcess::send(const WebHostMessage& message) {
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->write(message.encode());
}

qint64 WebHostProcess::processId() const {
    return m_process ? m_process->processId() : 0;
}

void WebHostProcess::onOutput() {
    auto* process = qobject_cast<QProcess*>(sender());
    if (process != m_process) {
        process->readAllStandardOutput();
        return;
    }
    // A handler may open a dialog with an event loop of its own, and the process does not signal
    // again for what arrived meanwhile; so this reads until nothing is left.
    for (;;) {
        m_buffer.append(process->readAllStandardOutput());
        bool broken = false;
        std::optional<WebHostMessage> m = WebHostMessage::take(m_buffer, &broken);
        if (broken) {
            qWarning("velmora: the page host sent an unreadable message");
            process->kill();
            return;
        }
        if (!m) {
            if (process->bytesAvailable() > 0)
                continue;
            return;
        }
        handle(*m);
        if (process != m_process)
            return;
    }
}

void WebHostProcess::handle(const WebHostMessage& m) {
    RemoteWebView* view = m_views.value(m.view);
    if (m.command == QLatin1String("navigate")) {
        // The view may go away while its window handles the question; the answer still goes.
        const bool allowed = view && view->events()->navigationAllowed(m.args.value(1).toString());
        send({QStringLiteral("answer"), 0, {m.args.value(0), allowed}});
        return;
    }
    if (!view)
        return;
    if (m.command == QLatin1String("created"))
        view->embed(m.args.value(0).toULongLong());
    else if (m.command == QLatin1String("url"))
        view->setUrl(m.args.value(0).toString());
    else if (m.command == QLatin1String("shown"))
        view->hostShown();
    else if (m.command == QLatin1String("focus"))
        view->takeKeyboard();
    else if (m.command == QLatin1String("loaded"))
        view->events()->loadEnded(m.args.value(0).toString(), m.args.value(1).toBool());
}

void WebHostProcess::onFinished(QProcess* process) {
    process->deleteLater();
    if (process == m_process) {
        m_process = nullptr;
        m_buffer.clear();
        const QHash<quint32, RemoteWebView*> views = std::exchange(m_views, {});
        for (RemoteWebView* view : views)
            view->hostEnded();
    }
    emit hostExited();
}
