#pragma once

#include "ui/web/WebBrowser.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

// Reads and clicks a loaded page the way a user does: scripts for what the page holds, the mouse
// at an element's centre.
namespace PageClick {

// Waits in a real event loop: QTest's waits sleep between rounds, which starves the web
// engine's message pump and makes every page step take many times longer.
inline bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs a script in the page and waits for its result; null when none came in time. Waited for the
// way QTest waits: in a loop of our own, the browser layer's test loses clicks that follow.
inline QVariant evalJs(QWebEnginePage* page, const QString& script, int timeoutMs = 5000) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        return {};
    return result;
}

// Centre of the element a script expression yields, scrolled into view first unless told not
// to; null when none.
inline QPoint centreOfElement(QWebEnginePage* page, const QString& elementExpression, bool scroll = true) {
    const QVariantList r =
        evalJs(page,
               QStringLiteral("(function(){var e=(%1);if(!e)return [];%2"
                              "var b=e.getBoundingClientRect();"
                              "return [Math.round(b.left+b.width/2), Math.round(b.top+b.height/2)];})()")
                   .arg(elementExpression, scroll ? QStringLiteral("e.scrollIntoView();") : QString()))
            .toList();
    return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint();
}

inline QPoint centreOfElement(WebBrowser* browser, const QString& elementExpression) {
    return centreOfElement(browser->page(), elementExpression);
}

inline QString jsString(const QString& text) {
    return QStringLiteral("'") +
           QString(text)
               .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
               .replace(QLatin1Char('\''), QStringLiteral("\\'")) +
           QStringLiteral("'");
}

// The first element the CSS selector finds.
inline QPoint centreOf(QWebEnginePage* page, const QString& selector, bool scroll = true) {
    return centreOfElement(page, QStringLiteral("document.querySelector(%1)").arg(jsString(selector)),
                           scroll);
}

inline QPoint centreOf(WebBrowser* browser, const QString& selector) {
    return centreOf(browser->page(), selector);
}

// The widget that takes the view's mouse and keys.
inline QWidget* renderWidget(QWebEngineView* view) {
    return view->focusProxy() ? view->focusProxy() : view;
}

inline QWidget* renderWidget(WebBrowser* browser) {
    return renderWidget(browser->view());
}

inline bool clickAt(WebBrowser* browser, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    if (at.isNull())
        return false;
    QTest::mouseClick(renderWidget(browser), button, {}, at);
    return true;
}

inline bool click(WebBrowser* browser, const QString& selector, Qt::MouseButton button = Qt::LeftButton) {
    return clickAt(browser, centreOf(browser, selector), button);
}

// The link whose text is exactly this.
inline bool clickLink(WebBrowser* browser, const QString& text) {
    return clickAt(
        browser, centreOfElement(browser, QStringLiteral("Array.from(document.links).find(function(a){return "
                                                         "a.textContent===%1;})")
                                              .arg(jsString(text))));
}

// A view that has just come on screen may not take input before its first frame is up, so
// the click is repeated until its effect shows (or the tries run out).
inline bool clickUntil(WebBrowser* browser, const QString& selector, const std::function<bool()>& effect,
                       int tries = 5) {
    QPointer<WebBrowser> alive(browser);
    for (int i = 0; i < tries; ++i) {
        if (!alive)
            return effect();
        if (!click(browser, selector))
            return false;
        if (waitUntil(effect, 2000))
            return true;
    }
    return false;
}

} // namespace PageClick
