#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// A vector picture drawn at the screen's pixel density, so it stays sharp at 150 % or 200 %
// scaling; QPixmap(":/x.svg") would draw it once at its nominal size and let it be blown up.
class SvgPicture {
public:
    enum class Fit { KeepAspect, Stretch };
    // size is in device-independent pixels; null for an unreadable file.
    static QPixmap pixmap(const QString& path, const QSize& size, Fit fit = Fit::KeepAspect);
};
