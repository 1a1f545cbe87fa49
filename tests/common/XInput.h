#pragma once

#include <QPoint>
#include <QString>

struct xcb_connection_t;

// Real input through the X server, as a user's mouse and keyboard give it: a page's window
// belongs to the host process, and a window lying over ours takes the click, so Qt's own test
// events, sent straight to a widget, would prove nothing.
class XInput {
public:
    XInput();
    bool available() const { return m_conn != nullptr; }
    void clickAt(const QPoint& global);
    // Digits only: their key codes are the same in every keymap the X servers here use.
    void typeDigits(const QString& digits);

private:
    void fake(quint8 type, quint8 detail, const QPoint& at);
    xcb_connection_t* m_conn = nullptr;
};
