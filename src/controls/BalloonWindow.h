#pragma once

#include <QWidget>

// The painted tip window of CTooltip: an optional icon and bold title line over the text,
// either as a speech balloon with a tail or as a plain rectangle.
class BalloonWindow : public QWidget {
    Q_OBJECT
public:
    BalloonWindow();

    void setBalloon(bool balloon) { m_balloon = balloon; }
    void setTitle(const QString& title, int icon);
    void setText(const QString& text);
    void setColors(const QColor& fore, const QColor& back);
    QString title() const { return m_title; }
    int icon() const { return m_icon; }
    QString text() const { return m_text; }
    QColor foreColor() const { return m_fore; }
    QColor backColor() const { return m_back; }

    // Shows the tip with its tail (or its top-left corner) at the given screen point.
    void showAt(const QPoint& globalAnchor, bool centredBelow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize contentSize() const;
    QPixmap iconPixmap() const;
    QPainterPath shape() const;

    bool m_balloon = false;
    QString m_title;
    int m_icon = 0;
    QString m_text;
    QColor m_fore;
    QColor m_back;
    int m_tailX = 16;
    bool m_tailOnTop = true;
};
