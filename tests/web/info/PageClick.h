#pragma once

#include "ui/web/WebBrowser.h"
#include "ui/web/WebPage.h"

#include <QPoint>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

// Clicks on a loaded provider page the way a user does: the mouse at the element's centre.
namespace PageClick {

inline QVariant evalJs(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return {};
    return result;
}

// Centre of the first element the CSS selector finds, scrolled into view; null when none.
inline QPoint centreOf(WebBrowser* browser, const QString& selector) {
    const QVariantList r =
        evalJs(
            browser->page(),
            QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return [];e.scrollIntoView();"
                           "var b=e.getBoundingClientRect();"
                           "return [Math.round(b.left+b.width/2), Math.round(b.top+b.height/2)];})()")
                .arg(QStringLiteral("'") +
                     QString(selector).replace(QLatin1Char('\''), QStringLiteral("\\'")) +
                     QStringLiteral("'")))
            .toList();
    return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint();
}

inline QWidget* renderWidget(WebBrowser* browser) {
    QWebEngineView* view = browser->view();
    return view->focusProxy() ? view->focusProxy() : view;
}

inline bool click(WebBrowser* browser, const QString& selector, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint at = centreOf(browser, selector);
    if (at.isNull())
        return false;
    QTest::mouseClick(renderWidget(browser), button, {}, at);
    return true;
}

} // namespace PageClick
