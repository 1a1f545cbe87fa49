/*
 * Looks for clipped or stray captions in the main window, its bulk-SMS side and a list of other
 * windows. cutCaptions walks the visible descendants of a window and gets from captionOf the text
 * each one shows and the room it needs. It records one line per control that is too narrow, too
 * low, or not inside its parent's rectangle, except a scroll area's content widget. open builds a
 * window from a data-row name and adds ordered states that everyOtherWindow applies one by one,
 * checking again after each; the lines are deduplicated and printed in the failure message.
 */
#include "VelmoraResources.h"
#include "bulk/CsvMapping.h"
#include "bulk/CsvReader.h"
#include "bulk/VCardReader.h"
#include "common/MainFixture.h"
#include "controls/OwnerDrawnButton.h"
#include "logic/Updater.h"
#include "ui/UpdaterWindow.h"
#include "ui/account/frmAGBs.h"
#include "ui/account/frmFirstTime.h"
#include "ui/account/frmLogin.h"
#include "ui/bulk/MultiSmsSide.h"
#include "ui/bulk/frmBulkPreview.h"
#include "ui/bulk/frmImportMapping.h"
#include "ui/bulk/frmImportNumbers.h"
#include "ui/bulk/frmMultiSMS.h"
#include "ui/bulk/frmMultiSMSLog.h"
#include "ui/bulk/frmOpenWebGroup.h"
#include "ui/bulk/frmOptOutList.h"
#include "ui/info/frmHelp.h"
#include "ui/info/frmNews.h"
#include "ui/info/frmNoInternet.h"
#include "ui/journal/frmGesendet.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMinimizeWarning.h"
#include "ui/main/frmSignaturen.h"
#include "ui/phonebook/frmPhonebook.h"
#include "ui/schedule/frmTimeControl.h"
#include "ui/settings/frmOptionen.h"
#include "ui/web/WebBrowser.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <functional>

// Every caption a window shows is shown whole at the installed font: no button or one-line
// label narrower than its text needs, no control reaching outside its parent. Run at 100 % and,
// registered a second time, at 200 %.
namespace {

// What a control shows as its caption and the room it needs for it (0: no need that way).
struct Caption {
    QString text;
    // Compared with the control's width; a word-wrapping label leaves it 0, so wrapped text is
    // never reported as cut sideways.
    int width = 0;
    // One text line for buttons and one-line labels, the whole wrapped text for word-wrapping
    // labels; group boxes and owner-drawn buttons leave it 0.
    int height = 0;
};

// The casts are tried in order, so a widget that is a QAbstractButton takes the first branch even
// if a later cast would also match.
Caption captionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return {b->text(), b->sizeHint().width(), b->fontMetrics().height()};
    // A label showing a pixmap has no caption here: it falls through the remaining casts and gets
    // an empty Caption.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull()) {
        if (l->wordWrap())
            return {l->text(), 0, l->heightForWidth(l->contentsRect().width())};
        return {l->text(), l->sizeHint().width(), l->fontMetrics().height()};
    }
    // minimumSizeHint of a group box includes its title, so a box narrower than that hides part of
    // the title.
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return {g->title(), g->minimumSizeHint().width(), 0};
    if (auto* o = qobject_cast<OwnerDrawnButton*>(w))
        return {o->Caption(), o->minimumSizeHint().width(), 0};
    // Empty text switches off both size checks; the parent check in cutCaptions still applies.
    return {};
}

// A scroll area's content may be larger than the part of it in view.
bool scrolls(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// findChildren is recursive, so nested controls are checked against their own direct parent, not
// against the window.
QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Windows of their own are checked on their own; a page waits out of sight until it has
        // loaded, and tst_pagePlacement checks where it lies then.
        if (!w->isVisibleTo(window) || w->width() == 0 || w->isWindow() || qobject_cast<WebBrowser*>(w))
            continue;
        // Widgets with zero width are skipped above because they have not been laid out, which
        // would make every caption look cut.
        const Caption c = captionOf(w);
        const QString name =
            QStringLiteral("%1 %2 \"%3\"")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), c.text);
        // E.g. a button 80 px wide whose size hint asks for 96 gives "QPushButton cmdOk "OK": 80
        // of 96 px wide".
        if (!c.text.isEmpty() && w->width() < c.width)
            cut << QStringLiteral("%1: %2 of %3 px wide").arg(name).arg(w->width()).arg(c.width);
        if (!c.text.isEmpty() && w->height() < c.height)
            cut << QStringLiteral("%1: %2 of %3 px high").arg(name).arg(w->height()).arg(c.height);
        const QWidget* parent = w->parentWidget();
        // geometry is in the parent's coordinates, so a child exactly filling its parent passes
        // and one reaching a pixel past any edge fails.
        if (parent && !scrolls(w) && !parent->rect().contains(w->geometry()))
            cut << QStringLiteral("%1 outside its parent").arg(name);
    }
    return cut;
}

} // namespace

class tst_captionsFit : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test function, so every window below is built after
    // it.
    void initTestCase() { initVelmoraResources(); }
    void mainAndBulkWindows();
    void everyOtherWindow_data();
    void everyOtherWindow();
};

