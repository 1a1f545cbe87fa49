/*
 * Shared painting and input handling for flat buttons whose subclasses only fill the mutable
 * m_pictureRect and m_captionRect in computeLayout() and pick a caption alignment. The layout is
 * recomputed on resize, on every paint, from the rect getters, and whenever caption, pictures or
 * font change. Mouse enter, move, press, release and leave drive three pieces of state, m_hot,
 * m_pressed and m_look, which paintEvent turns into the chosen picture and a raised or sunken
 * edge. Click is emitted on a release inside the button, on Space, Return or Enter, on the Alt
 * access-key shortcut, and by the accessibility press action.
 */
#include "controls/OwnerDrawnButton.h"

#include "controls/OwnerDrawnButtonAccessible.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>

OwnerDrawnButton::OwnerDrawnButton(const QColor& designedBackColor, QWidget* parent)
    : QWidget(parent), m_backColor(designedBackColor) {
    // Mouse tracking delivers moves with no button held, so light and unlight follow the pointer;
    // Qt's own hover state is switched off because the lit state comes from enter, move and leave
    // instead.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // Reached by Tab, pressed by Space or Return: a toolbar the mouse alone could use would
    // shut keyboard users out of sending.
    setFocusPolicy(Qt::TabFocus);
    // Guarded by a function-local static, so building many buttons registers the accessibility
    // factory just once.
    OwnerDrawnButtonAccessible::install();
}

void OwnerDrawnButton::setCaption(const QString& caption) {
    m_caption = caption;
    relayout();
}

void OwnerDrawnButton::setAccessKey(QChar letter) {
    m_accessKey = letter.toUpper();
    // The old shortcut is deleted before any new one is made, so each call leaves at most one
    // shortcut; a null letter leaves none.
    delete m_accessShortcut;
    m_accessShortcut = nullptr;
    if (!m_accessKey.isNull()) {
        // A window shortcut of the button: Qt offers it only while the button is visible and enabled.
        m_accessShortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + m_accessKey), this);
        connect(m_accessShortcut, &QShortcut::activated, this, &OwnerDrawnButton::Click);
    }
    update();
}

void OwnerDrawnButton::setPicture(const QPixmap& picture) {
    m_picture = picture;
    relayout();
}

void OwnerDrawnButton::setPictureHover(const QPixmap& picture) {
    m_pictureHover = picture;
    relayout();
}

void OwnerDrawnButton::setPictureDisabled(const QPixmap& picture) {
    // The disabled picture never counts in pictureSize(), so changing it needs only a repaint, not
    // a new layout.
    m_pictureDisabled = picture;
    update();
}

void OwnerDrawnButton::setThemedBackColor(const QColor& color) {
    m_backColor = color;
    update();
}

// The layout follows the size, also before a hidden control has had its resize event.
QRect OwnerDrawnButton::pictureRect() const {
    computeLayout();
    return m_pictureRect;
}

QRect OwnerDrawnButton::captionRect() const {
    computeLayout();
    return m_captionRect;
}

OwnerDrawnButton::ShownPicture OwnerDrawnButton::shownPicture() const {
    if (!isEnabled())
        return ShownPicture::Disabled;
    return m_hot ? ShownPicture::Hot : ShownPicture::Normal;
}

QSize OwnerDrawnButton::pictureSize() const {
    // Size comes from the normal picture, falling back to the hover picture when the normal one is
    // empty.
    QSize s = m_picture.deviceIndependentSize().toSize();
    if (s.isEmpty())
        s = m_pictureHover.deviceIndependentSize().toSize();
    return s;
}

QSize OwnerDrawnButton::captionSize() const {
    if (m_caption.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_caption) + 1, fm.height());
}

QSize OwnerDrawnButton::sizeHint() const {
    const QSize p = pictureSize();
    const QSize c = captionSize();
    // A centred caption sits under the picture: a 32 x 32 picture with a 50 x 13 caption gives 62
    // x 57. Side by side, a 16 x 16 picture with a 40 x 13 caption gives 4+16+4+40+6 = 70 by 24,
    // and without a caption 26 by 24.
    if (captionAlignment() & Qt::AlignHCenter)
        return QSize(qMax(p.width(), c.width()) + 12, p.height() + c.height() + 12);
    return QSize(4 + p.width() + (c.width() ? 4 + c.width() : 0) + 6, qMax(p.height(), c.height()) + 8);
}

void OwnerDrawnButton::relayout() {
    computeLayout();
    // Tells any layout that sizeHint() may have changed.
    updateGeometry();
    update();
}

void OwnerDrawnButton::light() {
    // The pointer's entering still reaches a disabled control; it stays dark.
    if (isEnabled() && m_look != Look::Raised) {
        m_hot = true;
        m_look = Look::Raised;
        update();
    }
}

void OwnerDrawnButton::unlight() {
    m_hot = false;
    // Clears pressed as well as hot, so the next paint shows no edge at all.
    m_pressed = false;
    m_look = Look::Normal;
    update();
}

void OwnerDrawnButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    update();
    event->accept();
}

void OwnerDrawnButton::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
    // A release outside the button counts as a cancel: no Click, and the button goes dark.
    if (rect().contains(event->position().toPoint())) {
        m_hot = true;
        m_look = Look::Raised;
        update();
        emit Click();
    } else {
        unlight();
    }
}

void OwnerDrawnButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeats are ignored, so holding Space gives one Click; the key is accepted so it does
    // not travel on to the parent.
    if (!event->isAutoRepeat() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        if (isEnabled())
            emit Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OwnerDrawnButton::focusInEvent(QFocusEvent* event) {
    // Repaints so the focus rectangle appears or disappears.
    update();
    QWidget::focusInEvent(event);
}

void OwnerDrawnButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void OwnerDrawnButton::mouseMoveEvent(QMouseEvent* event) {
    // With a mouse button held outside, nothing changes: the sunken edge stays until the pointer
    // returns or the release cancels.
    if (rect().contains(event->position().toPoint()))
        light();
    else if (!event->buttons())
        unlight();
    event->accept();
}

void OwnerDrawnButton::enterEvent(QEnterEvent*) {
    light();
}

void OwnerDrawnButton::leaveEvent(QEvent*) {
    unlight();
}

void OwnerDrawnButton::resizeEvent(QResizeEvent*) {
    computeLayout();
}

void OwnerDrawnButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Disabling drops lit and pressed; enabling only repaints, and the button lights again at
        // the next enter or move.
        if (!isEnabled()) {
            m_hot = false;
            m_pressed = false;
            m_look = Look::Normal;
        }
        update();
    } else if (event->type() == QEvent::FontChange) {
        relayout();
    }
    QWidget::changeEvent(event);
}

QPixmap OwnerDrawnButton::disabledPicture() const {
    // An explicit disabled picture wins; a null normal picture stays null so nothing is drawn;
    // otherwise the style fades the normal one.
    if (!m_pictureDisabled.isNull())
        return m_pictureDisabled;
    if (m_picture.isNull())
        return m_picture;
    // No own disabled picture: the normal one, faded the way the platform fades icons.
    QStyleOption opt;
    opt.initFrom(this);
    return style()->generatedIconPixmap(QIcon::Disabled, m_picture, &opt);
}

void OwnerDrawnButton::drawCaption(QPainter& p) const {
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::ButtonText)
                         : palette().color(QPalette::Disabled, QPalette::ButtonText));
    int flags = int(captionAlignment() | Qt::AlignVCenter | Qt::TextSingleLine);
    // First case-insensitive match of the key in the caption; -1 when there is no key or the
    // caption lacks the letter, and the caption is drawn plain.
    const int key = m_accessKey.isNull() ? -1 : int(m_caption.indexOf(m_accessKey, 0, Qt::CaseInsensitive));
    if (key < 0) {
        p.drawText(m_captionRect, flags, m_caption);
        return;
    }
    // The caption with a mnemonic mark before its access key, drawn as the style shows mnemonics;
    // an ampersand of the caption itself stays one.
    QString marked;
    // With caption "Save & Send" and key S at index 0 the loop yields "&Save && Send": a mark
    // before the S, and the caption's own ampersand doubled so it is drawn as a character.
    for (int i = 0; i < m_caption.size(); ++i) {
        if (i == key)
            marked += QLatin1Char('&');
        if (m_caption.at(i) == QLatin1Char('&'))
            marked += QLatin1Char('&');
        marked += m_caption.at(i);
    }
    // TextHideMnemonic still consumes the marks, so they never show as characters when the style
    // hides underlines.
    flags |= style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this) ? Qt::TextShowMnemonic
                                                                             : Qt::TextHideMnemonic;
    p.drawText(m_captionRect, flags, marked);
}

void OwnerDrawnButton::paintEvent(QPaintEvent*) {
    computeLayout();
    QPainter p(this);
    const QRect r = rect();
    // Lit and pressed show by edge and picture only; the background stays the themed colour.
    const QColor back = m_backColor.isValid() ? m_backColor : palette().color(QPalette::Button);
    p.fillRect(r, back);

    const QPixmap* shown = nullptr;
    QPixmap disabled;
    switch (shownPicture()) {
    case ShownPicture::Disabled:
        disabled = disabledPicture();
        shown = &disabled;
        break;
    case ShownPicture::Hot:
        shown = &m_pictureHover;
        break;
    case ShownPicture::Normal:
        shown = &m_picture;
        break;
    }
    if (shown && !shown->isNull()) {
        // The picture is centred in its rect: a 24 x 24 picture in a 32 x 32 rect is offset by 4
        // on each axis.
        const QSize s = shown->deviceIndependentSize().toSize();
        const QRect target(m_pictureRect.topLeft() + QPoint((m_pictureRect.width() - s.width()) / 2,
                                                            (m_pictureRect.height() - s.height()) / 2),
                           s);
        p.drawPixmap(target, *shown);
    }

    if (!m_caption.isEmpty())
        drawCaption(p);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(2, 2, -2, -2);
        focus.backgroundColor = back;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }

    if (m_look == Look::Raised && isEnabled()) {
        // The thin one-pixel edges of a classic flat tool button.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        // Pressed swaps the light and dark edges, turning the raised frame into a sunken one.
        const QColor topLeft = m_pressed ? dark : light;
        const QColor bottomRight = m_pressed ? light : dark;
        const QRect e = r.adjusted(0, 0, -1, -1);
        p.setPen(topLeft);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    }
}
