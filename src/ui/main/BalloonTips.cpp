/*
 * Shows one balloon tip at a time for the main window's tipped controls. track() turns on mouse
 * tracking and records the bare containers. The window passes each global mouse position to
 * pointerMoved(), and onMouseOver() climbs from the widget under the pointer to find a tipped
 * control or a bare surface. update() then creates or destroys the tip, keeping m_shown in step.
 * Nothing shows until createTip() has made m_tip.
 */
#include "ui/main/BalloonTips.h"

#include "controls/CTooltip.h"
#include "controls/LinkLabel.h"
#include "ui/info/UpdateCheck.h"
#include "ui/main/MainWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

BalloonTips::BalloonTips(QWidget* window, const MainWidgets& ui) : m_window(window), m_ui(ui) {}

BalloonTips::~BalloonTips() {
    // The tip is owned here and deleted with this object; when createTip() was never called the
    // pointer is null and the delete does nothing.
    delete m_tip;
}

QList<QWidget*> BalloonTips::track() {
    QList<QWidget*> watched{
        m_ui.lblUpdate, m_ui.picUpdate, m_ui.lblCredits, m_ui.lvSignaturen, m_ui.lvSignaturen->viewport(),
        m_ui.chkPrivat, m_ui.chkPublic};
    // Bare surfaces are the two named containers plus every widget whose exact class is QWidget
    // (not a subclass) and that carries a layout. They are remembered so onMouseOver() treats them
    // like the window itself.
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        const bool bare = w == m_ui.surface || w == m_ui.boxPlatzhalter ||
                          (w->metaObject() == &QWidget::staticMetaObject && w->layout() != nullptr);
        if (bare) {
            watched.append(w);
            m_bareSurfaces.insert(w);
        }
    }
    watched.append(m_window);
    // Without tracking, Qt delivers mouse moves only while a button is held, so a plain hover
    // would never reach pointerMoved().
    for (QWidget* w : watched)
        w->setMouseTracking(true);
    return watched;
}

void BalloonTips::createTip() {
    // A second call replaces the previous tip object.
    delete m_tip;
    m_tip = new CTooltip();
    m_tip->setStyle(1);
    m_tip->setIcon(CTooltip::InfoIcon);
}

void BalloonTips::hide() {
    if (m_tip) {
        m_tip->Destroy();
        m_shown = false;
    }
}

// The same move reaches the parents of a control that ignores it; judge it once, by what
// lies under the pointer.
void BalloonTips::pointerMoved(const QPoint& global) {
    const QPoint local = m_window->mapFromGlobal(global);
    // childAt() returns the deepest child at that point. A point inside the window over no child
    // counts as the window, and a point outside it is ignored.
    if (QWidget* under = m_window->childAt(local))
        onMouseOver(under);
    else if (m_window->rect().contains(local))
        onMouseOver(m_window);
}

void BalloonTips::onMouseOver(QWidget* under) {
    // Labels have no window of their own: the pointer over one is over the surface below.
    bool windowless = true;
    // Example: over a QLabel placed on surface, windowless stays true, the walk reaches surface, a
    // bare surface, and update(nullptr) ends the tip. Over a counter field in boxPlatzhalter,
    // windowless turns false and the walk returns without touching the tip.
    for (QWidget* w = under; w; w = w->parentWidget()) {
        if (w == m_ui.lblUpdate || w == m_ui.picUpdate || w == m_ui.lblCredits || w == m_ui.lvSignaturen ||
            w == m_ui.chkPrivat || w == m_ui.chkPublic) {
            update(w);
            return;
        }
        if (w == m_window || m_bareSurfaces.contains(w)) {
            if (windowless)
                update(nullptr);
            return;
        }
        if (!qobject_cast<QLabel*>(w))
            windowless = false;
    }
}

void BalloonTips::update(QWidget* over) {
    if (!m_tip)
        return;
    struct Tip {
        QWidget* control;
        QString title;
        QString text;
        QWidget* tipWindow;
    };
    // Names the package manager where the installation is updated there, as the notice does.
    const QString updateText = UpdateCheck::tipText();
    const Tip tips[] = {
        {m_ui.lblUpdate, UpdateCheck::tipTitle(), updateText, m_window},
        {m_ui.picUpdate, UpdateCheck::tipTitle(), updateText, m_ui.picUpdate},
        {m_ui.lblCredits, QStringLiteral("Guthaben"),
         QStringLiteral(
             "Zeigt Ihr verbleibendes Guthaben an.\r\nIn den 'Einstellungen' können Sie neue Credits "
             "kaufen."),
         m_window},
        {m_ui.lvSignaturen, QStringLiteral("Signaturen"),
         QStringLiteral(
             "Signaturen können durch einen Doppelklick in die aktuelle Nachricht eingefügt werden.\r\n"
             "Um die Signaturen zu bearbeiten öffnen Sie bitte das Kontextmenü."),
         m_ui.lvSignaturen},
        {m_ui.chkPrivat, QStringLiteral("Privates Telefonbuch"),
         QStringLiteral("Selektieren Sie diese Häkchen wenn der Empfänger \r\nin Ihrem privaten Telefonbuch "
                        "eingetragen werden soll."),
         m_ui.chkPrivat},
        {m_ui.chkPublic, QStringLiteral("Öffentliches Telefonbuch"),
         QStringLiteral(
             "Selektieren Sie diese Häkchen wenn der Empfänger \r\nin Ihrem öffentlichen Telefonbuch "
             "eingetragen werden soll."),
         m_ui.chkPublic},
    };
    for (const Tip& t : tips) {
        // A tip is created only while none shows, so moving straight from one tipped control to
        // another keeps the first control's tip until a bare surface is reached.
        if (over == t.control) {
            if (!m_shown) {
                m_tip->setTitle(t.title);
                m_tip->setTipText(t.text);
                // The label and credits tips attach to the main window, the others to their own
                // control.
                m_tip->Create(t.tipWindow);
                m_shown = true;
            }
            return;
        }
    }
    // The bare surface (or the bulk counters) ends the tip.
    if (m_shown) {
        m_tip->Destroy();
        m_shown = false;
    }
}
