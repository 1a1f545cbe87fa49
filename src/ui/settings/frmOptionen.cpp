/*
 * Builds and runs the settings dialog: a fixed-size window with a header, a strip of page buttons,
 * six stacked pages and OK, Abbrechen and Übernehmen buttons. Opening goes through open(), which
 * reuses a visible window remembered in openSlot instead of opening a second one, and shows the
 * dialog either without modality or modally through Prompter. The constructor builds every widget,
 * wires the reactions and then load() fills the fields from mOptionen, letting those reactions set
 * enabled states and colours. selectPage switches between panels, and the shop and job-list pages
 * load addresses built from the stored user name and a password. save() writes every control back
 * into mOptionen, saves it and notifies the main window and optionsSaved listeners.
 */
#include "ui/settings/frmOptionen.h"

#include "controls/TreeButton.h"
#include "core/CUrlStore.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "gateway/SmsCost.h"
#include "gateway/mUrlEncode.h"
#include "platform/gui/Prompter.h"
#include "platform/gui/SvgPicture.h"
#include "ui/account/PasswordPrompt.h"
#include "ui/main/frmMain.h"
#include "ui/settings/SettingsWebPage.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

namespace {

// Window geometry in pixels: header and page-button strip stack at the top (70 + 84 = 154), the
// side picture and page area start below them, and the bottom 46 pixels hold the three buttons,
// leaving the page area 656 × 340.
constexpr int kWidth = 680;
constexpr int kHeight = 540;
constexpr int kHeaderHeight = 70;
constexpr int kStripHeight = 84;
constexpr int kSideWidth = 24;
constexpr int kBottomHeight = 46;

// Placeholder texts that sit inside the proxy fields as real contents when nothing is set; focus
// handling clears and restores them, and save() compares against them to recognise an unset proxy
// or port.
const QString kProxyPlaceholder = QStringLiteral("Proxy");
const QString kPortPlaceholder = QStringLiteral("Port");
// Caption of the message boxes this dialog shows.
const QString kTitle = QStringLiteral("Velmora");

// Holds the one settings window open() may reuse. As a QPointer it reads null once that dialog is
// destroyed; the destructor clears it as well.
QPointer<frmOptionen>& openSlot() {
    static QPointer<frmOptionen> open;
    return open;
}

// Only the Window role needs auto-filled background for a plain widget to paint it; for the Base
// role used on line edits the palette change alone colours the field.
void setBackground(QWidget* w, const QColor& color, QPalette::ColorRole role = QPalette::Window) {
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

// Sets both roles so one call colours labels (WindowText) and line edits (Text) alike.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// System colours the pages use, taken from the application's palette.
QColor buttonFace() {
    return QGuiApplication::palette().color(QPalette::Button);
}
QColor windowBackground() {
    return QGuiApplication::palette().color(QPalette::Base);
}
QColor captionText() {
    return QGuiApplication::palette().color(QPalette::Base);
}
QColor buttonText() {
    return QGuiApplication::palette().color(QPalette::ButtonText);
}
QColor grayText() {
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

// Sets the object name and returns the same pointer with its own type, so creating, naming and
// assigning fit in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// With a width the label wraps inside a fixed 40-pixel-high box; without one it is placed at x, y
// and sized to its text.
QLabel* textLabel(const QString& text, QWidget* parent, int x, int y, int w = 0) {
    auto* l = new QLabel(text, parent);
    if (w > 0) {
        l->setWordWrap(true);
        l->setGeometry(x, y, w, 40);
    } else {
        l->move(x, y);
        l->adjustSize();
    }
    return l;
}

// Every line edit is 22 pixels high; only position and width vary.
QLineEdit* field(QWidget* parent, const char* name, int x, int y, int w) {
    auto* e = named(new QLineEdit(parent), name);
    e->setGeometry(x, y, w, 22);
    return e;
}

// Renders a square picture from the settings resources, e.g. picture("proxy.svg", 32) draws
// :/settings/proxy.svg at 32 × 32.
QPixmap picture(const QString& name, int size) {
    return SvgPicture::pixmap(QStringLiteral(":/settings/") + name, QSize(size, size));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Entry operations

frmOptionen* frmOptionen::openWindow() {
    // Returns the remembered dialog, or null when none was opened or it has been destroyed.
    return openSlot().data();
}

// Three cases: a visible window is reused on the asked page; otherwise a new dialog is created and
// remembered, then either shown without modality and left to delete itself on close, or run
// modally and deleted here once execDialog returns.
void frmOptionen::open(QWidget* owner, const QString& page, bool modal) {
    frmOptionen* existing = openWindow();
    if (existing && existing->isVisible()) {
        // Already open (without modality, from the options bar): bring that one forward on the
        // asked page rather than opening a second window over the same options. Asked for
        // modally, it becomes modal itself, so no other modal window can leave it blocked.
        existing->selectPage(page);
        // Reached only when a window open without modality is asked for modally. It is hidden
        // first because a change of modality takes effect only when the window is shown again,
        // which execDialog does.
        if (modal && !existing->m_modal) {
            existing->m_modal = true;
            existing->hide();
            existing->setModal(true);
            // Closing deletes it (it was opened with WA_DeleteOnClose).
            Prompter::instance().execDialog(existing);
            return;
        }
        // A request without modality, or a window already modal: it is only brought to the front,
        // the page having been switched above.
        existing->show();
        existing->raise();
        existing->activateWindow();
        return;
    }
    // No visible window (none at all, or a hidden one): the new dialog replaces the remembered
    // one.
    auto* dialog = new frmOptionen(owner);
    openSlot() = dialog;
    if (!modal) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(false);
        dialog->selectPage(page);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // Modal dialogs get no WA_DeleteOnClose, so this one outlives execDialog and is deleted right
    // below; m_modal keeps done() from scheduling a second deletion.
    dialog->m_modal = true;
    dialog->setModal(true);
    dialog->selectPage(page);
    Prompter::instance().execDialog(dialog);
    delete dialog;
}

void frmOptionen::done(int result) {
    QDialog::done(result);
    // A window opened without modality is gone once closed: the next opening starts afresh.
    if (!m_modal && testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

// The four entry points differ only in start page and modality: only showOptionen opens without
// modality, the other three run the dialog modally.
void frmOptionen::showSettings(QWidget* owner) {
    open(owner, kPageAccount, true);
}
void frmOptionen::showOptionen(QWidget* owner) {
    open(owner, kPageSendOptions, false);
}
void frmOptionen::showBuyCredits(QWidget* owner) {
    open(owner, kPageShop, true);
}
void frmOptionen::showOptionTerminversand(QWidget* owner) {
    open(owner, kPageJobs, true);
}

// ---------------------------------------------------------------------------------------------
// Window

frmOptionen::frmOptionen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
    setObjectName(QStringLiteral("frmOptionen"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Fixed size: every child is placed with absolute coordinates derived from kWidth and kHeight.
    setFixedSize(kWidth, kHeight);
    // Order matters: widgets must exist before reactions are connected, and reactions must be
    // connected before load() fills the fields so that they set enabled states and colours.
    buildWindow();
    connectReactions();
    load();
    // Centres the window on the primary screen's free area; without a screen it keeps its default
    // position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmOptionen::~frmOptionen() {
    // Clears the slot only if it still names this dialog, so destroying an older hidden window
    // leaves a newer one remembered.
    if (openSlot() == this)
        openSlot() = nullptr;
}

void frmOptionen::buildWindow() {
    auto* header = named(new QWidget(this), "header");
    header->setGeometry(0, 0, kWidth, kHeaderHeight);
    setBackground(header, Qt::white);
    auto* title = named(new QLabel(QStringLiteral("Einstellungen"), header), "lblTitel");
    QFont tf(QStringLiteral("Franklin Gothic Book"));
    tf.setPointSizeF(14.25);
    tf.setBold(true);
    title->setFont(tf);
    title->setGeometry(14, 6, 400, 28);
    auto* line =
        named(new QLabel(QStringLiteral("Hier können Sie die Versandoptionen anpassen, Ihren Benutzernamen "
                                        "eingeben und neue SMS-Credits erwerben."),
                         header),
              "lblDescription");
    line->setWordWrap(true);
    line->setGeometry(14, 34, 500, 32);
    auto* pic = named(new QLabel(header), "picHeader");
    pic->setGeometry(kWidth - 62, 10, 48, 48);
    pic->setPixmap(picture(QStringLiteral("settings.svg"), 48));

    auto* side = named(new QLabel(this), "picSide");
    // The side picture fills the column below the strip, 24 × 386 pixels at y 154, stretched to
    // that size.
    side->setGeometry(0, kHeaderHeight + kStripHeight, kSideWidth, kHeight - kHeaderHeight - kStripHeight);
    side->setScaledContents(true);
    side->setPixmap(
        SvgPicture::pixmap(QStringLiteral(":/settings/side.svg"), side->size(), SvgPicture::Fit::Stretch));

    m_pageArea = named(new QWidget(this), "pageArea");
    // Every page is a child of this area and takes its whole rect, so the pages lie on top of each
    // other and selectPage shows one at a time.
    m_pageArea->setGeometry(kSideWidth, kHeaderHeight + kStripHeight, kWidth - kSideWidth,
                            kHeight - kHeaderHeight - kStripHeight - kBottomHeight);

    // The pages must exist before buildPageButtons stores their pointers in m_pageButtons, and
    // before load() and selectPage use them.
    buildAccountPage();
    buildSendOptionsPage();
    buildWebPages();
    buildServerPage();
    buildProxyPage();
    buildPageButtons();
    buildBottomButtons();
}

// Creates a hidden page filling the page area, with a bold title at 1.6 times the default point
// size; the title's object name is the page name plus "Title", e.g. boxKontodatenTitle.
QWidget* frmOptionen::newPage(const char* name, const QString& title) {
    auto* page = named(new QWidget(m_pageArea), name);
    page->setGeometry(m_pageArea->rect());
    auto* t = named(new QLabel(title, page), (QByteArray(name) + "Title").constData());
    QFont f = t->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    t->setFont(f);
    t->setGeometry(10, 6, 400, 30);
    page->hide();
    return page;
}

void frmOptionen::buildAccountPage() {
    boxKontodaten = newPage("boxKontodaten", QStringLiteral("Kontodaten"));
    textLabel(QStringLiteral("eMail"), boxKontodaten, 20, 54);
    txtEmail = field(boxKontodaten, "txtEmail", 120, 50, 280);
    textLabel(QStringLiteral("Kennwort"), boxKontodaten, 20, 86);
    txtKennwort = field(boxKontodaten, "txtKennwort", 120, 82, 280);
    txtKennwort->setEchoMode(QLineEdit::Password);
    auto* pic = named(new QLabel(boxKontodaten), "picKennwort");
    pic->setGeometry(20, 124, 32, 32);
    pic->setPixmap(SvgPicture::pixmap(QStringLiteral(":/main/information.svg"), QSize(32, 32)));
    textLabel(QStringLiteral("Wenn Sie Ihr Kennwort nicht speichern möchten, müssen Sie es bei jedem "
                             "Sendevorgang eingeben."),
              boxKontodaten, 62, 124, 400);
}

void frmOptionen::buildSendOptionsPage() {
    boxVersandoptionen = newPage("boxVersandoptionen", QStringLiteral("Versandoptionen"));
    QWidget* p = boxVersandoptionen;
    cbVarAbsender = named(new QCheckBox(QStringLiteral("Absenderkennung verwenden (+4 Credits / SMS )"), p),
                          "cbVarAbsender");
    cbVarAbsender->setGeometry(20, 48, 400, 20);
    lblAbsName = named(textLabel(QStringLiteral("Absender"), p, 40, 78), "lblAbsName");
    // The sender label and field start disabled with a button-face background; absenderToggled
    // enables them when cbVarAbsender is checked.
    lblAbsName->setEnabled(false);
    txtAbsender = field(p, "txtAbsender", 110, 74, 150);
    txtAbsender->setEnabled(false);
    // Eleven characters while typing; load() and absenderTextChanged raise the limit for numbers
    // and for longer stored text.
    txtAbsender->setMaxLength(11);
    setBackground(txtAbsender, buttonFace(), QPalette::Base);
    // Key presses on this field go through eventFilter, which refuses characters other than ASCII
    // letters, digits and hyphen.
    txtAbsender->installEventFilter(this);

    // Warning shown next to the sender field, hidden until a refused key or an over-long name;
    // lblwarnAbs carries the current message.
    warnboxAbs = named(new QWidget(p), "warnboxAbs");
    warnboxAbs->setGeometry(270, 70, 310, 34);
    auto* warnIcon = new QLabel(warnboxAbs);
    warnIcon->setGeometry(0, 1, 32, 32);
    warnIcon->setPixmap(SvgPicture::pixmap(QStringLiteral(":/main/warning.svg"), QSize(24, 24)));
    lblwarnAbs = named(new QLabel(warnboxAbs), "lblwarnAbs");
    lblwarnAbs->setGeometry(30, 0, 280, 34);
    lblwarnAbs->setWordWrap(true);
    warnboxAbs->hide();

    chkLongSMS = named(new QCheckBox(QStringLiteral("als Überlange-SMS verschicken"), p), "chkLongSMS");
    chkLongSMS->setGeometry(40, 106, 400, 20);
    chkSmsAntwort =
        named(new QCheckBox(QStringLiteral("Antworten auf verschickte SMS empfangen (+1 Credit / SMS )"), p),
              "chkSmsAntwort");
    chkSmsAntwort->setGeometry(20, 136, 450, 20);
    chkControlEmail = named(new QCheckBox(QStringLiteral("Einlieferung der SMS per eMail bestätigen"), p),
                            "chkControlEmail");
    chkControlEmail->setGeometry(20, 164, 450, 20);

    lblKostenDetails = named(new QLabel(QStringLiteral("Kosten der SMS mit den gewählten Optionen:"), p),
                             "lblKostenDetails");
    lblKostenDetails->setGeometry(20, 214, 300, 20);
    // Provisional cost text until updateCostLine replaces caption and amount with SmsCost's
    // result.
    lblKosten = named(new QLabel(QStringLiteral("10 Credits"), p), "lblKosten");
    QFont bold = lblKosten->font();
    bold.setBold(true);
    lblKosten->setFont(bold);
    lblKosten->setGeometry(320, 214, 150, 20);
}

void frmOptionen::buildWebPages() {
    m_shop =
        new SettingsWebPage(m_pageArea, QStringLiteral("boxBuySMS"), QStringLiteral("Credits einkaufen"),
                            QStringLiteral("Die Verbindung zum Onlineshop wird aufgebaut. Bitte haben Sie "
                                           "einen Moment Geduld."),
                            QStringLiteral("wBrowser"), QStringLiteral("ani"));
    m_jobs =
        new SettingsWebPage(m_pageArea, QStringLiteral("boxTerminversand"), QStringLiteral("Terminversand"),
                            QStringLiteral("Eine Liste der aktiven SMS - Aufträge wird erstellt. Bitte haben "
                                           "Sie einen Moment Geduld."),
                            QStringLiteral("wBrowserTerminversand"), QStringLiteral("aniTerminversand"));
    // Both web pages fill the page area like the plain pages and start hidden.
    for (SettingsWebPage* page : {m_shop, m_jobs}) {
        page->setGeometry(m_pageArea->rect());
        page->hide();
    }
    // The base-class pointers let load() and m_pageButtons treat the web pages like the other
    // pages.
    boxBuySMS = m_shop;
    boxTerminversand = m_jobs;
    // The shop ends the dialog through its own "close://" link, since its page has no buttons.
    connect(m_shop->browser(), &WebBrowser::beforeNavigate, this, [this](const QString& url, bool* cancel) {
        if (url.contains(QLatin1String("close://"))) {
            *cancel = true;
            QTimer::singleShot(0, this, &QDialog::reject);
        }
    });
}

void frmOptionen::buildServerPage() {
    boxXmlServerSettings = newPage("boxXmlServerSettings", QStringLiteral("Velmora Server"));
    QWidget* p = boxXmlServerSettings;
    cbUseServerXML = named(new QCheckBox(QStringLiteral("XML Server nutzen"), p), "cbUseServerXML");
    cbUseServerXML->setGeometry(20, 46, 300, 20);
    lblUserXML = named(textLabel(QStringLiteral("User"), p, 40, 80), "lblUserXML");
    txtUserNameXML = field(p, "txtUserNameXML", 180, 76, 220);
    lblTargetFolderXML =
        named(textLabel(QStringLiteral("Zielordner der SMS"), p, 40, 110), "lblTargetFolderXML");
    txtTargetFolderXML = field(p, "txtTargetFolderXML", 180, 106, 220);
    // Read-only: the folder can be set only through chooseFolder.
    txtTargetFolderXML->setReadOnly(true);
    btnSelectFolderXml = named(new QPushButton(QStringLiteral("Ordner wählen"), p), "btnSelectFolderXml");
    btnSelectFolderXml->setGeometry(408, 105, 110, 24);
    optSingleXML = named(new QRadioButton(QStringLiteral("Über eigenes Konto buchen"), p), "optSingleXML");
    optSingleXML->setGeometry(40, 144, 300, 20);
    optGroupXML = named(new QRadioButton(QStringLiteral("Über Gruppenkonto buchen"), p), "optGroupXML");
    optGroupXML->setGeometry(40, 170, 300, 20);
    lblGroupXML = named(textLabel(QStringLiteral("Gruppe"), p, 64, 204), "lblGroupXML");
    txtGroupNameXML = field(p, "txtGroupNameXML", 220, 200, 180);
    lblPrivatKeyXML =
        named(textLabel(QStringLiteral("Persönlicher Schlüssel"), p, 64, 234), "lblPrivatKeyXML");
    txtPrivatKeyXML = field(p, "txtPrivatKeyXML", 220, 230, 180);
    // The private key is masked like the account password.
    txtPrivatKeyXML->setEchoMode(QLineEdit::Password);
}

void frmOptionen::buildProxyPage() {
    boxProxyConfiguration = newPage("boxProxyConfiguration", QStringLiteral("Proxy-Einstellungen"));
    QWidget* p = boxProxyConfiguration;
    optNoProxy = named(new QRadioButton(QStringLiteral("kein Proxy verwenden"), p), "optNoProxy");
    optNoProxy->setGeometry(20, 50, 400, 20);
    optUseDefaultProxy = named(new QRadioButton(QStringLiteral("Proxy des Internet Explorers verwenden"), p),
                               "optUseDefaultProxy");
    optUseDefaultProxy->setGeometry(20, 78, 400, 20);
    optNamedProxy = named(new QRadioButton(QStringLiteral("Proxy selbst festlegen"), p), "optNamedProxy");
    optNamedProxy->setGeometry(20, 106, 400, 20);
    txtProxy = field(p, "txtProxy", 44, 136, 250);
    // The colon between host and port is drawn 1.8 times larger and bold, then resized to fit its
    // new font.
    auto* colon = textLabel(QStringLiteral(":"), p, 300, 132);
    QFont big = colon->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    colon->setFont(big);
    colon->adjustSize();
    txtProxyPort = field(p, "txtProxyPort", 316, 136, 70);
    // Focus events on both proxy fields go through eventFilter, which clears and restores the
    // placeholder texts.
    txtProxy->installEventFilter(this);
    txtProxyPort->installEventFilter(this);
    textLabel(QStringLiteral("Die Einstellungen werden beim nächsten Start aktiv"), p, 20, 190);
}

void frmOptionen::buildPageButtons() {
    auto* strip = named(new QWidget(this), "boxPageButtons");
    strip->setGeometry(0, kHeaderHeight, kWidth, kStripHeight);
    setBackground(strip, Qt::white);
    // One entry per page button: object name, caption, page number, the panel it shows and its
    // icon file.
    struct Def {
        const char* name;
        const char* caption;
        QString number;
        QWidget* panel;
        const char* icon;
    };
    const Def defs[] = {
        {"tbKontodaten", "Kontodaten", kPageAccount, boxKontodaten, "account.svg"},
        {"tbVersandoperationen", "Versandoptionen", kPageSendOptions, boxVersandoptionen, "sendoptions.svg"},
        {"tbTerminversand", "Terminversand", kPageJobs, boxTerminversand, "schedule.svg"},
        {"tbCreditsKaufen", "Credits kaufen", kPageShop, boxBuySMS, "credits.svg"},
        {"tbVelmoraServer", "Velmora Server", kPageServer, boxXmlServerSettings, "server.svg"},
        {"tbProxy", "Proxy-Einstellungen", kPageProxy, boxProxyConfiguration, "proxy.svg"},
    };
    // Buttons are 108 wide on a 110-pixel step from x 12, so the sixth starts at 562 and ends at
    // 670, inside the 680-pixel window.
    int x = 12;
    for (const Def& d : defs) {
        auto* b = named(new TreeButton(strip), d.name);
        b->setCaption(QString::fromUtf8(d.caption));
        b->setPicture(picture(QString::fromLatin1(d.icon), 32));
        // The hover picture is the same image as the normal one.
        b->setPictureHover(picture(QString::fromLatin1(d.icon), 32));
        b->setThemedBackColor(Qt::white);
        b->setGeometry(x, 4, 108, kStripHeight - 8);
        x += 110;
        // The number is copied into the lambda so each button still selects its own page after the
        // table is gone.
        const QString number = d.number;
        connect(b, &TreeButton::Click, this, [this, number] { selectPage(number); });
        // m_pageButtons ties button, number and panel together; selectPage walks it to show the
        // panel and highlight the button.
        m_pageButtons.append({b, d.number, d.panel});
    }
}

void frmOptionen::buildBottomButtons() {
    // The buttons sit 10 pixels into the bottom band, at y 504; each is 88 wide on a 96-pixel
    // step, so OK starts at 392, Abbrechen at 488 and Übernehmen at 584.
    const int y = kHeight - kBottomHeight + 10;
    cmdSave = named(new QPushButton(QStringLiteral("&OK"), this), "cmdSave");
    cmdSave->setGeometry(kWidth - 3 * 96, y, 88, 26);
    cmdCancel = named(new QPushButton(QStringLiteral("&Abbrechen"), this), "cmdCancel");
    cmdCancel->setGeometry(kWidth - 2 * 96, y, 88, 26);
    cmdApply = named(new QPushButton(QStringLiteral("&Übernehmen"), this), "cmdApply");
    cmdApply->setGeometry(kWidth - 96, y, 88, 26);
    // No default button: Enter in a field must not save the page.
    for (QPushButton* b : {cmdSave, cmdCancel, cmdApply}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Apply stays disabled until a change; load() disables it again after its own fills.
    cmdApply->setEnabled(false);
}

void frmOptionen::connectReactions() {
    // cbVarAbsender goes through absenderToggled, which also recomputes the cost; chkControlEmail
    // does not change the cost and so only enables Apply.
    connect(cbVarAbsender, &QCheckBox::toggled, this, &frmOptionen::absenderToggled);
    for (QCheckBox* box : {chkLongSMS, chkSmsAntwort})
        connect(box, &QCheckBox::toggled, this, [this] {
            updateCostLine();
            enableApply();
        });
    connect(chkControlEmail, &QCheckBox::toggled, this, &frmOptionen::enableApply);
    connect(txtEmail, &QLineEdit::textChanged, this, &frmOptionen::enableApply);
    connect(txtKennwort, &QLineEdit::textChanged, this, &frmOptionen::enableApply);
    connect(txtAbsender, &QLineEdit::textChanged, this, &frmOptionen::absenderTextChanged);

    // toggled fires for the radio button losing its check as well, so only the one turned on is
    // handled.
    for (QRadioButton* option : {optNoProxy, optUseDefaultProxy, optNamedProxy})
        connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
            if (on)
                proxyOptionSelected(option);
        });
    connect(txtProxy, &QLineEdit::textChanged, this, &frmOptionen::enableApply);
    connect(txtProxyPort, &QLineEdit::textChanged, this, &frmOptionen::enableApply);

    // The server controls react to clicked, which setChecked does not emit; that is why load()
    // calls applyServerRules itself after filling them.
    connect(cbUseServerXML, &QCheckBox::clicked, this, &frmOptionen::applyServerRules);
    connect(optSingleXML, &QRadioButton::clicked, this, &frmOptionen::applyGroupRule);
    connect(optGroupXML, &QRadioButton::clicked, this, &frmOptionen::applyGroupRule);
    connect(btnSelectFolderXml, &QPushButton::clicked, this, &frmOptionen::chooseFolder);

    connect(cmdSave, &QPushButton::clicked, this, &frmOptionen::onOk);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptionen::onApply);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The port is checked when the user goes on to another control of this dialog; closing
    // without saving ("Abbrechen", Escape, the close box) or switching windows never checks.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move from the port field to another widget inside this visible dialog, other than
        // Abbrechen, runs the check.
        if (old == txtProxyPort && now && now != cmdCancel && isVisible() && isAncestorOf(now))
            checkProxyPort();
    });
}

// ---------------------------------------------------------------------------------------------
// Opening

void frmOptionen::load() {
    // Every page, the two web pages included, gets the button-face background.
    for (QWidget* page : {boxKontodaten, boxVersandoptionen, boxXmlServerSettings, boxProxyConfiguration,
                          boxBuySMS, boxTerminversand})
        setBackground(page, buttonFace());
    // Clears a keep-open request left over from an earlier save.
    m_keepOpen = false;

    // Filling acts like the user's own changes, so every reaction below runs as it would.
    const cOptionen& o = mOptionen::instance();
    txtEmail->setText(o.Username());
    txtKennwort->setText(o.kennwort());
    cbVarAbsender->setChecked(o.isAbsenderkennung());
    // The limit for typing must not cut a stored ID (a number may have 16 digits).
    txtAbsender->setMaxLength(qMax(txtAbsender->maxLength(), int(o.Absenderkennung().size())));
    txtAbsender->setText(o.Absenderkennung());
    chkLongSMS->setChecked(o.isLongSmsEnabled());
    chkSmsAntwort->setChecked(o.isAntwortEnabled());
    chkControlEmail->setChecked(o.isControlEmail());
    // These four values have no controls here; they are held only so save() writes them back
    // unchanged.
    m_contactStoreID = o.ContactStoreID();
    m_contactEntryID = o.ContactEntryID();
    m_contactFolderName = o.ContactFolderName();
    m_outlookProfil = o.OutlookProfil();
    txtGroupNameXML->setText(o.xmlGroup());
    txtUserNameXML->setText(o.xmlUser());
    txtPrivatKeyXML->setText(o.xmlSecretKey());
    txtTargetFolderXML->setText(o.XmlPfad());
    // Both radio buttons share a parent and so exclude each other: if both stored flags are set,
    // the later setChecked (single account) wins.
    if (o.xmlGroupUser())
        optGroupXML->setChecked(true);
    if (o.xmlSingleUser())
        optSingleXML->setChecked(true);
    cbUseServerXML->setChecked(o.xmlIsServerUsed());
    // Without a stored address both fields show their placeholders, and any stored port is
    // ignored.
    if (!o.ProxyAddress().isEmpty()) {
        txtProxy->setText(o.ProxyAddress());
        txtProxyPort->setText(o.ProxyPort());
    } else {
        txtProxy->setText(kProxyPlaceholder);
        txtProxyPort->setText(kPortPlaceholder);
    }
    // The stored flags are applied in this order, so with several set the last one wins: no proxy
    // over default over custom. Each check also runs proxyOptionSelected, which writes the access
    // type into the options.
    if (o.ProxyOptionCustom())
        optNamedProxy->setChecked(true);
    if (o.ProxyOptionDefault())
        optUseDefaultProxy->setChecked(true);
    if (o.ProxyOptionNoProxy())
        optNoProxy->setChecked(true);
    // No stored flag set: the default proxy is chosen.
    if (!optNamedProxy->isChecked() && !optUseDefaultProxy->isChecked() && !optNoProxy->isChecked())
        optUseDefaultProxy->setChecked(true);

    // Called explicitly because setChecked on cbUseServerXML emitted no clicked signal.
    applyServerRules();
    // The fills above enabled Apply through their reactions; a freshly loaded dialog has nothing
    // to apply.
    cmdApply->setEnabled(false);
    selectPage(kPageAccount);
}

// ---------------------------------------------------------------------------------------------
// Pages

void frmOptionen::selectPage(const QString& number) {
    // Every panel and both browsers are hidden first, and the bottom buttons the shop hides come
    // back, so each switch starts from the same state.
    for (const PageButton& pb : m_pageButtons)
        pb.panel->hide();
    m_shop->moveBrowserAway();
    m_jobs->moveBrowserAway();
    for (QPushButton* b : {cmdSave, cmdCancel, cmdApply})
        b->show();
    // An unknown number shows no panel and highlights no button.
    m_page = number;
    // Web pages go through showWebPage, which reloads them on every selection, asking for the
    // password again if needed.
    if (number == kPageShop || number == kPageJobs) {
        showWebPage(number);
    } else {
        for (const PageButton& pb : m_pageButtons) {
            if (pb.number == number)
                pb.panel->show();
        }
    }
    // The selected page's button gets highlightColor, every other one white.
    for (const PageButton& pb : m_pageButtons)
        pb.button->setThemedBackColor(pb.number == number ? highlightColor() : QColor(Qt::white));
}

void frmOptionen::showWebPage(const QString& number) {
    // Only the shop page hides OK, Abbrechen and Übernehmen; the job list keeps them.
    if (number == kPageShop) {
        for (QPushButton* b : {cmdSave, cmdCancel, cmdApply})
            b->hide();
    }
    // Animation, then the panel, then the address: a password prompt comes over a page that
    // already shows that it is loading.
    SettingsWebPage* page = number == kPageShop ? m_shop : m_jobs;
    page->startWaiting();
    page->show();
    // The address is built only now, after the panel is visible, because building it may prompt
    // for the password.
    page->navigate(number == kPageShop ? shopAddress() : jobListAddress());
}

// Formats the colour as six upper-case hex digits, two per channel: RGB 240, 240, 240 gives
// F0F0F0, and 0, 128, 255 gives 0080FF.
QString frmOptionen::colorParameter(const QColor& color) {
    return QStringLiteral("%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Built anew on each call from the stored user name, a password from PasswordPrompt and the page
// background colour; the prompt's parent is the owner window, or this dialog when there is no
// owner.
QString frmOptionen::shopAddress() const {
    const cOptionen& o = mOptionen::instance();
    // The password may be asked for here; the answer is used for this address only.
    const QString password =
        PasswordPrompt::passwordOrAsk(m_owner ? m_owner : const_cast<frmOptionen*>(this));
    // The shop takes the password as passwort, the job list as kennwort; the user name goes
    // through queryValue, the password through urlEncode.
    return mUrls::instance().BuyCredits() + QStringLiteral("?email=") + mUrlEncode::queryValue(o.Username()) +
           QStringLiteral("&passwort=") + mUrlEncode::urlEncode(password, false) +
           QStringLiteral("&backcolor=") + colorParameter(buttonFace());
}

QString frmOptionen::jobListAddress() const {
    const cOptionen& o = mOptionen::instance();
    const QString password =
        PasswordPrompt::passwordOrAsk(m_owner ? m_owner : const_cast<frmOptionen*>(this));
    return mUrls::instance().EditCronSMS() + QStringLiteral("?email=") +
           mUrlEncode::queryValue(o.Username()) + QStringLiteral("&kennwort=") +
           mUrlEncode::urlEncode(password, false) + QStringLiteral("&backcolor=") +
           colorParameter(buttonFace());
}

// ---------------------------------------------------------------------------------------------
// Send options

void frmOptionen::enableApply() {
    cmdApply->setEnabled(true);
}

// Turning the sender ID on disables and clears reply reception and enables the long-SMS option;
// turning it off re-enables replies and disables long SMS without clearing its check.
void frmOptionen::absenderToggled(bool checked) {
    enableApply();
    lblAbsName->setEnabled(checked);
    setBackground(txtAbsender, checked ? windowBackground() : buttonFace(), QPalette::Base);
    txtAbsender->setEnabled(checked);
    if (checked) {
        chkSmsAntwort->setEnabled(false);
        chkSmsAntwort->setChecked(false);
        chkLongSMS->setEnabled(true);
    } else {
        chkSmsAntwort->setEnabled(true);
        chkLongSMS->setEnabled(false);
    }
    updateCostLine();
}

// Caption and amount come from SmsCost for the three chargeable options; the confirmation email
// plays no part.
void frmOptionen::updateCostLine() {
    const SmsCost::CostLine line = SmsCost::settingsCostLine(
        cbVarAbsender->isChecked(), chkSmsAntwort->isChecked(), chkLongSMS->isChecked());
    lblKostenDetails->setText(line.caption);
    lblKosten->setText(line.text);
}

// Returns true to let the key through and false to refuse it; eventFilter swallows refused keys.
bool frmOptionen::absenderKeyPressed(int key, const QString& text) {
    // Keys that edit, move or leave the field rather than type into it are not refused.
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    // A single character passes only if it is an ASCII letter, digit or hyphen: 'B', '7' and '-'
    // pass, while 'ä', '_' or a space are refused. Longer key texts are refused too.
    if (text.size() == 1) {
        const QChar c = text.at(0);
        const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        if (allowed)
            return true;
    } else if (text.isEmpty()) {
        // Cursor and editing keys type nothing and are not refused.
        return true;
    }
    // A refused key shows the warning once; while it is visible its text stays as it is, and the
    // next text change hides it.
    if (warnboxAbs->isHidden()) {
        lblwarnAbs->setText(QStringLiteral("Es sind nur Buchstaben und Zahlen erlaubt."));
        warnboxAbs->show();
    }
    return false;
}

void frmOptionen::absenderTextChanged() {
    // Every change first clears the warning and the invalid colour, then judges the whole text
    // again.
    enableApply();
    warnboxAbs->hide();
    setBackground(txtAbsender, windowBackground(), QPalette::Base);
    const QString text = txtAbsender->text();
    const bool numeric = tools::isNumeric(text);
    // A name over 11 characters blocks saving: the field turns to invalidColor and OK and Apply
    // are disabled, e.g. for ABCDEFGHIJKL (12). Text that tools::isNumeric accepts may be longer.
    if (text.size() > 11 && !numeric) {
        lblwarnAbs->setText(QStringLiteral("max. 11 alphanumerische Zeichen möglich!"));
        warnboxAbs->show();
        setBackground(txtAbsender, invalidColor(), QPalette::Base);
        cmdSave->setEnabled(false);
        cmdApply->setEnabled(false);
    } else {
        cmdSave->setEnabled(true);
        cmdApply->setEnabled(true);
    }
    // A telephone number may have 16 digits, a name 11 characters. A longer text already in
    // the field is kept (not cut), so the user sees and corrects it.
    const int limit = qMax(numeric ? 16 : 11, int(text.size()));
    // Worked limits: a 12-character name gives qMax(11, 12) = 12, so nothing is cut; 13 digits
    // give qMax(16, 13) = 16.
    if (txtAbsender->maxLength() != limit) {
        // Changing the limit resets the text internally; the caret stays where the user was.
        const int caret = txtAbsender->cursorPosition();
        txtAbsender->setMaxLength(limit);
        txtAbsender->setCursorPosition(caret);
    }
}

// ---------------------------------------------------------------------------------------------
// Proxy

void frmOptionen::proxyOptionSelected(QRadioButton* option) {
    // Only the custom option enables the host and port fields.
    const bool named = option == optNamedProxy;
    txtProxy->setEnabled(named);
    txtProxyPort->setEnabled(named);
    // Written into the options at once; only the next save stores it, and cancelling keeps it.
    const QString type = option == optNoProxy ? QStringLiteral("1")
                         : named              ? QStringLiteral("2")
                                              : QStringLiteral("0");
    mOptionen::instance().setProxyAccessType(type);
    enableApply();
}

void frmOptionen::proxyFocusIn(QLineEdit* field, const QString& placeholder) {
    // Entering a field that still shows its placeholder empties it for typing.
    if (field->text() == placeholder)
        field->clear();
}

void frmOptionen::proxyFocusOut(QLineEdit* field, const QString& placeholder) {
    // Leaving a field empty brings the placeholder back, so to save() an empty field and the
    // placeholder mean the same.
    if (field->text().isEmpty())
        field->setText(placeholder);
}

void frmOptionen::checkProxyPort() {
    const QString text = txtProxyPort->text();
    // Empty, placeholder and numeric ports pass silently; anything else is reported.
    if (text.isEmpty() || text == kPortPlaceholder || tools::isNumeric(text))
        return;
    Prompter::instance().message(this, Prompter::Icon::NoIcon, kTitle,
                                 QStringLiteral("Der Port muss eine Zahl sein"), QMessageBox::Ok);
    // Focus is given back through a zero timer so it happens after the focus change in progress;
    // the timer belongs to the port field and is dropped if that field is destroyed.
    QTimer::singleShot(0, txtProxyPort, [this] { txtProxyPort->setFocus(Qt::OtherFocusReason); });
}

bool frmOptionen::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the sender field are ever consumed; focus events on the proxy fields are
    // acted on and then passed on like every other event.
    if (watched == txtAbsender && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!absenderKeyPressed(key->key(), key->text()))
            return true;
    } else if (watched == txtProxy || watched == txtProxyPort) {
        auto* fieldEdit = static_cast<QLineEdit*>(watched);
        const QString& placeholder = watched == txtProxy ? kProxyPlaceholder : kPortPlaceholder;
        if (event->type() == QEvent::FocusIn)
            proxyFocusIn(fieldEdit, placeholder);
        else if (event->type() == QEvent::FocusOut)
            proxyFocusOut(fieldEdit, placeholder);
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Server page

void frmOptionen::applyServerRules() {
    const bool on = cbUseServerXML->isChecked();
    optSingleXML->setEnabled(on);
    optGroupXML->setEnabled(on);
    txtUserNameXML->setEnabled(on);
    btnSelectFolderXml->setEnabled(on);
    // With the server on, the fields take captionText and buttonText; off, button face and gray
    // text.
    const QColor back = on ? captionText() : buttonFace();
    const QColor text = on ? buttonText() : grayText();
    setBackground(txtUserNameXML, back, QPalette::Base);
    setBackground(txtTargetFolderXML, back, QPalette::Base);
    setTextColor(lblUserXML, text);
    setTextColor(lblTargetFolderXML, text);
    // The target folder stays read-only and is never disabled here; only its colours follow the
    // checkbox.
    setTextColor(txtTargetFolderXML, text);
    // With the server on, the group rule decides the group fields; off, they are disabled and
    // greyed whatever booking option is chosen.
    if (on) {
        applyGroupRule();
    } else {
        txtGroupNameXML->setEnabled(false);
        txtPrivatKeyXML->setEnabled(false);
        setBackground(txtGroupNameXML, buttonFace(), QPalette::Base);
        setBackground(txtPrivatKeyXML, buttonFace(), QPalette::Base);
        setTextColor(lblGroupXML, grayText());
        setTextColor(lblPrivatKeyXML, grayText());
    }
}

void frmOptionen::applyGroupRule() {
    // Ensures one booking option is chosen, the own account by default, before deciding the group
    // fields.
    if (!optSingleXML->isChecked() && !optGroupXML->isChecked())
        optSingleXML->setChecked(true);
    // Group name and key are usable only when the server is used and group booking is chosen.
    const bool group = cbUseServerXML->isChecked() && optGroupXML->isChecked();
    for (QLineEdit* e : {txtGroupNameXML, txtPrivatKeyXML}) {
        e->setEnabled(group);
        setBackground(e, group ? captionText() : buttonFace(), QPalette::Base);
    }
    setTextColor(lblGroupXML, group ? buttonText() : grayText());
    setTextColor(lblPrivatKeyXML, group ? buttonText() : grayText());
}

void frmOptionen::chooseFolder() {
    // The picker starts at the desktop; its result goes straight into the read-only folder field.
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = Prompter::instance().existingDirectory(
        this, QStringLiteral("Select your Windows\\System\\ directory"), start);
    txtTargetFolderXML->setText(folder);
}

// ---------------------------------------------------------------------------------------------
// Saving

void frmOptionen::save() {
    // Writes every control into the shared options object and saves it once at the end; both OK
    // and Apply call it.
    cOptionen& o = mOptionen::instance();
    o.setUsername(txtEmail->text());
    o.setKennwort(txtKennwort->text());
    o.setAbsenderkennung(txtAbsender->text());
    o.setIsAbsenderkennung(cbVarAbsender->isChecked());
    o.setIsLongSmsEnabled(chkLongSMS->isChecked());
    o.setIsAntwortEnabled(chkSmsAntwort->isChecked());
    o.setIsControlEmail(chkControlEmail->isChecked());

    // Values read in load() and never edited in this dialog go back unchanged.
    o.setContactEntryID(m_contactEntryID);
    o.setContactStoreID(m_contactStoreID);
    o.setContactFolderName(m_contactFolderName);
    o.setOutlookProfil(m_outlookProfil);

    o.setXmlGroup(txtGroupNameXML->text());
    o.setXmlUser(txtUserNameXML->text());
    o.setXmlPfad(txtTargetFolderXML->text());
    o.setXmlSecretKey(txtPrivatKeyXML->text());
    o.setXmlGroupUser(optGroupXML->isChecked());
    o.setXmlSingleUser(optSingleXML->isChecked());
    o.setXmlIsServerUsed(cbUseServerXML->isChecked());

    o.setProxyOptionCustom(optNamedProxy->isChecked());
    o.setProxyOptionDefault(optUseDefaultProxy->isChecked());
    o.setProxyOptionNoProxy(optNoProxy->isChecked());

    // Three proxy cases: the host placeholder clears address and port whatever the port says; a
    // real host with a real port stores both; a real host with the port placeholder is refused.
    if (txtProxy->text() == kProxyPlaceholder) {
        o.setProxyAddress(QString());
        o.setProxyPort(QString());
    } else if (txtProxyPort->text() != kPortPlaceholder) {
        o.setProxyAddress(txtProxy->text());
        o.setProxyPort(txtProxyPort->text());
    } else {
        // The refused case keeps the dialog open through m_keepOpen, shows the proxy page with
        // focus on the port, and stores the default proxy flags instead while the radio buttons on
        // screen stay unchanged; the other options are still saved below.
        Prompter::instance().message(this, Prompter::Icon::NoIcon, kTitle,
                                     QStringLiteral("Sie müssen eine Portnummer eingeben"), QMessageBox::Ok);
        m_keepOpen = true;
        selectPage(kPageProxy);
        if (txtProxyPort->isEnabled())
            txtProxyPort->setFocus(Qt::OtherFocusReason);
        o.setProxyOptionDefault(true);
        o.setProxyOptionCustom(false);
        o.setProxyOptionNoProxy(false);
    }

    o.save();
    notifyMainWindow();
}

void frmOptionen::notifyMainWindow() {
    // The options bar of the main window follows every save.
    for (QWidget* w = m_owner; w; w = w->parentWidget()) {
        // Walks from the owner up its parent chain to the first frmMain; with no such ancestor
        // only the signal is emitted.
        if (auto* main = qobject_cast<frmMain*>(w)) {
            main->setOptionsBar();
            break;
        }
    }
    emit optionsSaved();
}

void frmOptionen::onOk() {
    save();
    // m_keepOpen is read and reset after save(), so a refused proxy keeps the window open once and
    // the next OK tries again.
    const bool stay = m_keepOpen;
    m_keepOpen = false;
    if (!stay)
        accept();
}

void frmOptionen::onApply() {
    save();
    // Apply is disabled even when the proxy port was refused and the default proxy stored instead.
    cmdApply->setEnabled(false);
}
