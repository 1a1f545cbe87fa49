/*
 * Drives ToolbarButton and TreeButton with real window-system mouse and key events. It checks both
 * their state accessors (look, shownPicture, isPressed, the picture and caption rectangles) and
 * the pixels that grab() renders. Host builds a shown window with one ToolbarButton at (10,10),
 * size 110x32, with a blue normal picture and a green hover picture. It then parks the pointer at
 * (190,70), outside the button, so each test starts un-hovered. Pictures are one solid colour, so
 * sampling the centre of pictureRect shows which picture is drawn. The direction of the edge is
 * read by comparing lightness at x 0 and x width-1 on row 5.
 */
#include "controls/ToolbarButton.h"
#include "controls/TreeButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// Hover, pressed and disabled looks and the click of both owner-drawn buttons, driven through
// the window system like a real pointer.
class tst_ownerDrawnButtons : public QObject {
    Q_OBJECT
private slots:
    void clickOnEveryMouseButton_data();
    void clickOnEveryMouseButton();
    void hoverLightsAndLeavingDims();
    void pressShowsSunkenEdge();
    void withoutHoverPictureTheAreaIsEmpty();
    void disabledButtonIgnoresMouse();
    void themedBackColourPaintsEverything();
    void layoutsDiffer();
    void accessKeyPressesAndIsUnderlined();

private:
    // A square of one colour, so that one sampled pixel is enough to tell the pictures apart.
    static QPixmap solid(const QColor& c, int size) {
        QPixmap pm(size, size);
        pm.fill(c);
        return pm;
    }
    struct Host {
        QWidget window;
        ToolbarButton* button;
        // The button is parented to the window, so the window deletes it when Host goes out of
        // scope.
        Host() : button(new ToolbarButton(&window)) {
            button->setCaption(QStringLiteral("Senden"));
            button->setPicture(solid(Qt::blue, 24));
            button->setPictureHover(solid(Qt::green, 24));
            button->setGeometry(10, 10, 110, 32);
            window.resize(200, 80);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The pointer starts outside the button, so the first move() onto it is a real enter.
            QTest::mouseMove(window.windowHandle(), QPoint(190, 70));
        }
        // QTest sends events to the window handle in window coordinates, so button-local points go
        // through mapTo; local (20,16) becomes window (30,26).
        void move(QPoint at) { QTest::mouseMove(window.windowHandle(), button->mapTo(&window, at)); }
        // The default point (20,16) lies inside the picture rectangle (4,4,24,24), which spans x
        // 4..27 and y 4..27.
        void press(Qt::MouseButton b, QPoint at = QPoint(20, 16)) {
            QTest::mousePress(window.windowHandle(), b, {}, button->mapTo(&window, at));
        }
        void release(Qt::MouseButton b, QPoint at = QPoint(20, 16)) {
            QTest::mouseRelease(window.windowHandle(), b, {}, button->mapTo(&window, at));
        }
        // Renders the button off screen and reads one pixel, so the result does not depend on
        // other windows covering it.
        QColor pixel(QPoint at) { return button->grab().toImage().pixelColor(at); }
    };
};

void tst_ownerDrawnButtons::clickOnEveryMouseButton_data() {
    QTest::addColumn<Qt::MouseButton>("mouse");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("middle") << Qt::MiddleButton;
    QTest::newRow("right") << Qt::RightButton;
}

// Each data row runs the same click with a different mouse button.
void tst_ownerDrawnButtons::clickOnEveryMouseButton() {
    QFETCH(Qt::MouseButton, mouse);
    Host h;
    QSignalSpy clicks(h.button, &ToolbarButton::Click);
    h.move(QPoint(20, 16));
    h.press(mouse);
    // Pressing alone emits nothing; the click comes on the release inside the button.
    QCOMPARE(clicks.size(), 0);
    h.release(mouse);
    QCOMPARE(clicks.size(), 1);
    // The pointer is still over the button after the release, so it goes back to the raised hover
    // look, not to normal.
    QCOMPARE(h.button->look(), OwnerDrawnButton::Look::Raised);
    // Released away from the button: no click.
    h.press(mouse);
    // Local x 150 maps to window x 160, past the button's right edge at window x 119, so this
    // release must not click.
    h.release(mouse, QPoint(150, 16));
    QCOMPARE(clicks.size(), 1);
}

