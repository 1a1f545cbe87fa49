#pragma once

#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>

// A picture turned step by step in an endless loop while the update runs.
class LoopAnimation : public QWidget {
    Q_OBJECT
public:
    explicit LoopAnimation(const QString& picture, QWidget* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }

    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kFrames = 8;
    QSvgRenderer m_picture;
    QTimer m_timer;
    int m_frame = 0;
};
