#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Keys go to the X window that holds the input focus, and a window manager gives it only to
// our top-level windows, never to the page host's window inside one. So a click in a page
// hands the focus to the host's window, and the next click on one of our own widgets takes
// it back.
class EmbeddedKeyboard : public QObject {
    Q_OBJECT
public:
    static EmbeddedKeyboard* instance();

    // A click went to the page shown by embedded, inside container.
    void giveTo(QWindow* embedded, QWidget* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EmbeddedKeyboard(QObject* parent);
    static void focusXWindow(quintptr window);

    QPointer<QWidget> m_container;
};
