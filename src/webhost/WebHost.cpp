#include "webhost/WebHost.h"

#include "ui/web/engine/EngineWebView.h"
#include "webhost/HostedView.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

WebHost::WebHost(int readFd, int writeFd, QObject* parent)
    : QObject(parent), m_readFd(readFd), m_writeFd(writeFd),
      m_notifier(new QSocketNotifier(readFd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &WebHost::onReadable);
    qApp->installEventFilter(this);
}

bool WebHost::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Qt makes a page's window anew when the engine first draws into it (the window turns to
    // OpenGL); the client must take in the new one.
    case QEvent::WinIdChange:
        if (const quint32 id = idOfWindow(watched))
            send({QStringLiteral("created"), id, {quint64(static_cast<QWidget*>(watched)->winId())}});
        break;
    // A click in a page: the client gives that page's window the keyboard.
    case QEvent::MouseButtonPress:
        if (watched->isWidgetType()) {
            if (const quint32 id = idOfWindow(static_cast<QWidget*>(watched)->window()))
                send({QStringLiteral("focus"), id, {}});
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

quint32 WebHost::idOfWindow(const QObject* widget) const {
    for (const auto& [id, view] : m_views) {
        if (view->widget() == widget)
            return id;
    }
    return 0;
}

WebHost::~WebHost() = default;

void WebHost::send(const WebHostMessage& message) {
    if (m_closed)
        return;
    const QByteArray frame = message.encode();
    qsizetype done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(m_writeFd, frame.constData() + done, size_t(frame.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close();
            return;
        }
        done += n;
    }
}

bool WebHost::askNavigation(quint32 view, const QString& url) {
    const quint32 question = ++m_lastQuestion;
    send({QStringLiteral("navigate"), view, {question, url}});
    for (;;) {
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            const WebHostMessage& m = m_pending.at(i);
            if (m.command == QLatin1String("answer") && m.args.value(0).toUInt() == question) {
                const bool allowed = m.args.value(1).toBool();
                m_pending.removeAt(i);
                dispatchLater();
                return allowed;
            }
        }
        if (m_closed || !readAvailable(true))
            return false;
    }
}

void WebHost::onReadable() {
    if (readAvailable(false))
        dispatchPending();
}

// Reads what the pipe holds (waiting for the first byte when block is set); false once the
// client has closed its end.
bool WebHost::readAvailable(bool block) {
    if (block) {
        pollfd p{m_readFd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0) {
            if (errno != EINTR)
                break;
        }
    }
    char chunk[65536];
    const ssize_t n = ::read(m_readFd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        close();
        return false;
    }
    m_buffer.append(chunk, n);
    parseBuffer();
    return !m_closed;
}

void WebHost::parseBuffer() {
    for (;;) {
        bool broken = false;
        std::optional<WebHostMessage> m = WebHostMessage::take(m_buffer, &broken);
        if (broken) {
            qWarning("velmora-webhost: unreadable message from the client");
            close();
            return;
        }
        if (!m)
            return;
        m_pending.append(*m);
    }
}

void WebHost::dispatchLater() {
    if (m_dispatchQueued || m_pending.isEmpty())
        return;
    m_dispatchQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_dispatchQueued = false;
        dispatchPending();
    });
}

void WebHost::dispatchPending() {
    while (!m_pending.isEmpty())
        handle(m_pending.takeFirst());
}

HostedView* WebHost::find(quint32 id) const {
    const auto it = m_views.find(id);
    return it == m_views.end() ? nullptr : it->second.get();
}

void WebHost::handle(const WebHostMessage& m) {
    const QString& c = m.command;
    if (c == QLatin1String("create")) {
        if (find(m.view))
            return;
        auto view = std::make_unique<HostedView>(m.view, this);
        const WId window = view->widget()->winId();
        m_views[m.view] = std::move(view);
        send({QStringLiteral("created"), m.view, {quint64(window)}});
        return;
    }
    if (c == QLatin1String("close")) {
        m_views.erase(m.view);
        return;
    }
    HostedView* view = find(m.view);
    if (!view)
        return;
    if (c == QLatin1String("load")) {
        view->view().load(m.args.value(0).toString());
    } else if (c == QLatin1String("stop")) {
        view->view().stop();
    } else if (c == QLatin1String("script")) {
        view->view().addStartScript(m.args.value(0).toString(), m.args.value(1).toString());
    } else if (c == QLatin1String("show")) {
        // Place and size are the client's alone: its window container sets them on our window,
        // and Qt gives them to the widget. Set here too, they would fight the client's, and a
        // position would put the page in the corner of the client's window.
        QWidget* w = view->widget();
        w->setAttribute(Qt::WA_Resized);
        w->show();
        send({QStringLiteral("shown"), m.view, {}});
    } else if (c == QLatin1String("hide")) {
        // A window made anew while the client's is hidden: shown again only when asked.
        view->widget()->hide();
    }
}

void WebHost::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_notifier->setEnabled(false);
    emit channelClosed();
}
