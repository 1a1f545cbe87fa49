/*
 * Checks, at a device pixel ratio of 2, that each listed window draws its pictures and icons with
 * enough pixels. main sets the scale factor before QApplication exists and initTestCase fails at
 * once if the ratio did not take effect. windowsAreSharp builds the window named by the data row
 * and shows it, and checkSharp grabs it, saves the grab as a PNG and then tests each visible label
 * pixmap and button icon.
 */
#include "common/MainFixture.h"
#include "logic/Updater.h"
#include "ui/UpdaterWindow.h"
#include "ui/account/frmFirstTime.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/main/frmMinimizeWarning.h"
#include "ui/main/frmSignaturen.h"
#include "ui/schedule/frmTimeControl.h"
#include "ui/settings/frmOptionen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>

// Every window at twice the pixel density (QT_SCALE_FACTOR=2, as on a 4K screen): pictures and
// icons are drawn at device resolution rather than blown up, and nothing is painted at half
// density. The grabs land in hidpi/ of the test's own home folder for a look by eye.
class tst_hiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsAreSharp_data();
    void windowsAreSharp();

private:
    // Its QVERIFY and QCOMPARE return from this helper only; a failure is still recorded, and the
    // caller goes on to close the window.
    static void checkSharp(QWidget* window, const QString& name);
};

namespace {
QString shotDir() {
    return QDir::home().filePath(QStringLiteral("hidpi"));
}
} // namespace

void tst_hiDpi::initTestCase() {
    // Also makes sure the folder for the grabs exists before any row saves into it.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QVERIFY(QDir().mkpath(shotDir()));
}

void tst_hiDpi::checkSharp(QWidget* window, const QString& name) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPixmap shot = window->grab();
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    // The grab is in device pixels, e.g. a 400×300 window gives an 800×600 picture.
    QCOMPARE(shot.size(), window->size() * 2);
    QVERIFY(shot.save(QDir(shotDir()).filePath(name + QStringLiteral(".png"))));

    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QPixmap pm = label->pixmap();
        if (!label->isVisibleTo(window) || pm.isNull())
            continue;
        const QString what = name + QLatin1Char('/') + label->objectName();
        // A scaled pixmap is stretched over the contents rectangle, so it needs about two pixels
        // per logical one; the -1 allows one pixel of rounding, e.g. 50 px of contents needs at
        // least 99.
        if (label->hasScaledContents())
            QVERIFY2(pm.width() >= 2 * label->contentsRect().width() - 1, qPrintable(what));
        else
            QVERIFY2(pm.devicePixelRatio() >= 2.0, qPrintable(what));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->icon().isNull())
            continue;
        // A 32 px pixmap with ratio 2 stands for 16 logical px, so with an icon size of 16 it
        // needs 32 and passes; a 16 px pixmap with ratio 1 also needs 32 and fails.
        const QPixmap pm = button->icon().pixmap(button->iconSize(), 2.0);
        // The qMin lets an icon whose pixmap is smaller than the icon size pass, as long as it is
        // drawn at double density.
        QVERIFY2(pm.width() >= 2 * qMin(button->iconSize().width(), pm.width() / int(pm.devicePixelRatio())),
                 qPrintable(name + QLatin1Char('/') + button->objectName()));
    }
}

void tst_hiDpi::windowsAreSharp_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"frmMain", "frmSplash", "frmMinimizeWarning", "frmSignaturen", "frmOptionen",
                             "frmTimeControl", "frmMultiSMS", "frmFirstTime", "UpdaterWindow"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_hiDpi::windowsAreSharp() {
    QFETCH(QString, window);
    MainFixture fixture;
    fixture.logIn();
    std::unique_ptr<frmMain> main = fixture.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    std::unique_ptr<QWidget> w;
    std::unique_ptr<Updater> updater;
    QListWidget signatures;
    // The main window is already shown by the fixture, so it is checked directly and the row ends
    // here.
    if (window == QLatin1String("frmMain")) {
        checkSharp(main.get(), window);
        return;
    }
    if (window == QLatin1String("frmSplash"))
        w = std::make_unique<frmSplash>();
    else if (window == QLatin1String("frmMinimizeWarning"))
        w = std::make_unique<frmMinimizeWarning>(main.get());
    else if (window == QLatin1String("frmSignaturen"))
        w = std::make_unique<frmSignaturen>(&signatures, main.get());
    else if (window == QLatin1String("frmOptionen"))
        w = std::make_unique<frmOptionen>(main.get());
    else if (window == QLatin1String("frmTimeControl"))
        w = std::make_unique<frmTimeControl>(main.get(), QString());
    else if (window == QLatin1String("frmMultiSMS"))
        w = std::make_unique<frmMultiSMS>(main.get());
    else if (window == QLatin1String("frmFirstTime"))
        w = std::make_unique<frmFirstTime>();
    else if (window == QLatin1String("UpdaterWindow")) {
        // Built only for this row, with the fixture's folder as its path.
        updater = std::make_unique<Updater>(fixture.dir.path(), UpdaterHooks::system());
        w = std::make_unique<UpdaterWindow>(*updater);
    }
    // A row name with no branch above leaves w null and fails here.
    QVERIFY(w);
    w->show();
    checkSharp(w.get(), window);
    w->close();
}

int main(int argc, char* argv[]) {
    // Set before QApplication is constructed, which is why the test has its own main instead of
    // QTEST_MAIN.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    initVelmoraResources();
    tst_hiDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hiDpi.moc"
