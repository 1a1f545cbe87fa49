#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class BalloonWindow;
class QWidget;

// A tooltip with a title line, an icon, its own colours and timing, attached on demand to
// one window at a time. Without Create the object only stores values; Create makes the
// tip window for the given window, a second Create moves it, Destroy ends it.
// Colours follow the classic rule: 0 (black) means "the platform's colour" at creation,
// but is applied as black when set on an existing tip.
class CTooltip : public QObject {
    Q_OBJECT
public:
    enum IconKind { NoIcon = 0, InfoIcon = 1, WarningIcon = 2, ErrorIcon = 3 };

    explicit CTooltip(QObject* parent = nullptr);
    ~CTooltip() override;

    int Style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    bool Centered() const { return m_centered; }
    void setCentered(bool centered) { m_centered = centered; }
    int Icon() const { return m_icon; }
    void setIcon(int icon);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QString Title() const { return m_title; }
    void setTitle(const QString& title);
    QString TipText() const { return m_tipText; }
    void setTipText(const QString& text);
    int VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(int ms) { m_visibleTime = ms; }
    int DelayTime() const { return m_delayTime; }
    void setDelayTime(int ms) { m_delayTime = ms; }

    int Create(QWidget* owner);
    void Destroy();

    // What exists and is shown, for the host and for tests.
    BalloonWindow* tipWindow() const { return m_window; }
    QWidget* owner() const { return m_owner; }
    bool isTipVisible() const;
    // The rest delay runs: only its end shows the tip.
    bool isTipPending() const { return m_delay.isActive(); }
    bool isBalloon() const { return m_windowStyle == 1; }
    int delayApplied() const { return m_delayApplied; }
    int visibleApplied() const { return m_visibleApplied; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToOwner(QObject* object) const;
    void applyTitle();
    void showTip();
    void hideTip();

    int m_style = 0;
    bool m_centered = false;
    int m_icon = 0;
    QColor m_foreColor = QColor(0, 0, 0);
    QColor m_backColor = QColor(0, 0, 0);
    QString m_title;
    QString m_tipText;
    int m_visibleTime = 5000;
    int m_delayTime = 500;

    BalloonWindow* m_window = nullptr;
    QPointer<QWidget> m_owner;
    int m_windowStyle = 0;
    bool m_windowCentered = false;
    int m_delayApplied = 500;
    int m_visibleApplied = 5000;
    bool m_popped = false; // shown once and timed out; waits for the pointer to leave
    QPoint m_lastPos;
    QTimer m_delay;
    QTimer m_autoPop;
};
