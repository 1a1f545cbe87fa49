/*
 * Runs the first-start wizard: a preface page, then a form to sign in with an existing account or
 * to apply for a new one, and a completion panel where the password mailed after an application is
 * checked. The constructor builds every part as a fixed-geometry child and stacks the preface, the
 * wait strip and the completion panel over the form, so hiding a panel shows what lies below it.
 * Each service question goes through ask(), which sets m_inRequest so the button handlers ignore
 * clicks until the reply arrives, and passes the reply through readReply() to one on...Reply
 * handler. Results are written to the shared options object, and closing emits handOver once.
 */
#include "ui/account/frmFirstTime.h"

#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "gateway/AccountCheck.h"
#include "gateway/mUrlEncode.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"
#include "platform/base/EmbeddedVersion.h"
#include "platform/gui/Prompter.h"
#include "ui/account/FieldColour.h"
#include "ui/account/frmAGBs.h"
#include "ui/web/WebBrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace {
// Fixed window geometry in pixels, and every widget is placed absolutely from these values;
// kStarLeft puts a mandatory-field star 6 px right of its field: 150 + 300 + 6 = 456.
constexpr int kWidth = 600;
constexpr int kHeight = 640;
constexpr int kHeaderHeight = 96;
constexpr int kButtonRowTop = 580;
constexpr int kLabelLeft = 34;
constexpr int kFieldLeft = 150;
constexpr int kFieldWidth = 300;
constexpr int kStarLeft = kFieldLeft + kFieldWidth + 6;

// Separates the paragraphs of prompter messages; two in a row leave an empty line between them.
const QString kCrLf = QStringLiteral("\r\n");

// Warning shared by both forms when a mandatory field was left empty; the empty fields are turned
// red before it is shown.
QString fillAllRedFields() {
    return QStringLiteral("Bitte füllen Sie alle rot markierten Felder aus.");
}

// Star marking a mandatory row, placed 4 px lower than the row so the 14 px icon sits centred in
// the 22 px row height: (22 - 14) / 2 = 4.
QLabel* makeStar(QWidget* parent, const QString& name, int x, int y) {
    auto* star = new QLabel(parent);
    star->setObjectName(name);
    star->setPixmap(QIcon(QStringLiteral(":/account/star.svg")).pixmap(14, 14));
    star->setToolTip(QStringLiteral("Dies ist ein Pflichtfeld und muss ausgefüllt werden."));
    star->setGeometry(x, y + 4, 14, 14);
    return star;
}

// Row caption; its default width of 150 - 34 - 4 = 112 px ends 4 px before the field column.
QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y, int w = kFieldLeft - kLabelLeft - 4) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, 22);
    return label;
}

// Single-line input of the standard 22 px row height; the object name is taken from the C string
// as Latin-1.
QLineEdit* makeField(QWidget* parent, const char* name, int x, int y, int w = kFieldWidth) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(x, y, w, 22);
    return field;
}

// A plain QWidget does not paint its own area unless autoFillBackground is set, and it fills with
// the Window role, which is why that role gets the colour.
void fillBackground(QWidget* w, const QColor& colour) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}
} // namespace

// The order matters: the panels are built after the form so that, as later siblings, they lie
// above it, and applyMode() needs the form widgets and cmdDoIt to exist already.
frmFirstTime::frmFirstTime(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFirstTime"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeight);

    // 1. The HTTP client takes the proxy settings as they are now.
    m_inet = new HttpClient(this);
    m_inet->setObjectName(QStringLiteral("inet"));
    m_inet->setAccessType(ProxyConfig::httpAccessType());
    m_inet->setProxy(ProxyConfig::httpProxy());

    // 2. Captions.
    setWindowTitle(Branding::productName());
    buildHeader();
    buildExistingPart();
    buildNewPart();
    buildButtonRow();
    buildPanels();

    // 3. The preface page.
    m_preface->navigate(WebBrowser::builtinPage(QStringLiteral("FIRSTSTART.HTML")));

    // 5. The mode of the selected option button: the existing account.
    applyMode();

    // 6. An application is waiting for its password.
    if (mOptionen::instance().WaitingForPassword())
        showCompletionPanel(false);

    // Escape goes through the exit button's click, so it ends the wizard exactly as the button
    // does: close, followed by closeEvent().
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, cmdExit, &QPushButton::click);

    // Centred on the primary screen's free area; without any screen a 1024 x 768 area is assumed
    // so the move still has a centre to use.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    move(screen.center() - rect().center());
}

