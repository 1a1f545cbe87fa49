/*
 * Turns an SVG picture in eight steps of 45 degrees: a 90 ms timer advances the frame, wrapping
 * back to zero, and each repaint rotates the painter around the centre of the largest centred
 * square.
 */
#include "LoopAnimation.h"

#include <QPainter>

LoopAnimation::LoopAnimation(const QString& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {
    m_timer.setInterval(90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void LoopAnimation::start() {
    m_timer.start();
}

void LoopAnimation::stop() {
    m_timer.stop();
}

void LoopAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.translate(box.center());
    // Frame 3 gives -135 degrees, so the picture turns counter-clockwise.
    painter.rotate(-360.0 / kFrames * m_frame);
    painter.translate(-box.center());
    m_picture.render(&painter, box);
}
