/*
 * Injects mouse and key events through the XTEST extension on the Qt application's X connection.
 * Without an X11 connection m_conn stays null.
 */
#include "common/XInput.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

XInput::XInput() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    m_conn = x11 ? x11->connection() : nullptr;
}

void XInput::clickAt(const QPoint& global) {
    fake(XCB_MOTION_NOTIFY, 0, global);
    fake(XCB_BUTTON_PRESS, 1, global);
    fake(XCB_BUTTON_RELEASE, 1, global);
}

void XInput::typeDigits(const QString& digits) {
    for (QChar c : digits) {
        // '0' maps to 19 and every other digit to 9 plus its value, so '1' gives 10 and '9' gives
        // 18.
        const int code = c == QLatin1Char('0') ? 19 : 9 + c.digitValue();
        fake(XCB_KEY_PRESS, quint8(code), {});
        fake(XCB_KEY_RELEASE, quint8(code), {});
    }
}

void XInput::fake(quint8 type, quint8 detail, const QPoint& at) {
    xcb_test_fake_input(m_conn, type, detail, XCB_CURRENT_TIME, XCB_NONE, qint16(at.x()), qint16(at.y()), 0);
    xcb_flush(m_conn);
}
