/*
 * Renders SVG resources to pixmaps sized in device-independent pixels at the application's device
 * pixel ratio. It also lightens them into hover variants and builds the application icon from
 * several renderings.
 */
#include "ui/main/MainPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace MainPictures {

QPixmap pixmap(const QString& name, int width, int height) {
    QSvgRenderer svg(QStringLiteral(":/main/%1.svg").arg(name));
    if (!svg.isValid())
        return QPixmap();
    if (height < 0) {
        const QSizeF d = svg.defaultSize();
        // A negative height follows the SVG's aspect ratio: width 24 of a 48x32 default size gives
        // 16. Without a default width the picture is square.
        height = d.width() > 0 ? qRound(width * d.height() / d.width()) : width;
    }
    const qreal dpr = qMax<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pm(QSize(width, height) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    svg.render(&p, QRectF(0, 0, width, height));
    return pm;
}

QPixmap hover(const QString& name, int width, int height) {
    QPixmap pm = pixmap(name, width, height);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRect(QPoint(0, 0), pm.deviceIndependentSize().toSize()), QColor(255, 255, 255, 60));
    return pm;
}

QIcon appIcon() {
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(pixmap(QStringLiteral("app"), s, s));
    return icon;
}

} // namespace MainPictures