frmFirstTime::~frmFirstTime() = default;

// White header band across the top 96 px. It holds the product name, a one-line hint, the logo at
// the right and the warning strip, which stays hidden until showWarning().
void frmFirstTime::buildHeader() {
    header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setGeometry(0, 0, kWidth, kHeaderHeight);
    fillBackground(header, Qt::white);

    lblHeader = new QLabel(Branding::productName(), header);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont big = lblHeader->font();
    big.setPointSizeF(18);
    big.setBold(true);
    lblHeader->setFont(big);
    // Text in the header ends at 14 + 490 = 504 px, which keeps it clear of the 64 px logo placed
    // at x = 600 - 84 = 516.
    lblHeader->setGeometry(14, 6, kWidth - 110, 34);

    auto* line = new QLabel(
        QStringLiteral("Hier können Sie Ihre Benutzerdaten eintragen oder ein neues Konto beantragen."),
        header);
    line->setObjectName(QStringLiteral("lblHeaderInfo"));
    line->setGeometry(14, 40, kWidth - 110, 20);

    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(QIcon(QStringLiteral(":/account/logo.svg")).pixmap(64, 64));
    logo->setGeometry(kWidth - 84, 14, 64, 64);

    boxWarn = new QWidget(header);
    boxWarn->setObjectName(QStringLiteral("boxWarn"));
    boxWarn->setGeometry(14, 64, kWidth - 110, 24);
    auto* icon = new QLabel(boxWarn);
    icon->setObjectName(QStringLiteral("imgWarning"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    icon->setGeometry(0, 4, 16, 16);
    lblWarning = new QLabel(boxWarn);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setGeometry(22, 2, kWidth - 136, 20);
    QPalette warnPal = lblWarning->palette();
    // Dark red text for warnings; only this label's palette changes.
    warnPal.setColor(QPalette::WindowText, QColor(180, 0, 0));
    lblWarning->setPalette(warnPal);
    boxWarn->hide();
}

// Upper part of the form, for an existing account. Its radio button starts checked, so the
// constructor's applyMode() opens the wizard in this mode; both radio buttons share a parent and
// so exclude each other.
void frmFirstTime::buildExistingPart() {
    optNewOld[0] = new QRadioButton(
        QStringLiteral("Ich habe bereits ein ") + Branding::productName() + QStringLiteral(" Konto"), this);
    optNewOld[0]->setObjectName(QStringLiteral("optNewOld(0)"));
    optNewOld[0]->setGeometry(14, 104, kWidth - 28, 22);
    optNewOld[0]->setChecked(true);

    m_existLabels << makeLabel(this, QStringLiteral("eMail"), kLabelLeft, 130);
    txtOldEmail = makeField(this, "txtOldEmail", kFieldLeft, 130);
    picStarExist[0] = makeStar(this, QStringLiteral("picStarExist(0)"), kStarLeft, 130);

    m_existLabels << makeLabel(this, QStringLiteral("Kennwort"), kLabelLeft, 156);
    txtPassword = makeField(this, "txtPassword", kFieldLeft, 156);
    txtPassword->setEchoMode(QLineEdit::Password);
    // The window filters this field's events so it can select the whole content on focus, as
    // eventFilter() shows.
    txtPassword->installEventFilter(this);
    picStarExist[1] = makeStar(this, QStringLiteral("picStarExist(1)"), kStarLeft, 156);

    chkRememberPassword = new QCheckBox(QStringLiteral("Kennwort speichern"), this);
    chkRememberPassword->setObjectName(QStringLiteral("chkRememberPassword"));
    chkRememberPassword->setGeometry(kFieldLeft, 182, kFieldWidth, 20);

    // Typing into either field clears a red mark that loginExisting() gave it.
    for (QLineEdit* field : {txtOldEmail, txtPassword})
        connect(field, &QLineEdit::textChanged, this,
                [field] { FieldColour::set(field, FieldColour::windowBackground()); });
    // applyMode() reads the checked state itself, so a click on either radio button is enough to
    // switch the form.
    connect(optNewOld[0], &QRadioButton::clicked, this, &frmFirstTime::applyMode);
}

// Adds one captioned row of the application form and registers its field in m_newFields so that
// applyMode() enables and colours it. A mandatory row also gets a star, named by its index in
// picStarNew (picStarNew(0) for the first), and a connection that clears a red or yellow mark once
// the field is typed into. A maxLength of 0 or less keeps Qt's default limit.
QLineEdit* frmFirstTime::addNewRow(const QString& label, const char* name, int y, bool mandatory,
                                   int maxLength) {
    m_newLabels << makeLabel(this, label, kLabelLeft, y);
    QLineEdit* field = makeField(this, name, kFieldLeft, y);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    if (mandatory) {
        picStarNew << makeStar(this, QStringLiteral("picStarNew(%1)").arg(picStarNew.size()), kStarLeft, y);
        connect(field, &QLineEdit::textChanged, this,
                [field] { FieldColour::set(field, FieldColour::windowBackground()); });
    }
    m_newFields << field;
    return field;
}

// Lower form, for an application. Rows are 26 px apart from y = 240: first name at 240, Strasse at
// 422, PLZ / Ort at 448 and Land at 474. The voucher caption then sits at 474 + 30 = 504, its
// field at 526 and the star note at 556, ending at 574, just above the button row at 580.
void frmFirstTime::buildNewPart() {
    optNewOld[1] = new QRadioButton(QStringLiteral("Ich möchte ein neues Konto anlegen"), this);
    optNewOld[1]->setObjectName(QStringLiteral("optNewOld(1)"));
    optNewOld[1]->setGeometry(14, 214, kWidth - 28, 22);
    connect(optNewOld[1], &QRadioButton::clicked, this, &frmFirstTime::applyMode);

    int y = 240;
    const int step = 26;
    txtFirstName = addNewRow(QStringLiteral("Vorname"), "txtFirstName", y, true, 100);
    txtName = addNewRow(QStringLiteral("Name"), "txtName", y += step, true, 100);
    txtEmail = addNewRow(QStringLiteral("eMail"), "txtEmail", y += step, true);
    txtEmailRepeat = addNewRow(QStringLiteral("eMail (Wiederh.)"), "txtEmailRepeat", y += step, true);
    txtFirma = addNewRow(QStringLiteral("Firma"), "txtFirma", y += step, false);
    txtTelefon = addNewRow(QStringLiteral("Telefon"), "txtTelefon", y += step, false);
    txtFax = addNewRow(QStringLiteral("Fax"), "txtFax", y += step, false);
    txtStrasse = addNewRow(QStringLiteral("Strasse / Nr."), "txtStrasse", y += step, true);

    // Post code and town share one row and one star.
    y += step;
    txtPLZ = addNewRow(QStringLiteral("PLZ / Ort"), "txtPLZ", y, true);
    // Narrowed after addNewRow() so the town field fits beside it: 70 px for PLZ, a 6 px gap, then
    // 300 - 76 = 224 px for Ort, which ends where the other fields end.
    txtPLZ->setGeometry(kFieldLeft, y, 70, 22);
    txtOrt = makeField(this, "txtOrt", kFieldLeft + 76, y, kFieldWidth - 76);
    // Ort is made directly, not through addNewRow(), so it needs its own mark-clearing connection
    // and its own entry in m_newFields; it has no star of its own.
    connect(txtOrt, &QLineEdit::textChanged, this,
            [this] { FieldColour::set(txtOrt, FieldColour::windowBackground()); });
    m_newFields << txtOrt;

    txtLand = addNewRow(QStringLiteral("Land"), "txtLand", y += step, false);

    y += step + 4;
    m_newLabels << makeLabel(
        this, QStringLiteral("Sollten Sie einen Gutscheincode besitzen geben Sie diesen bitte hier ein:"),
        kLabelLeft, y, kWidth - kLabelLeft - 14);
    // The voucher caption spans the full width, so its field goes on the next line, 22 px below.
    txtGutscheincode = makeField(this, "txtGutscheincode", kFieldLeft, y + 22);
    m_newFields << txtGutscheincode;

    auto* note =
        new QLabel(QStringLiteral("Mit einem Stern versehene Felder müssen ausgefüllt werden."), this);
    note->setObjectName(QStringLiteral("lblStarNote"));
    // Disabled only for the greyed look; the label takes no input.
    note->setEnabled(false);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    note->setGeometry(14, y + 52, kWidth - 28, 18);
}

// Bottom row: exit on the left, the mode's action button on the right with the text applyMode()
// gives it, and the version in small grey type below them.
void frmFirstTime::buildButtonRow() {
    cmdExit = new QPushButton(QStringLiteral("Assistent abbrechen"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(14, kButtonRowTop, 170, 28);
    cmdExit->setAutoDefault(false);
    // Closing runs closeEvent(), which cancels any open request and hands over.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    cmdDoIt = new QPushButton(this);
    cmdDoIt->setObjectName(QStringLiteral("cmdDoIt"));
    cmdDoIt->setGeometry(kWidth - 14 - 260, kButtonRowTop, 260, 28);
    cmdDoIt->setAutoDefault(false);
    connect(cmdDoIt, &QPushButton::clicked, this, &frmFirstTime::onDoIt);

    lblVersion = new QLabel(QStringLiteral("Version %1").arg(EmbeddedVersion::text()), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setEnabled(false);
    QFont small = lblVersion->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblVersion->setFont(small);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setGeometry(kWidth - 214, kHeight - 24, 200, 18);
}

// The panels below start at the header's bottom edge, so rowTop = 580 - 96 = 484 puts their
// buttons on the same window line as the main button row.
void frmFirstTime::buildPanels() {
    const QColor face = FieldColour::buttonFace();

    const int rowTop = kButtonRowTop - kHeaderHeight;

    // Created back to front over the main part: the preface, the wait strip, the completion panel.
    boxPreface = new QWidget(this);
    boxPreface->setObjectName(QStringLiteral("boxPreface"));
    boxPreface->setGeometry(0, kHeaderHeight, kWidth, kHeight - kHeaderHeight);
    fillBackground(boxPreface, face);
    m_preface = new WebBrowser(boxPreface);
    m_preface->setObjectName(QStringLiteral("wBrowser"));
    m_preface->setGeometry(14, 14, kWidth - 28, rowTop - 28);
    cmdNext = new QPushButton(QStringLiteral("Weiter >>"), boxPreface);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(kWidth - 14 - 140, rowTop, 140, 28);
    cmdNext->setAutoDefault(false);
    connect(cmdNext, &QPushButton::clicked, this, &frmFirstTime::onNext);

    boxWait = new QWidget(this);
    boxWait->setObjectName(QStringLiteral("boxWait"));
    // The wait strip covers the button row, from 572 to 616, while a request is out; startBusy()
    // shows it.
    boxWait->setGeometry(0, kButtonRowTop - 8, kWidth, 44);
    fillBackground(boxWait, face);
    auto* waitLine = new QLabel(QStringLiteral("Verbindung zum Internet wird aufgebaut"), boxWait);
    waitLine->setAlignment(Qt::AlignCenter);
    waitLine->setGeometry(0, 2, kWidth, 18);
    aniWait = new QProgressBar(boxWait);
    aniWait->setObjectName(QStringLiteral("aniWait"));
    aniWait->setTextVisible(false);
    // A range of 0..1 gives a still bar; startBusy() switches to 0..0, which Qt draws as a moving
    // busy indicator.
    aniWait->setRange(0, 1);
    aniWait->setGeometry(kWidth / 2 - 100, 24, 200, 14);
    boxWait->hide();

    boxCompleteNewCustomer = new QWidget(this);
    boxCompleteNewCustomer->setObjectName(QStringLiteral("boxCompleteNewCustomer"));
    boxCompleteNewCustomer->setGeometry(0, kHeaderHeight, kWidth, kHeight - kHeaderHeight);
    fillBackground(boxCompleteNewCustomer, face);
    lblEmailIsReady = new QLabel(boxCompleteNewCustomer);
    lblEmailIsReady->setObjectName(QStringLiteral("lblEmailIsReady"));
    lblEmailIsReady->setWordWrap(true);
    lblEmailIsReady->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEmailIsReady->setGeometry(24, 24, kWidth - 48, 90);
    auto* askLine =
        new QLabel(QStringLiteral("Sobald Sie Ihr Kennwort erhalten haben, geben Sie es bitte hier ein:"),
                   boxCompleteNewCustomer);
    askLine->setGeometry(24, 124, kWidth - 48, 20);
    txtPasswordNew = makeField(boxCompleteNewCustomer, "txtPasswordNew", 24, 150, 260);
    txtPasswordNew->setEchoMode(QLineEdit::Password);
    chkRememberPasswordNew = new QCheckBox(QStringLiteral("Kennwort speichern"), boxCompleteNewCustomer);
    chkRememberPasswordNew->setObjectName(QStringLiteral("chkRememberPasswordNew"));
    chkRememberPasswordNew->setGeometry(24, 178, 260, 20);
    cmdBack = new QPushButton(QStringLiteral("< Zurück"), boxCompleteNewCustomer);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdBack->setGeometry(14, rowTop, 90, 28);
    cmdCancel =
        new QPushButton(QStringLiteral("Ohne Überprüfung direkt zum Programm"), boxCompleteNewCustomer);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(kWidth - 14 - 280, rowTop, 280, 28);
    cmdCompleteNewCustomer = new QPushButton(QStringLiteral("Kennwort überprüfen und Konto freischalten >"),
                                             boxCompleteNewCustomer);
    cmdCompleteNewCustomer->setObjectName(QStringLiteral("cmdCompleteNewCustomer"));
    cmdCompleteNewCustomer->setGeometry(24, 208, 340, 28);
    // Stays disabled until a password is typed, through the textChanged connection below.
    cmdCompleteNewCustomer->setEnabled(false);
    for (QPushButton* b : {cmdBack, cmdCancel, cmdCompleteNewCustomer})
        b->setAutoDefault(false);
    connect(txtPasswordNew, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdCompleteNewCustomer->setEnabled(!text.isEmpty()); });
    connect(cmdBack, &QPushButton::clicked, this, &frmFirstTime::onBack);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFirstTime::onSkipCheck);
    connect(cmdCompleteNewCustomer, &QPushButton::clicked, this, &frmFirstTime::completeNewCustomer);
    boxCompleteNewCustomer->hide();
}

// Switches the form between its two modes. The chosen part's labels, fields, checkbox and stars
// are enabled or shown and the other part's are greyed or hidden; usable fields take the window
// background and unusable ones the button face. Setting every colour again also clears red or
// yellow marks left over from the other mode, and the action button's text names the mode.
void frmFirstTime::applyMode() {
    const bool existing = optNewOld[0]->isChecked();
    const QColor on = FieldColour::windowBackground();
    const QColor off = FieldColour::buttonFace();
    for (QWidget* label : std::as_const(m_existLabels))
        label->setEnabled(existing);
    for (QLineEdit* field : {txtOldEmail, txtPassword}) {
        field->setEnabled(existing);
        FieldColour::set(field, existing ? on : off);
    }
    chkRememberPassword->setEnabled(existing);
    for (QLabel* star : picStarExist)
        star->setVisible(existing);

    for (QWidget* label : std::as_const(m_newLabels))
        label->setEnabled(!existing);
    for (QLineEdit* field : std::as_const(m_newFields)) {
        field->setEnabled(!existing);
        FieldColour::set(field, existing ? off : on);
    }
    for (QLabel* star : std::as_const(picStarNew))
        star->setVisible(!existing);

    cmdDoIt->setText(existing ? QStringLiteral("Kontodaten überprüfen und anmelden")
                              : QStringLiteral("Neues Konto anlegen"));
}

// The warning strip sits in the header and stays until hideWarning(); a new text replaces the old
// one.
void frmFirstTime::showWarning(const QString& text) {
    lblWarning->setText(text);
    boxWarn->show();
}

void frmFirstTime::hideWarning() {
    boxWarn->hide();
}

// Called with true right after an accepted application and with false from the constructor when a
// later start finds an application still waiting; only the true case adds the note that the
// account is about to be activated. The address in the text comes from the options, which
// onApplicationReply() sets before it calls this.
void frmFirstTime::showCompletionPanel(bool applicationJustAccepted) {
    QString text = QStringLiteral("Ihr persönliches Kennwort für die Nutzung von ") +
                   Branding::productName() + QStringLiteral(" wurde an die eMailadresse: '") +
                   mOptionen::instance().Username() + QStringLiteral("' versand. ");
    if (applicationJustAccepted)
        text += QStringLiteral("Ihr neues Konto wird von uns in den nächsten Minuten freigeschaltet.");
    lblEmailIsReady->setText(text);
    // Coming back at a later start there is no main part to go back to.
    cmdBack->setVisible(applicationJustAccepted);
    // The preface's page lies above every widget, the panel too, unless its box is hidden.
    boxPreface->hide();
    boxCompleteNewCustomer->show();
}

// Hides the preface so the form below shows; ignored while a request is out.
void frmFirstTime::onNext() {
    if (m_inRequest)
        return;
    boxPreface->hide();
}

// The checked radio button chooses between signing in and applying.
void frmFirstTime::onDoIt() {
    if (m_inRequest)
        return;
    hideWarning();
    if (optNewOld[0]->isChecked())
        loginExisting();
    else
        applyForAccount();
}

// Every field is checked before returning, so each empty one turns red at once: with both empty,
// both go red and one warning appears.
void frmFirstTime::loginExisting() {
    hideWarning();
    bool missing = false;
    for (QLineEdit* field : {txtOldEmail, txtPassword}) {
        if (field->text().isEmpty()) {
            FieldColour::set(field, FieldColour::red());
            missing = true;
        }
    }
    if (missing) {
        showWarning(fillAllRedFields());
        return;
    }

    // The window stays disabled until onLoginReply() calls endBusy().
    startBusy();
    ask(checkUserUrl(txtOldEmail->text(), txtPassword->text()), &frmFirstTime::onLoginReply);
}

// On acceptance the address is kept as user name, and the password only when its checkbox is
// ticked; the first start is marked done and the options are saved before the window closes. On
// any other reply the user stays on the form with the address selected.
void frmFirstTime::onLoginReply(Reply reply) {
    if (reply == Reply::Accepted) {
        cOptionen& options = mOptionen::instance();
        options.setUsername(txtOldEmail->text());
        if (chkRememberPassword->isChecked())
            options.setKennwort(txtPassword->text());
        options.setFirstStartHasRun(true);
        options.save();
        close();
        return;
    }
    if (reply == Reply::Refused) {
        Prompter::instance().message(
            this, Prompter::Icon::Warning, QStringLiteral("Unbekanntes Benutzerkonto"),
            QStringLiteral("Für diese Kombination aus eMail und Kennwort ist kein Konto "
                           "vorhanden.") +
                kCrLf + kCrLf + QStringLiteral("Bitte überprüfen Sie Ihre Daten."),
            QMessageBox::Ok);
    } else {
        tellNoAnswer(reply);
    }
    txtOldEmail->selectAll();
    // endBusy() must come before setFocus(), because a field inside a disabled window cannot take
    // the focus.
    endBusy();
    txtOldEmail->setFocus();
}

// The checks run in this order and each failure returns before the next: mandatory fields,
// matching addresses, then the terms dialog. Only when all of them pass is the application sent.
// Ort is checked as well, although it shares the PLZ star.
void frmFirstTime::applyForAccount() {
    bool missing = false;
    for (QLineEdit* field : {txtFirstName, txtName, txtEmail, txtEmailRepeat, txtStrasse, txtPLZ, txtOrt}) {
        if (field->text().isEmpty()) {
            FieldColour::set(field, FieldColour::red());
            missing = true;
        }
    }
    if (missing) {
        showWarning(fillAllRedFields());
        return;
    }
    hideWarning();

    if (txtEmail->text() != txtEmailRepeat->text()) {
        FieldColour::set(txtEmail, FieldColour::yellow());
        FieldColour::set(txtEmailRepeat, FieldColour::yellow());
        showWarning(QStringLiteral("Die beiden angegebenen eMailadressen sind nicht identisch."));
        return;
    }
    // Clears the yellow on both fields, because typing resets only the field typed into and the
    // other may still be yellow from an earlier mismatch.
    FieldColour::set(txtEmail, FieldColour::windowBackground());
    FieldColour::set(txtEmailRepeat, FieldColour::windowBackground());

    const QString product = Branding::productName();
    // Declining the terms sends nothing and leaves the form as it was.
    if (!frmAGBs::acceptAGBs(this)) {
        Prompter::instance().message(
            this, Prompter::Icon::Warning, product,
            QStringLiteral("Um ") + product +
                QStringLiteral(" nutzen zu können, müssen Sie die AGBs akzeptieren."),
            QMessageBox::Ok);
        return;
    }

    startBusy();
    ask(createUserUrl(), &frmFirstTime::onApplicationReply);
}

// On acceptance the address becomes the user name and WaitingForPassword is saved, so a later
// start opens straight on the completion panel; this window stays open on that panel. A failure
// leaves the form for another try, and the window is enabled again in every case.
void frmFirstTime::onApplicationReply(Reply reply) {
    const QString product = Branding::productName();
    if (reply == Reply::Accepted) {
        cOptionen& options = mOptionen::instance();
        options.setUsername(txtEmail->text());
        options.setWaitingForPassword(true);
        options.save();
        showCompletionPanel(true);
    } else if (reply == Reply::Refused) {
        Prompter::instance().message(
            this, Prompter::Icon::Warning, product,
            QStringLiteral("Es ist ein Fehler beim Übertragen der Daten aufgetreten, "
                           "bitte versuchen Sie es später nocheinmal."),
            QMessageBox::Ok);
    } else {
        tellNoAnswer(reply);
    }
    endBusy();
}

// Checks the mailed password against the user name stored in the options, not the form's field, so
// it also works when the panel opens at a later start with an empty form. No busy state is entered
// here; m_inRequest alone makes further clicks return until the reply arrives.
void frmFirstTime::completeNewCustomer() {
    if (m_inRequest)
        return;
    ask(checkUserUrl(mOptionen::instance().Username(), txtPasswordNew->text()),
        &frmFirstTime::onCompletionReply);
}

// Acceptance stores the password only when its checkbox is ticked, clears WaitingForPassword,
// marks the first start done and saves before closing. Otherwise the panel stays open with the
// password selected for retyping.
void frmFirstTime::onCompletionReply(Reply reply) {
    cOptionen& options = mOptionen::instance();
    if (reply == Reply::Accepted) {
        if (chkRememberPasswordNew->isChecked())
            options.setKennwort(txtPasswordNew->text());
        options.setWaitingForPassword(false);
        options.setFirstStartHasRun(true);
        options.save();
        Prompter::instance().message(this, Prompter::Icon::Information, Branding::productName(),
                                     QStringLiteral("Ihr Konto ist jetzt freigeschaltet."), QMessageBox::Ok);
        close();
        return;
    }
    if (reply == Reply::Refused) {
        Prompter::instance().message(this, Prompter::Icon::Warning,
                                     QStringLiteral("Unbekanntes Benutzerkonto"),
                                     QStringLiteral("Das eingegebene Kennwort ist nicht korrekt.") + kCrLf +
                                         kCrLf + QStringLiteral("Bitte überprüfen Sie Ihre Daten."),
                                     QMessageBox::Ok);
    } else {
        tellNoAnswer(reply);
    }
    txtPasswordNew->setFocus();
    txtPasswordNew->selectAll();
}

// Returns to the filled form after an application; the preface was already hidden by
// showCompletionPanel().
void frmFirstTime::onBack() {
    if (m_inRequest)
        return;
    boxCompleteNewCustomer->hide();
    boxWait->hide();
}

// Marks the first start as done without any check; WaitingForPassword is left as it is.
void frmFirstTime::onSkipCheck() {
    if (m_inRequest)
        return;
    cOptionen& options = mOptionen::instance();
    options.setFirstStartHasRun(true);
    options.save();
    close();
}

// Disabling the whole window blocks every button and field, and so their handlers, until endBusy()
// runs.
void frmFirstTime::startBusy() {
    boxWait->show();
    aniWait->setRange(0, 0);
    setEnabled(false);
}

void frmFirstTime::endBusy() {
    aniWait->setRange(0, 1);
    boxWait->hide();
    setEnabled(true);
}

// A failed fetch maps to NoConnection before the body is looked at; an unreadable answer leaves
// the switch and becomes Unreadable.
frmFirstTime::Reply frmFirstTime::readReply(bool fetched, const QString& body) {
    if (!fetched)
        return Reply::NoConnection;
    // The application's reply reads as the account check's: a number, 0 for yes.
    switch (AccountCheck::read(body)) {
    case AccountCheck::Answer::Exists:
        return Reply::Accepted;
    case AccountCheck::Answer::Unknown:
        return Reply::Refused;
    case AccountCheck::Answer::Unreadable:
        break;
    }
    return Reply::Unreadable;
}

// Every service question goes through here, with then as the reply handler for this question. The
// lambda clears m_inRequest before anything else, so the flag is reset even for a cancelled
// request, whose handler is skipped.
void frmFirstTime::ask(const QString& url, void (frmFirstTime::*then)(Reply)) {
    m_inRequest = true;
    m_request = m_inet->get(url);
    connect(m_request, &FetchRequest::finished, this, [this, then](const FetchResult& result) {
        m_inRequest = false;
        if (result.cancelled) // the window is closing: nobody waits for the answer
            return;
        (this->*then)(readReply(result.ok, result.text()));
    });
}

// Message for the replies that are neither yes nor no: NoConnection points at the user's
// connection, any other at the server's answer.
void frmFirstTime::tellNoAnswer(Reply reply) {
    const QString text =
        reply == Reply::NoConnection
            ? QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen.") + kCrLf + kCrLf +
                  QStringLiteral("Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es später "
                                 "nocheinmal.")
            : QStringLiteral("Der Server hat eine unerwartete Antwort gesendet.") + kCrLf + kCrLf +
                  QStringLiteral("Bitte versuchen Sie es später nocheinmal.");
    Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(), text,
                                 QMessageBox::Ok);
}

// The login and the completion check both build their URL here, through AccountCheck.
QString frmFirstTime::checkUserUrl(const QString& email, const QString& password) const {
    return AccountCheck::url(mUrls::instance().CheckUser(), email, password);
}

// Query for the application. Each form value is URL-encoded through mUrlEncode, every parameter is
// appended whether or not its field is empty, and referer carries the product name.
QString frmFirstTime::createUserUrl() const {
    const auto enc = [](const QString& value) { return mUrlEncode::urlEncode(value, false); };
    return mUrls::instance().CreateUser() + QStringLiteral("?name=") + enc(txtName->text()) +
           QStringLiteral("&vorname=") + enc(txtFirstName->text()) + QStringLiteral("&firma=") +
           enc(txtFirma->text()) + QStringLiteral("&email=") + enc(txtEmail->text()) +
           QStringLiteral("&telefon=") + enc(txtTelefon->text()) + QStringLiteral("&fax=") +
           enc(txtFax->text()) + QStringLiteral("&strasse=") + enc(txtStrasse->text()) +
           QStringLiteral("&plz=") + enc(txtPLZ->text()) + QStringLiteral("&ort=") + enc(txtOrt->text()) +
           QStringLiteral("&land=") + enc(txtLand->text()) + QStringLiteral("&gutschein=") +
           enc(txtGutscheincode->text()) + QStringLiteral("&referer=") + enc(Branding::productName());
}

bool frmFirstTime::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword && event->type() == QEvent::FocusIn) {
        // After the click that gave the focus, or the click would place the caret instead.
        QTimer::singleShot(0, txtPassword, [field = txtPassword] { field->selectAll(); });
    }
    // Events pass on unchanged; the filter only adds the selection.
    return QWidget::eventFilter(watched, event);
}

// hide() comes after the event is accepted, and m_handedOver makes handOver fire only once however
// often the window is closed.
void frmFirstTime::closeEvent(QCloseEvent* event) {
    // Closed while the service is asked: the question is dropped, the window hands over as
    // after any other close.
    if (m_request)
        m_request->cancel();
    event->accept();
    hide();
    if (!m_handedOver) {
        m_handedOver = true;
        emit handOver();
    }
}