void tst_ownerDrawnButtons::hoverLightsAndLeavingDims() {
    Host h;
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Normal);
    QCOMPARE(h.pixel(h.button->pictureRect().center()), QColor(Qt::blue));
    h.move(QPoint(20, 16));
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Hot);
    QCOMPARE(h.button->look(), OwnerDrawnButton::Look::Raised);
    QCOMPARE(h.pixel(h.button->pictureRect().center()), QColor(Qt::green));
    // The raised edge: light top-left, dark bottom-right.
    const QImage lit = h.button->grab().toImage();
    // Light on the left and dark on the right on row 5 is the raised edge.
    QVERIFY(lit.pixelColor(0, 5).lightness() > lit.pixelColor(h.button->width() - 1, 5).lightness());
    // Moving back to the parked point leaves the button, so the picture and the look both return
    // to normal.
    QTest::mouseMove(h.window.windowHandle(), QPoint(190, 70));
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Normal);
    QCOMPARE(h.button->look(), OwnerDrawnButton::Look::Normal);
    const QImage dim = h.button->grab().toImage();
    QCOMPARE(dim.pixelColor(0, 5), dim.pixelColor(h.button->width() - 1, 5)); // no edge
}

void tst_ownerDrawnButtons::pressShowsSunkenEdge() {
    Host h;
    h.move(QPoint(20, 16));
    h.press(Qt::LeftButton);
    QVERIFY(h.button->isPressed());
    const QImage sunk = h.button->grab().toImage();
    // While the button is pressed the edge is reversed: the left side is darker than the right.
    QVERIFY(sunk.pixelColor(0, 5).lightness() < sunk.pixelColor(h.button->width() - 1, 5).lightness());
    h.release(Qt::LeftButton);
    QVERIFY(!h.button->isPressed());
    const QImage raised = h.button->grab().toImage();
    // The release happens over the button, so the edge goes back to raised, not to flat.
    QVERIFY(raised.pixelColor(0, 5).lightness() > raised.pixelColor(h.button->width() - 1, 5).lightness());
}

void tst_ownerDrawnButtons::withoutHoverPictureTheAreaIsEmpty() {
    Host h;
    // With the hover picture cleared, the hot state does not fall back to drawing the blue normal
    // picture; the white background makes that visible at the picture centre.
    h.button->setPictureHover(QPixmap());
    h.button->setThemedBackColor(Qt::white);
    h.move(QPoint(20, 16));
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Hot);
    QVERIFY(h.pixel(h.button->pictureRect().center()) != QColor(Qt::blue));
}

void tst_ownerDrawnButtons::disabledButtonIgnoresMouse() {
    Host h;
    h.button->setPictureDisabled(solid(Qt::gray, 24));
    QSignalSpy clicks(h.button, &ToolbarButton::Click);
    h.button->setEnabled(false);
    // Disabling switches to the disabled picture at once, with no pointer event needed.
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Disabled);
    QCOMPARE(h.pixel(h.button->pictureRect().center()), QColor(Qt::gray));
    h.move(QPoint(20, 16));
    h.press(Qt::LeftButton);
    h.release(Qt::LeftButton);
    QCOMPARE(clicks.size(), 0);
    // A disabled button neither clicks nor lights on hover.
    QVERIFY(h.button->look() != OwnerDrawnButton::Look::Raised);
    h.button->setEnabled(true);
    // The pointer is moved out after re-enabling, so the check sees the plain normal state rather
    // than hot.
    QTest::mouseMove(h.window.windowHandle(), QPoint(190, 70));
    QCOMPARE(h.button->shownPicture(), OwnerDrawnButton::ShownPicture::Normal);
    QCOMPARE(h.pixel(h.button->pictureRect().center()), QColor(Qt::blue));
}

