#pragma once

#include <QWidget>

class QLabel;
class WebBrowser;

// A provider page inside the settings window: title, a waiting text with its animation, and a
// browser that stays out of view until its page has loaded and then covers the waiting text.
class SettingsWebPage : public QWidget {
    Q_OBJECT
public:
    SettingsWebPage(QWidget* parent, const QString& panelName, const QString& title,
                    const QString& waitingText, const QString& browserName, const QString& animationName);

    // Starts the animation and loads address anew; the browser shows only once the page is complete.
    void load(const QString& address);
    // The two halves of load, for a caller that has work between them (the password prompt).
    void startWaiting();
    void navigate(const QString& address);
    // Moves the browser out of view (the page switch does this for both pages).
    void moveBrowserAway();
    bool isBrowserInView() const;

    WebBrowser* browser() const { return m_browser; }
    QLabel* animation() const { return m_animation; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pageComplete();
    QRect browserArea() const;

    QLabel* m_title = nullptr;
    QLabel* m_waiting = nullptr;
    QLabel* m_animation = nullptr;
    WebBrowser* m_browser = nullptr;
    bool m_inView = false;
};
