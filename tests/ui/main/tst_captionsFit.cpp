#include "MainFixture.h"
#include "VelmoraResources.h"
#include "controls/OwnerDrawnButton.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/journal/frmGesendet.h"
#include "ui/main/frmMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

// Every caption a window shows is shown whole at the installed font: no button or one-line
// label narrower than its text needs, no control reaching outside its parent. Run at 100 % and,
// registered a second time, at 200 %.
namespace {

QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() == 0)
            continue;
        QString text;
        int needed = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            needed = b->sizeHint().width();
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
            text = l->text();
            needed = l->sizeHint().width();
        } else if (auto* o = qobject_cast<OwnerDrawnButton*>(w)) {
            text = o->Caption();
            needed = o->minimumSizeHint().width();
        }
        if (text.isEmpty())
            continue;
        if (w->width() < needed)
            cut << QStringLiteral("%1 \"%2\": %3 of %4 px")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(needed);
        const QWidget* parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry()))
            cut << QStringLiteral("%1 \"%2\" outside its parent").arg(w->objectName(), text);
    }
    return cut;
}

} // namespace

class tst_captionsFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initVelmoraResources(); }
    void mainAndBulkWindows();
    void journalWindow();
};

void tst_captionsFit::mainAndBulkWindows() {
    MainFixture fx;
    auto w = fx.openMain();
    QTRY_VERIFY(w->isVisible());
    QStringList cut = cutCaptions(w.get());
    w->enterMultiSMS();
    auto* bulk = static_cast<MultiSmsSide*>(w->bulkSide())->multiSms();
    QTRY_VERIFY(bulk && bulk->isVisible());
    cut << cutCaptions(w.get()) << cutCaptions(bulk);
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

// Its buttons share a row with the status line.
void tst_captionsFit::journalWindow() {
    MainFixture fx;
    auto w = fx.openMain();
    w->showJournal();
    auto* journal = w->findChild<frmGesendet*>();
    QVERIFY(journal);
    QTRY_VERIFY(journal->isVisible());
    const QStringList cut = cutCaptions(journal);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

QTEST_MAIN(tst_captionsFit)
#include "tst_captionsFit.moc"
