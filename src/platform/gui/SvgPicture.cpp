/*
 * Renders an SVG file into a transparent pixmap sized for the application's device pixel ratio.
 */
#include "platform/gui/SvgPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

QPixmap SvgPicture::pixmap(const QString& path, const QSize& size, Fit fit) {
    QSvgRenderer svg(path);
    if (!svg.isValid() || size.isEmpty())
        return QPixmap();
    QSizeF drawn = size;
    if (fit == Fit::KeepAspect && !svg.defaultSize().isEmpty())
        drawn = QSizeF(svg.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const qreal dpr = qMax<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pm((drawn * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    svg.render(&painter, QRectF(QPointF(0, 0), drawn));
    return pm;
}