// The main window is checked once in its first state and again after switching to multi-SMS,
// together with the bulk widget itself.
void tst_captionsFit::mainAndBulkWindows() {
    MainFixture fx;
    auto w = fx.openMain();
    QTRY_VERIFY(w->isVisible());
    QStringList cut = cutCaptions(w.get());
    w->enterMultiSMS();
    // The cast takes bulkSide to be a MultiSmsSide; multiSms may still be null until the switch
    // has finished, which the wait below covers.
    auto* bulk = static_cast<MultiSmsSide*>(w->bulkSide())->multiSms();
    QTRY_VERIFY(bulk && bulk->isVisible());
    cut << cutCaptions(w.get()) << cutCaptions(bulk);
    // Controls the switch leaves unchanged are reported twice otherwise.
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

namespace {

// A window of the program as it first shows, and the further states that show other captions
// (pages, modes, panels), each applied after the one before.
struct Subject {
    // Owns the window for the whole test row; the state lambdas hold raw pointers into it and are
    // run only while it lives.
    std::unique_ptr<QWidget> window;
    QList<std::function<bool()>> states; // false: the state could not be reached
};

// Searches all descendants by object name; false fails the row, so a renamed panel shows up as an
// unreachable state.
bool showPanel(QWidget* window, const char* name) {
    auto* panel = window->findChild<QWidget*>(QLatin1String(name));
    if (!panel)
        return false;
    panel->show();
    // raise puts the panel above its siblings, which matters when an earlier state has already
    // shown another panel at the same place.
    panel->raise();
    return true;
}

// A name with no branch here leaves window null, which everyOtherWindow rejects; frmPhonebook is
// handled by the caller and never reaches this function.
Subject open(const QString& name, frmMain* main, MainFixture& fx, Updater& updater, QListWidget& signatures) {
    Subject s;
    if (name == QLatin1String("frmSplash")) {
        s.window = std::make_unique<frmSplash>();
    } else if (name == QLatin1String("frmMinimizeWarning")) {
        s.window = std::make_unique<frmMinimizeWarning>(main);
    } else if (name == QLatin1String("frmSignaturen")) {
        s.window = std::make_unique<frmSignaturen>(&signatures, main);
    } else if (name == QLatin1String("frmOptionen")) {
        // Kept as a raw pointer so the lambdas can reach frmOptionen members; ownership passes to
        // s.window on the next line.
        auto* w = new frmOptionen(main);
        s.window.reset(w);
        for (const QString& page :
             {frmOptionen::kPageAccount, frmOptionen::kPageSendOptions, frmOptionen::kPageShop,
              frmOptionen::kPageJobs, frmOptionen::kPageServer, frmOptionen::kPageProxy})
            s.states << [w, page] {
                w->selectPage(page);
                return w->currentPage() == page;
            };
    } else if (name == QLatin1String("frmTimeControl")) {
        s.window = std::make_unique<frmTimeControl>(main, QString());
    } else if (name == QLatin1String("frmFirstTime")) {
        auto* w = new frmFirstTime();
        s.window.reset(w);
        // Succeeds only if cmdNext exists and is hidden after the click.
        s.states << [w] {
            auto* next = w->findChild<QAbstractButton*>(QStringLiteral("cmdNext"));
            if (next)
                next->click();
            return next && !next->isVisible();
        };
        // Applied after the first state, so the radio button is looked for on whatever the window
        // shows after cmdNext was clicked.
        s.states << [w] {
            auto* option = w->findChild<QRadioButton*>(QStringLiteral("optNewOld(1)"));
            if (option)
                option->click();
            return option && option->isChecked();
        };
    } else if (name == QLatin1String("frmFirstTime completion")) {
        // The settings are written and saved before the window is constructed; this is all that
        // separates this row from plain frmFirstTime.
        mOptionen::instance().setUsername(QStringLiteral("anna@beispiel.example"));
        mOptionen::instance().setWaitingForPassword(true);
        mOptionen::instance().save();
        s.window = std::make_unique<frmFirstTime>();
    } else if (name == QLatin1String("frmAGBs")) {
        s.window = std::make_unique<frmAGBs>(main);
    } else if (name == QLatin1String("frmLogin")) {
        s.window = std::make_unique<frmLogin>(main);
    } else if (name == QLatin1String("frmBulkPreview")) {
        QList<MultiSmsEntry> entries;
        // One entry with a number and one without, so both kinds of row are in the preview.
        entries.append(
            {1, QStringLiteral("Anna Beispiel"), QStringLiteral("00491701234567"), QString(), QString()});
        entries.append({2, QStringLiteral("Ohne Nummer"), QString(), QString(), QString()});
        s.window = std::make_unique<frmBulkPreview>(entries, QStringLiteral("Hallo %name%!"), SendOptions(),
                                                    100, main);
    } else if (name == QLatin1String("frmImportMapping")) {
        CsvReader::Table table;
        // A header row and one data row; CsvMapping::guess works from the same rows the window
        // receives.
        table.separator = QLatin1Char(';');
        table.encoding = QStringLiteral("UTF-8");
        table.rows = {{QStringLiteral("Name"), QStringLiteral("Telefon"), QStringLiteral("Ort")},
                      {QStringLiteral("Anna"), QStringLiteral("01701234567"), QStringLiteral("Bonn")}};
        s.window = std::make_unique<frmImportMapping>(table, CsvMapping::guess(table.rows), main);
    } else if (name == QLatin1String("frmImportNumbers")) {
        VCardReader::Card card;
        card.name = QStringLiteral("Anna Beispiel");
        // One mobile and one other number on the same card.
        card.mobile = {QStringLiteral("01701234567")};
        card.other = {QStringLiteral("0228123456")};
        s.window = std::make_unique<frmImportNumbers>(QList<VCardReader::Card>{card}, main);
    } else if (name == QLatin1String("frmMultiSMSLog")) {
        auto* w = new frmMultiSMSLog(main);
        s.window.reset(w);
        // Called before the window is shown and checked.
        w->startRun(3);
    } else if (name == QLatin1String("frmOpenWebGroup")) {
        // Opens the bulk side first so multiSms exists to be handed to frmOpenWebGroup.
        main->enterMultiSMS();
        auto* bulk = static_cast<MultiSmsSide*>(main->bulkSide())->multiSms();
        s.window = std::make_unique<frmOpenWebGroup>(bulk, main);
    } else if (name == QLatin1String("frmOptOutList")) {
        s.window = std::make_unique<frmOptOutList>(main);
    } else if (name == QLatin1String("frmHelp")) {
        s.window = std::make_unique<frmHelp>();
    } else if (name == QLatin1String("frmNews")) {
        s.window = std::make_unique<frmNews>(main);
    } else if (name == QLatin1String("frmNoInternet")) {
        s.window = std::make_unique<frmNoInternet>();
    } else if (name == QLatin1String("frmGesendet")) {
        // Built without a parent and reading the journal from the fixture's own folder.
        s.window = std::make_unique<frmGesendet>(nullptr, fx.dir.filePath(QStringLiteral("journal.db")));
    } else if (name == QLatin1String("UpdaterWindow")) {
        // Holds a reference to updater, which the caller declares before the Subject and so
        // destroys after the window.
        auto* w = new UpdaterWindow(updater);
        s.window.reset(w);
        // noUpdateBox is shown first, then inProgressBox is shown and raised over it.
        s.states << [w] { return showPanel(w, "noUpdateBox"); };
        s.states << [w] { return showPanel(w, "inProgressBox"); };
    }
    return s;
}

} // namespace

void tst_captionsFit::everyOtherWindow_data() {
    QTest::addColumn<QString>("window");
    // Each name must equal a branch in open or be frmPhonebook; the row tag and the value are the
    // same string.
    for (const char* name : {"frmSplash",
                             "frmMinimizeWarning",
                             "frmSignaturen",
                             "frmOptionen",
                             "frmTimeControl",
                             "frmFirstTime",
                             "frmFirstTime completion",
                             "frmAGBs",
                             "frmLogin",
                             "frmBulkPreview",
                             "frmImportMapping",
                             "frmImportNumbers",
                             "frmMultiSMSLog",
                             "frmOpenWebGroup",
                             "frmOptOutList",
                             "frmHelp",
                             "frmNews",
                             "frmNoInternet",
                             "frmGesendet",
                             "frmPhonebook",
                             "UpdaterWindow"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_captionsFit::everyOtherWindow() {
    QFETCH(QString, window);
    MainFixture fx;
    // Unlike mainAndBulkWindows, each row here starts logged in.
    fx.logIn();
    std::unique_ptr<frmMain> main = fx.openMain();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QStringList cut;
    if (window == QLatin1String("frmPhonebook")) {
        // The phonebook docks to the main window, which owns it.
        main->togglePhonebook();
        auto* phonebook = main->findChild<frmPhonebook*>();
        QVERIFY(phonebook);
        QVERIFY(QTest::qWaitForWindowExposed(phonebook));
        cut << cutCaptions(phonebook);
    } else {
        // Declared before the Subject so both outlive the window built from them.
        Updater updater(fx.dir.path(), UpdaterHooks::system());
        QListWidget signatures;
        Subject s = open(window, main.get(), fx, updater, signatures);
        QVERIFY(s.window);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        cut << cutCaptions(s.window.get());
        // Run in order; a state returning false fails the row and QVERIFY returns at once, so
        // later states are not tried.
        for (const auto& state : std::as_const(s.states)) {
            QVERIFY(state());
            cut << cutCaptions(s.window.get());
        }
        s.window->close();
    }
    cut.removeDuplicates();
    // Prefixed with the row's window name so the report says which window failed.
    QVERIFY2(cut.isEmpty(), qPrintable(window + QStringLiteral(":\n") + cut.join(QStringLiteral("\n"))));
}

QTEST_MAIN(tst_captionsFit)
#include "tst_captionsFit.moc"
