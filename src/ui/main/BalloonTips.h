#pragma once

#include <QList>
#include <QPoint>
#include <QSet>

class CTooltip;
class MainWidgets;
class QWidget;

// The balloon tips of the main window: a tip shows while the pointer is over one of the
// controls that have one, and the bare surface of the window ends it.
class BalloonTips {
public:
    BalloonTips(QWidget* window, const MainWidgets& ui);
    ~BalloonTips();
    BalloonTips(const BalloonTips&) = delete;
    BalloonTips& operator=(const BalloonTips&) = delete;

    // Turns mouse tracking on for the controls with a tip, the bare surfaces and the window,
    // and returns them: the window passes their mouse moves to pointerMoved().
    QList<QWidget*> track();
    // A fresh tip object; until then no tip shows.
    void createTip();
    CTooltip* tip() const { return m_tip; }
    bool isShown() const { return m_shown; }
    void pointerMoved(const QPoint& global);
    void hide();

private:
    void onMouseOver(QWidget* under);
    void update(QWidget* over);

    QWidget* m_window;
    const MainWidgets& m_ui;
    CTooltip* m_tip = nullptr;
    bool m_shown = false;
    QSet<QWidget*> m_bareSurfaces; // containers the pointer "touches" as the window surface
};
