/*
 * Checks which CTooltip settings reach the tip window, and when they do. Create copies the style,
 * icon, title, colours and times into a window that tipWindow() exposes. After that, only some
 * setters reach that window at once: the text does, and so does a fore colour set once the window
 * exists. Title and times wait for the next Create. The timing tests use short delay and visible
 * times and real pointer moves over a shown owner, then poll with QTRY_ until the tip appears and
 * disappears.
 */
#include "controls/BalloonWindow.h"
#include "controls/CTooltip.h"

#include <QTest>

// The tip object's rules: what Create applies, what later changes apply at once, and when
// the tip window shows and hides.
class tst_balloonTooltip : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void createAppliesTitleIconAndColours();
    void titleWithoutIconIsNotAppliedLater();
    void blackTextOnlyAfterCreation();
    void secondCreateLeavesOneWindow();
    void timesApplyAtNextCreate();
    void showsAfterRestAndHidesAfterVisibleTime();
    void centredTipSitsBelowItsWindow();
};

void tst_balloonTooltip::defaults() {
    CTooltip tip;
    // These are the values a tip holds before any setter runs.
    QCOMPARE(tip.Style(), 0);
    QCOMPARE(tip.Icon(), 0);
    QCOMPARE(tip.DelayTime(), 500);
    QCOMPARE(tip.VisibleTime(), 5000);
    QVERIFY(!tip.Centered());
    // No window exists until Create, so every tipWindow() access below must follow a Create.
    QVERIFY(!tip.tipWindow());
    QWidget w;
    tip.Create(&w);
    // Style 0 gives a plain tip, not a balloon.
    QVERIFY(!tip.isBalloon());
    QCOMPARE(tip.tipWindow()->icon(), 0);
    QCOMPARE(tip.tipWindow()->title(), QString());
}

void tst_balloonTooltip::createAppliesTitleIconAndColours() {
    CTooltip tip;
    // Style 1 is what makes isBalloon() true after Create.
    tip.setStyle(1);
    tip.setIcon(CTooltip::InfoIcon);
    tip.setTitle(QStringLiteral("Guthaben"));
    tip.setTipText(QStringLiteral("Zeile 1\r\nZeile 2"));
    tip.setBackColor(QColor(255, 255, 225));
    QWidget w;
    QCOMPARE(tip.Create(&w), 0);
    QVERIFY(tip.isBalloon());
    QCOMPARE(tip.tipWindow()->title(), QStringLiteral("Guthaben"));
    // InfoIcon reaches the window as icon number 1.
    QCOMPARE(tip.tipWindow()->icon(), 1);
    QCOMPARE(tip.tipWindow()->text(), QStringLiteral("Zeile 1\r\nZeile 2"));
    QCOMPARE(tip.tipWindow()->backColor(), QColor(255, 255, 225));
    QVERIFY(!tip.tipWindow()->foreColor().isValid()); // 0: the platform's colour
    // Text set after Create reaches the existing window at once, with no second Create.
    tip.setTipText(QStringLiteral("neu"));
    QCOMPARE(tip.tipWindow()->text(), QStringLiteral("neu"));
}

void tst_balloonTooltip::titleWithoutIconIsNotAppliedLater() {
    CTooltip tip;
    QWidget w;
    tip.Create(&w);
    // A title set after Create stays out of the window until Create runs again.
    tip.setTitle(QStringLiteral("Titel"));
    QCOMPARE(tip.tipWindow()->title(), QString());
    tip.Create(&w);
    QCOMPARE(tip.tipWindow()->title(), QStringLiteral("Titel"));
    // The title is applied even though the icon stays 0.
    QCOMPARE(tip.tipWindow()->icon(), 0);
}

void tst_balloonTooltip::blackTextOnlyAfterCreation() {
    CTooltip tip;
    tip.setForeColor(QColor(0, 0, 0));
    QWidget w;
    tip.Create(&w);
    // Black set before Create does not reach the window, which keeps an invalid colour; the same
    // black set after Create is applied.
    QVERIFY(!tip.tipWindow()->foreColor().isValid());
    tip.setForeColor(QColor(0, 0, 0));
    QCOMPARE(tip.tipWindow()->foreColor(), QColor(0, 0, 0));
}

void tst_balloonTooltip::secondCreateLeavesOneWindow() {
    CTooltip tip;
    QWidget a;
    QWidget b;
    tip.Create(&a);
    tip.Create(&b);
    // The second Create moves the tip to the new owner, and the count over all top-level widgets
    // by object name shows the first window is gone.
    QCOMPARE(tip.owner(), &b);
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += top->objectName() == QLatin1String("CTooltipWindow") ? 1 : 0;
    QCOMPARE(windows, 1);
    tip.Destroy();
    QVERIFY(!tip.tipWindow());
}

void tst_balloonTooltip::timesApplyAtNextCreate() {
    CTooltip tip;
    QWidget w;
    tip.Create(&w);
    tip.setVisibleTime(100);
    tip.setDelayTime(10);
    // Times set after Create are only stored; the applied values stay those of the last Create
    // until the next one.
    QCOMPARE(tip.visibleApplied(), 5000);
    QCOMPARE(tip.delayApplied(), 500);
    tip.Create(&w);
    QCOMPARE(tip.visibleApplied(), 100);
    QCOMPARE(tip.delayApplied(), 10);
}

void tst_balloonTooltip::showsAfterRestAndHidesAfterVisibleTime() {
    QWidget w;
    w.resize(200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CTooltip tip;
    tip.setDelayTime(60);
    tip.setVisibleTime(250);
    tip.Create(&w);
    QTest::mouseMove(w.windowHandle(), QPoint(50, 50));
    // Moving the pointer onto the owner starts the rest delay, so the tip is pending but not yet
    // shown.
    QVERIFY(tip.isTipPending());
    QVERIFY(!tip.isTipVisible());
    QTRY_VERIFY(tip.isTipVisible());
    // With the delay at 60 and the visible time at 250, the tip shows and then hides within QTRY's
    // polling time.
    QTRY_VERIFY(!tip.isTipVisible());
    // Timed out: it stays hidden while the pointer stays. Only the rest delay shows it, and
    // the move started none.
    QTest::mouseMove(w.windowHandle(), QPoint(60, 50));
    QVERIFY(!tip.isTipPending());
    QVERIFY(!tip.isTipVisible());
}

void tst_balloonTooltip::centredTipSitsBelowItsWindow() {
    QWidget w;
    w.setGeometry(100, 100, 200, 40);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CTooltip tip;
    tip.setCentered(true);
    tip.setStyle(1);
    tip.setDelayTime(10);
    tip.setTipText(QStringLiteral("Mitte"));
    tip.Create(&w);
    QTest::mouseMove(w.windowHandle(), QPoint(10, 10));
    QTRY_VERIFY(tip.isTipVisible());
    const QRect tipRect = tip.tipWindow()->geometry();
    const QRect owner(w.mapToGlobal(QPoint(0, 0)), w.size());
    // The owner's global rectangle is rebuilt from mapToGlobal and its size, so the tip's centre x
    // must lie within 1 pixel of the owner's centre, and its top must be at or below the owner's
    // bottom edge.
    QVERIFY(qAbs(tipRect.center().x() - owner.center().x()) <= 1);
    QVERIFY(tipRect.top() >= owner.bottom());
}

QTEST_MAIN(tst_balloonTooltip)
#include "tst_balloonTooltip.moc"
