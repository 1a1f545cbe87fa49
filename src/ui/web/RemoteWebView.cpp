#include "ui/web/RemoteWebView.h"

#include "ui/web/EmbeddedKeyboard.h"
#include "ui/web/WebHostMessage.h"
#include "ui/web/WebHostProcess.h"
#include "ui/web/WebViewEvents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {
// Out of sight whatever the host last asked: the window container hides and shows the page
// with our widgets, but only as far as Qt knows of the window.
void unmap(quint64 window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window)
        return;
    xcb_unmap_window(x11->connection(), xcb_window_t(window));
    xcb_flush(x11->connection());
}
} // namespace

RemoteWebView::RemoteWebView(QWidget* parent, WebViewEvents* events)
    : m_events(events), m_holder(new QWidget(parent)) {
    m_holder->installEventFilter(this);
    attach();
}

RemoteWebView::~RemoteWebView() {
    detach();
    delete m_holder;
}

bool RemoteWebView::attach() {
    if (m_id)
        return true;
    m_id = WebHostProcess::instance()->attach(this);
    if (!m_id)
        return false;
    for (const auto& script : std::as_const(m_scripts))
        WebHostProcess::instance()->send({QStringLiteral("script"), m_id, {script.first, script.second}});
    return true;
}

void RemoteWebView::detach() {
    // Give the host's window back before ours goes: the X server would otherwise destroy it
    // with our window while the host still draws into it.
    if (m_window) {
        m_window->hide();
        m_window->setParent(nullptr);
    }
    delete m_container;
    m_container = nullptr;
    if (m_id)
        WebHostProcess::instance()->detach(std::exchange(m_id, 0));
}

QWidget* RemoteWebView::widget() {
    return m_holder;
}

void RemoteWebView::embed(quint64 window) {
    delete m_message;
    m_message = nullptr;
    // A second window replaces the first, which the host has already destroyed.
    delete m_container;
    m_container = nullptr;
    m_pendingWindow = window;
    // The host shows a window it makes anew at once, on the desktop; ours being hidden, it
    // must stay out of sight until ours shows.
    if (!m_holder->isVisible()) {
        unmap(window);
        if (m_id)
            WebHostProcess::instance()->send({QStringLiteral("hide"), m_id, {}});
    }
    showEmbedded();
}

// The host shows its window when asked, after the message's way through the pipe; hidden
// meanwhile, ours would have the page lie over whatever took its place.
void RemoteWebView::hostShown() {
    if (m_window && !m_holder->isVisible())
        unmap(m_window->winId());
}

// The host's window is taken in, and shown, only once ours is on screen: a container made
// while our window is hidden leaves it outside, and shown before, it would appear on the
// desktop as a window of its own.
void RemoteWebView::showEmbedded() {
    if (m_container || !m_pendingWindow || !m_holder->isVisible())
        return;
    m_window = QWindow::fromWinId(WId(std::exchange(m_pendingWindow, 0)));
    m_container = QWidget::createWindowContainer(m_window, m_holder);
    m_container->setFocusPolicy(Qt::StrongFocus);
    m_container->setGeometry(m_holder->rect());
    m_container->show();
    if (m_id)
        WebHostProcess::instance()->send({QStringLiteral("show"), m_id, {}});
}

void RemoteWebView::takeKeyboard() {
    EmbeddedKeyboard::instance()->giveTo(m_window, m_container);
}

void RemoteWebView::hostEnded() {
    m_id = 0;
    m_pendingWindow = 0;
    delete m_container;
    m_container = nullptr;
    if (!m_message) {
        m_message = new QLabel(
            QStringLiteral("Die Seite wurde unerwartet geschlossen. Bitte öffnen Sie sie erneut."), m_holder);
        m_message->setWordWrap(true);
        m_message->setAlignment(Qt::AlignCenter);
    }
    m_message->setGeometry(m_holder->rect());
    m_message->show();
    m_events->loadEnded(m_url, false);
}

void RemoteWebView::load(const QString& url) {
    m_url = url;
    if (attach())
        WebHostProcess::instance()->send({QStringLiteral("load"), m_id, {url}});
}

void RemoteWebView::stop() {
    if (m_id)
        WebHostProcess::instance()->send({QStringLiteral("stop"), m_id, {}});
}

QString RemoteWebView::url() const {
    return m_url;
}

void RemoteWebView::addStartScript(const QString& name, const QString& source) {
    m_scripts.append({name, source});
    if (m_id)
        WebHostProcess::instance()->send({QStringLiteral("script"), m_id, {name, source}});
}

bool RemoteWebView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_holder && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &RemoteWebView::showEmbedded);
    if (watched == m_holder && event->type() == QEvent::Resize) {
        if (m_container)
            m_container->setGeometry(m_holder->rect());
        if (m_message)
            m_message->setGeometry(m_holder->rect());
    }
    return QObject::eventFilter(watched, event);
}
