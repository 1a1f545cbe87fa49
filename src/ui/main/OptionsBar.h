#pragma once

#include <QStringList>
#include <QWidget>

// The send options strip: three text panels whose bevel shows a switch, pressed in for on
// and raised for off. A click flips the bevel and reports the panel's key; the flags
// themselves live in the options record.
class OptionsBar : public QWidget {
    Q_OBJECT
public:
    explicit OptionsBar(QWidget* parent = nullptr);

    void addPanel(const QString& key, const QString& text, const QString& toolTip);
    QStringList keys() const;
    void setInset(const QString& key, bool inset);
    bool isInset(const QString& key) const;
    QRect panelRect(const QString& key) const;
    QString panelText(const QString& key) const;
    QString panelToolTip(const QString& key) const;
    // What a click on the panel does: flip its bevel and report it (also for accessibility tools).
    void clickPanel(const QString& key);

    QSize sizeHint() const override;

signals:
    // After the panel's bevel has been flipped by the click.
    void panelClicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Panel {
        QString key;
        QString text;
        QString toolTip;
        bool inset = false;
        QRect rect;
    };
    int indexAt(const QPoint& pos) const;
    void relayout();

    QList<Panel> m_panels;
};