void tst_ownerDrawnButtons::themedBackColourPaintsEverything() {
    Host h;
    h.button->setPicture(QPixmap());
    h.button->setCaption(QString());
    h.button->setThemedBackColor(Qt::white);
    const QImage img = h.button->grab().toImage();
    // With no picture and no caption, sample points from near the corner (1,1) to (108,30) of the
    // 110x32 button must all be the themed colour.
    for (QPoint p : {QPoint(1, 1), QPoint(8, 8), QPoint(60, 20), QPoint(108, 30)})
        QCOMPARE(img.pixelColor(p), QColor(Qt::white));
    // Lit and pressed: only the edge changes, inside it the background stays.
    h.move(QPoint(20, 16));
    QCOMPARE(h.button->look(), OwnerDrawnButton::Look::Raised);
    // Raised and pressed change only the edge; these inner points stay white.
    for (QPoint p : {QPoint(60, 20), QPoint(100, 16)})
        QCOMPARE(h.pixel(p), QColor(Qt::white));
    h.press(Qt::LeftButton);
    QVERIFY(h.button->isPressed());
    for (QPoint p : {QPoint(60, 20), QPoint(100, 16)})
        QCOMPARE(h.pixel(p), QColor(Qt::white));
    h.release(Qt::LeftButton);
    TreeButton tree;
    // A TreeButton with no setters has a white themed background and a preset caption.
    QCOMPARE(tree.ThemedBackColor(), QColor(Qt::white));
    QCOMPARE(tree.Caption(), QStringLiteral("Velmora"));
}

void tst_ownerDrawnButtons::layoutsDiffer() {
    Host h;
    // The toolbar layout puts the picture at (4,4) and the caption to its right, centred on the
    // picture's height within 1 pixel.
    QCOMPARE(h.button->pictureRect(), QRect(4, 4, 24, 24));
    QVERIFY(h.button->captionRect().left() > h.button->pictureRect().right());
    QVERIFY(qAbs(h.button->captionRect().center().y() - h.button->pictureRect().center().y()) <= 1);

    TreeButton tree;
    tree.setPicture(solid(Qt::red, 32));
    tree.setCaption(QStringLiteral("Konto"));
    tree.resize(80, 64);
    // The tree layout centres the picture horizontally: (80 - 32) / 2 = 24. The caption goes under
    // the picture, with the same centre x.
    QCOMPARE(tree.pictureRect(), QRect(24, 5, 32, 32));
    QVERIFY(tree.captionRect().top() > tree.pictureRect().bottom());
    QCOMPARE(tree.captionRect().center().x(), tree.pictureRect().center().x());
}

// Alt with the access letter presses the button; the caption stays as it was, with its letter
// underlined; a disabled or hidden button is not pressed, nor by the letter without Alt.
void tst_ownerDrawnButtons::accessKeyPressesAndIsUnderlined() {
    Host h;
    // The window must be active before Alt shortcuts reach the button, so the test waits until it
    // is.
    QApplication::setActiveWindow(&h.window);
    QTRY_VERIFY(h.window.isActiveWindow());
    const QImage plain = h.button->grab().toImage();
    h.button->setAccessKey(QLatin1Char('d')); // the first "d" of "Senden", either case
    QCOMPARE(h.button->Caption(), QStringLiteral("Senden"));
    // The key is stored in upper case, whatever case was passed in.
    QCOMPARE(h.button->accessKey(), QLatin1Char('D'));
    const QImage marked = h.button->grab().toImage();
    // Only the underline under the letter differs.
    const QRect caption = h.button->captionRect();
    // The letter's columns run from the caption's left edge plus the width of the text before it
    // to that point plus the width of the letter. Only pixels within 1 of that span may change.
    const int before = caption.left() + h.button->fontMetrics().horizontalAdvance(QStringLiteral("Sen"));
    const int after = before + h.button->fontMetrics().horizontalAdvance(QLatin1Char('d'));
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                QVERIFY2(x >= before - 1 && x <= after + 1,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++changed;
            }
    // At least one pixel must change, so an underline that was never drawn would fail here.
    QVERIFY(changed > 0);

    QSignalSpy clicks(h.button, &OwnerDrawnButton::Click);
    QTest::keyClick(&h.window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);
    // The plain letter and Alt with another letter must not click.
    QTest::keyClick(&h.window, Qt::Key_D);
    QTest::keyClick(&h.window, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);
    h.button->setEnabled(false);
    QTest::keyClick(&h.window, Qt::Key_D, Qt::AltModifier);
    h.button->setEnabled(true);
    h.button->hide();
    // Neither a disabled button nor a hidden one responds to Alt+D.
    QTest::keyClick(&h.window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);
    h.button->show();
    // A null QChar clears the key. Alt+D no longer clicks, and the image matches the unmarked one
    // pixel for pixel.
    h.button->setAccessKey(QChar());
    QTest::keyClick(&h.window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(h.button->grab().toImage(), plain);
}

QTEST_MAIN(tst_ownerDrawnButtons)
#include "tst_ownerDrawnButtons.moc"
