#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

class QShortcut;

// Flat, picture-first button shared by the tool row and the settings page row: lights up
// under the mouse (hot picture and a thin raised edge), shows a thin sunken edge while a
// mouse button is held down, and raises Click when any mouse button is released over it.
// Subclasses only decide where picture and caption go.
class OwnerDrawnButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(QPixmap PictureHover READ PictureHover WRITE setPictureHover)
    Q_PROPERTY(QPixmap PictureDisabled READ PictureDisabled WRITE setPictureDisabled)
    Q_PROPERTY(QColor ThemedBackColor READ ThemedBackColor WRITE setThemedBackColor)

public:
    enum class Look { None, Normal, Raised };
    enum class ShownPicture { Normal, Hot, Disabled };

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    QPixmap PictureHover() const { return m_pictureHover; }
    void setPictureHover(const QPixmap& picture);
    QPixmap PictureDisabled() const { return m_pictureDisabled; }
    void setPictureDisabled(const QPixmap& picture);
    QColor ThemedBackColor() const { return m_backColor; }
    void setThemedBackColor(const QColor& color);
    // Alt with this letter of the caption presses the button while its window is active and it
    // can be seen; the letter is underlined where the style underlines access keys. The caption
    // itself stays as given. A null letter takes the key away.
    void setAccessKey(QChar letter);
    QChar accessKey() const { return m_accessKey; }
    // The native handle of the control's own window (0 while it has none).
    WId hWnd() const { return internalWinId(); }

    // State as painted, for the host and for tests.
    Look look() const { return m_look; }
    bool isPressed() const { return m_pressed; }
    ShownPicture shownPicture() const;
    QRect pictureRect() const;
    QRect captionRect() const;

    QSize sizeHint() const override;

signals:
    void Click();

protected:
    OwnerDrawnButton(const QColor& designedBackColor, QWidget* parent);

    // Places m_pictureRect and m_captionRect for the current pictures, caption and size.
    virtual void computeLayout() const = 0;
    virtual Qt::Alignment captionAlignment() const = 0;
    QSize pictureSize() const;
    QSize captionSize() const;

    mutable QRect m_pictureRect;
    mutable QRect m_captionRect;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void light();
    void unlight();
    void relayout();
    QPixmap disabledPicture() const;
    void drawCaption(QPainter& p) const;

    QString m_caption = QStringLiteral("Velmora");
    QPixmap m_picture;
    QPixmap m_pictureHover;
    QPixmap m_pictureDisabled;
    QColor m_backColor;
    bool m_pressed = false;
    bool m_hot = false;
    Look m_look = Look::None;
    QChar m_accessKey;
    QShortcut* m_accessShortcut = nullptr;
};
