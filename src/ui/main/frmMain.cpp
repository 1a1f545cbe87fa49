/*
 * The main window: it builds and wires its controls, then runs a start-up sequence of steps shown
 * on the splash, some of which wait for a network answer before the next one runs. Field handlers
 * check the prefix, number and text through RecipientCheck and SmsSizing, marking faulty fields
 * and keeping the header line and counters current. sendAction validates the input, checks the
 * balance and hands the message to the SendController (single send) or to the bulk side, and each
 * request's outcome comes back through requestEnded to onRequestEnded. The balance is fetched on
 * its own HttpClient, one query at a time, after each send and every eleventh tick of tmCredits.
 * Position and last session go to ToolRegistry; closeEvent shuts the sender down before anything
 * else.
 */
#include "ui/main/frmMain.h"

#include "controls/LinkLabel.h"
#include "controls/ToolbarButton.h"
#include "core/Branding.h"
#include "core/ProxyConfig.h"
#include "core/ToolRegistry.h"
#include "core/clsMRU.h"
#include "core/mOptionen.h"
#include "core/mUrls.h"
#include "core/tools.h"
#include "gateway/CreditBalance.h"
#include "gateway/GatewayReply.h"
#include "gateway/PrefixTable.h"
#include "gateway/RecipientCheck.h"
#include "gateway/RecipientHistory.h"
#include "gateway/RecipientNumber.h"
#include "gateway/SendRequest.h"
#include "gateway/SmsCost.h"
#include "gateway/SmsSizing.h"
#include "journal/RequestOutcome.h"
#include "net/FetchRequest.h"
#include "net/HttpClient.h"
#include "platform/base/EmbeddedVersion.h"
#include "platform/base/LogCategories.h"
#include "platform/gui/Browser.h"
#include "platform/gui/OleColorPalette.h"
#include "platform/gui/Prompter.h"
#include "platform/gui/TrayHost.h"
#include "ui/account/frmLogin.h"
#include "ui/journal/frmGesendet.h"
#include "ui/main/BalloonTips.h"
#include "ui/main/BulkSide.h"
#include "ui/main/DesignedSize.h"
#include "ui/main/DockedWindows.h"
#include "ui/main/MainPictures.h"
#include "ui/main/MainTray.h"
#include "ui/main/OptionsBar.h"
#include "ui/main/SendController.h"
#include "ui/main/SmsTextEdit.h"
#include "ui/main/frmSignaturen.h"
#include "ui/main/frmSplash.h"
#include "ui/main/mSignaturen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace {
// The background of a field that markField flags as faulty.
const QColor kMarkColour(255, 192, 192);
const QColor kDarkRed(192, 0, 0);
// Stored window positions are in twips, 15 to a pixel: a stored x of "1500" places the window at
// 100 px.
constexpr int kTwipsPerPixel = 15;
// Tests may shorten the clock; setCreditsClockIntervalForTests maps zero or a negative value back
// to the default.
int g_creditsClockMs = CreditBalance::kClockIntervalMs;

QString appKey() {
    return QString::fromLatin1(ToolRegistry::kAppKey);
}
} // namespace

void frmMain::setCreditsClockIntervalForTests(int ms) {
    g_creditsClockMs = ms > 0 ? ms : CreditBalance::kClockIntervalMs;
}

QString frmMain::builtInHeaderLine() {
    // The header line that clearHeaderWarning restores.
    return QStringLiteral("Die einfache, sichere und schnelle Methode eine SMS zu verschicken. Weltweit.");
}

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Branding::productName());
    setWindowIcon(MainPictures::appIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The balance queries run on this client, separate from the sender's poster; both take the
    // proxy settings in applyProxySettings.
    m_iNet2 = new HttpClient(this);
    m_iNet2->setObjectName(QStringLiteral("iNet2"));
    m_sender = new SendController(this, this);
    m_sender->setObjectName(QStringLiteral("sendController"));
    tmCredits = new QTimer(this);
    tmCredits->setObjectName(QStringLiteral("tmCredits"));
    // The clock runs from construction; the last load step resets its tick count, so the first
    // periodic refresh comes a full cycle after the one made during loading.
    tmCredits->start(g_creditsClockMs);
    m_docked = std::make_unique<DockedWindows>(this);
    m_tray = std::make_unique<MainTray>(this, *m_docked);
    m_balloons = std::make_unique<BalloonTips>(this, ui);
    connect(m_tray.get(), &MainTray::stateChanged, this, &frmMain::trayStateChanged);

    // Controls are built after the helper objects exist and before wireUi connects them.
    ui.build(this);
    ui.applyPictures();
    renderBuiltInHeader();
    wireUi();
    // The size is fixed to what the controls need; showEvent fits it again once they have their
    // final look.
    fitHeight();
}

frmMain::~frmMain() {
    // Side windows of other modules may go down with this window; none of them may call
    // back into it while its members are being destroyed.
    for (QWidget* w : m_docked->windows())
        disconnect(w, nullptr, this, nullptr);
    m_docked->clear();
    m_bulk.reset();
    m_balloons.reset();
}

// ---- Wiring ---------------------------------------------------------------------------

void frmMain::wireUi() {
    connect(ui.tbSend, &ToolbarButton::Click, this, &frmMain::sendAction);
    connect(ui.tbTerminversand, &ToolbarButton::Click, this, &frmMain::showTimeControl);
    // The same button enters and leaves bulk mode.
    connect(ui.tbMultiSMS, &ToolbarButton::Click, this, [this] {
        if (m_isMultiSmsMode)
            disableMultiSMS();
        else
            enterMultiSMS();
    });
    connect(ui.tbAdmin, &ToolbarButton::Click, this,
            [] { tools::openInBrowser(mUrls::instance().Homepage()); });
    connect(ui.tbOptions, &ToolbarButton::Click, this, &frmMain::showOptionen);
    connect(ui.tbHelp, &ToolbarButton::Click, this, &frmMain::showHelp);
    // The help button has no caption to take a letter; F1 is where help is looked for.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &frmMain::showHelp);
    connect(ui.tbGesendet, &ToolbarButton::Click, this, &frmMain::showJournal);
    connect(ui.tbPhonebook, &ToolbarButton::Click, this, &frmMain::togglePhonebook);
    connect(ui.tbReplaceName, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%name% ")); });
    connect(ui.tbReplaceFrei1, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%frei1% ")); });
    connect(ui.tbReplaceFrei2, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%frei2% ")); });

    // activated fires only on a user choice, so setting the index from code (restoreSession,
    // setRecipient) does not run onPrefixChosen.
    connect(ui.cmbVorwahl, qOverload<int>(&QComboBox::activated), this, [this] { onPrefixChosen(); });
    // textChanged also fires when code sets a different text, so setting the number from code
    // rechecks it.
    connect(ui.txtNummer, &QLineEdit::textChanged, this, &frmMain::onNumberChanged);
    connect(ui.cmbName, qOverload<int>(&QComboBox::activated), this, &frmMain::onHistoryChosen);
    connect(ui.chkPublic, &QCheckBox::stateChanged, this, &frmMain::onPublicChanged);
    connect(ui.txtSMS, &QPlainTextEdit::textChanged, this, &frmMain::onTextChanged);
    connect(ui.optionsBar, &OptionsBar::panelClicked, this, &frmMain::onOptionsPanelClicked);
    connect(ui.lblReuseText, &LinkLabel::clicked, this, &frmMain::onReuseClicked);
    connect(ui.lblBuyCredits, &LinkLabel::clicked, this, &frmMain::showBuyCredits);
    connect(ui.lblUpdate, &LinkLabel::clicked, this, &frmMain::startUpdater);
    connect(ui.picUpdate, &LinkLabel::clicked, this, &frmMain::startUpdater);

    connect(ui.lvSignaturen, &QListWidget::itemDoubleClicked, this, [this] { onSignatureDoubleClicked(); });
    connect(ui.lvSignaturen, &QWidget::customContextMenuRequested, this, &frmMain::onSignaturePopup);
    connect(ui.tbAddSignature, &ToolbarButton::Click, this, &frmMain::addSignature);
    connect(ui.tbEditSignature, &ToolbarButton::Click, this, &frmMain::editSignature);
    connect(ui.tbDeleteSignature, &ToolbarButton::Click, this, &frmMain::deleteSignature);

    connect(m_sender, &SendController::requestEnded, this, &frmMain::onRequestEnded);
    connect(m_sender, &SendController::timedOut, this, &frmMain::onTimeout);
    connect(tmCredits, &QTimer::timeout, this, &frmMain::onCreditsTick);
    connect(m_tray->host(), &TrayHost::leftClicked, this, &frmMain::SysTrayMouseEventHandler);

    // Leaving the number field with a text that is not a number puts the focus back.
    ui.txtNummer->installEventFilter(this);

    // Balloon tips follow the mouse over their controls; the bare surface ends them.
    for (QWidget* w : m_balloons->track())
        w->installEventFilter(this);
}

// ---- Load -----------------------------------------------------------------------------

void frmMain::load(frmSplash* splash) {
    m_splash = splash;
    // The steps count from zero again; nextLoadStep runs them one at a time through the event
    // loop.
    m_loadStep = 0;
    // Before the first step, because the update check and the balance query of later steps use the
    // network clients.
    applyProxySettings();
    nextLoadStep();
}

// Each step is announced, left on the splash for its pause (window events run meanwhile), and
// then run. The update check waits for the service; the steps after it go on from its answer.
QList<frmMain::LoadStep> frmMain::loadSteps() {
    // The list is rebuilt on each call; nextLoadStep copies the step it runs.
    const QString product = Branding::productName();
    return {
        {QStringLiteral("Lade ") + product + QStringLiteral(" ..."),
         [this] {
             restorePosition();
             showVersion();
         }},
        {QStringLiteral("Lade Theme ..."), [this] { applyBranding(); }},
        {QStringLiteral("Initialisiere Vorwahlen ..."), [this] { fillPrefixList(); }},
        {QStringLiteral("Lade Signaturen ..."), [this] { loadSignatures(); }},
        {QStringLiteral("Suche nach Updates ..."), [this] { checkForUpdate(); }, true},
        {QStringLiteral("Überprüfe Guthaben ..."),
         [this] {
             // Balance counters are computed for a single send until bulk mode is entered.
             m_isMultiSmsMode = false;
             // The window shows with the balance, as it did when the step waited for it.
             connect(this, &frmMain::creditsRefreshed, this, &frmMain::nextLoadStep,
                     Qt::SingleShotConnection);
             refreshCredits();
         },
         true},
        {QStringLiteral("MRU laden ..."), [this] { loadRecipientHistory(); }},
        {QStringLiteral("News herunterladen ..."), [this] { checkNews(); }},
        {QStringLiteral("Optionen wiederherstellen ..."), [this] { setOptionsBar(); }},
        {QStringLiteral("Sitzung wiederherstellen ..."), [this] { restoreSession(); }},
        {product + QStringLiteral(" geladen"),
         [this] {
             installTrayIcon();
             // The tick count is reset so the periodic refresh starts a full cycle after loading.
             m_lastStartTime.clear();
             m_creditsTicks = 0;
         }},
    };
}

void frmMain::nextLoadStep() {
    // A finished load ignores late calls, such as a second answer; a negative step stops the
    // sequence.
    if (m_loaded || m_loadStep < 0)
        return;
    const QList<LoadStep> steps = loadSteps();
    if (m_loadStep >= steps.size()) {
        m_loaded = true;
        emit loaded();
        return;
    }
    // Taken by value because the lambda runs after this call has returned.
    const LoadStep step = steps.at(m_loadStep);
    if (m_splash)
        m_splash->info(step.text);
    // Even without a splash the step runs from the event loop, so the sequence never recurses and
    // window events get their turn between steps.
    QTimer::singleShot(m_splash ? frmSplash::pauseMs() : 0, this, [this, step] {
        // Advanced before run, so a step whose answer arrives at once and calls nextLoadStep moves
        // on instead of running itself again.
        ++m_loadStep;
        step.run();
        // A waiting step resumes the sequence from its answer.
        if (!step.waitsForAnswer)
            nextLoadStep();
    });
}

void frmMain::applyProxySettings() {
    const int type = ProxyConfig::httpAccessType();
    const QString proxy = ProxyConfig::httpProxy();
    m_sender->applyProxy(type, proxy);
    m_iNet2->setAccessType(type);
    m_iNet2->setProxy(proxy);
    // Marks the balance as unknown until the next query reports it.
    m_credits = -1;
}

void frmMain::restorePosition() {
    // A fixed 1024 x 768 area stands in when no primary screen is reported.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // Before the first show the frame may be reported smaller than the window, so the larger of
    // the two is used.
    const QSize frame = frameGeometry().size().expandedTo(size());
    // A missing, unreadable or negative value gives -1, which means centre that axis. Example:
    // "3000" gives 200 px, an empty value centres.
    const auto coordinate = [](const QString& stored, int fallback) {
        bool ok = false;
        const double v = tools::numericValue(stored, &ok);
        if (!ok || v < 0)
            return fallback;
        return int(v / kTwipsPerPixel);
    };
    const int x = coordinate(ToolRegistry::getValue(appKey(), QStringLiteral("x")), -1);
    const int y = coordinate(ToolRegistry::getValue(appKey(), QStringLiteral("y")), -1);
    // Remembered so centreAfterFit can centre again once the final size is known.
    m_centreX = x < 0;
    m_centreY = y < 0;
    move(m_centreX ? screen.x() + screen.width() / 2 - frame.width() / 2 : x,
         m_centreY ? screen.y() + screen.height() / 2 - frame.height() / 2 : y);
}

// The first show fits the height to the controls; a centred window is centred again at its
// final size, frame included as the platform reports it.
void frmMain::centreAfterFit() {
    if (!m_centreX && !m_centreY)
        return;
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const QRect frame = frameGeometry();
    // Keeps any difference the platform reports between pos() and the frame corner, so move()
    // places the frame where it was computed.
    const QPoint offset = pos() - frame.topLeft();
    QPoint topLeft = frame.topLeft();
    if (m_centreX)
        topLeft.setX(screen.x() + (screen.width() - frame.width()) / 2);
    if (m_centreY)
        topLeft.setY(screen.y() + (screen.height() - frame.height()) / 2);
    move(topLeft + offset);
    // Centring happens once; later shows keep the position the user left.
    m_centreX = m_centreY = false;
}

void frmMain::showVersion() {
    ui.lblVersion->setText(QStringLiteral("Version %1").arg(EmbeddedVersion::text()));
    qCDebug(lcStart).noquote() << "Hauptfenster zeigt" << ui.lblVersion->text();
}

void frmMain::applyBranding() {
    const QString builtInCopyright = QStringLiteral("2024 Velmora Kommunikation");
    ui.lblCopyright->setText(QStringLiteral("© ") + builtInCopyright);
    setWindowTitle(Branding::productName());
    // Without a branding file the built-in look stays and nothing below runs.
    if (!Branding::hasOemInf())
        return;

    const QString headerPicture = Branding::oemValue(QStringLiteral("Images"), QStringLiteral("Header"));
    if (!headerPicture.isEmpty()) {
        const QPixmap pm(tools::programDir() + QLatin1Char('/') + headerPicture);
        if (!pm.isNull()) { // a missing or broken file keeps the built-in picture
            ui.header->setPixmap(pm);
            // Stops renderBuiltInHeader from replacing the branded picture.
            m_oemHeader = true;
        }
    }

    // A value that the palette cannot read gives an invalid colour, and that colour is then left
    // as built.
    const auto colour = [](const QString& key, const char* fallback) {
        return OleColorPalette::fromText(
            Branding::oemValue(QStringLiteral("Colors"), key, QString::fromLatin1(fallback)));
    };
    const QColor headerColour = colour(QStringLiteral("Header"), "-2147483643");
    if (headerColour.isValid())
        MainWidgets::setTextColour(ui.lblHeader, headerColour);
    const QColor infoColour = colour(QStringLiteral("HeaderInfo"), "-2147483643");
    if (infoColour.isValid())
        MainWidgets::setTextColour(ui.lblHeaderInfo, infoColour);
    const QColor back = colour(QStringLiteral("Background"), "-2147483633");
    if (back.isValid()) {
        MainWidgets::setBackground(this, back);
        ui.setThemedBackground(back);
    }

    ui.lblCopyright->setText(QStringLiteral("© ") + Branding::oemValue(QStringLiteral("Strings"),
                                                                       QStringLiteral("Copyright"),
                                                                       builtInCopyright));
    // Only the exact text "true" hides the header lines.
    if (Branding::oemValue(QStringLiteral("Common"), QStringLiteral("HideHeaderStrings"),
                           QStringLiteral("false")) == QLatin1String("true")) {
        ui.lblHeader->hide();
        ui.lblHeaderInfo->hide();
    }
}

void frmMain::fillPrefixList() {
    ui.cmbVorwahl->clear();
    for (const PrefixEntry& e : PrefixTable::entries())
        ui.cmbVorwahl->addItem(QIcon(MainPictures::pixmap(e.picture, 16, 16)), e.text, e.key);
    // No prefix is chosen until restoreSession or the user picks one.
    ui.cmbVorwahl->setCurrentIndex(-1);
}

void frmMain::loadSignatures() {
    mSignaturen::loadSignatures(ui.lvSignaturen);
}

// One query at a time: a refresh due while one is under way runs once that one has ended, so
// the figure shown is never older than the last send.
void frmMain::refreshCredits() {
    if (m_creditsRequest) {
        m_creditsAgain = true;
        return;
    }
    // One pending flag stands for any number of refreshes asked for while the query ran.
    m_creditsAgain = false;
    const QString url =
        CreditBalance::queryUrl(mUrls::instance().SmsCount(), mOptionen::instance().Username());
    m_creditsRequest = m_iNet2->get(url);
    connect(m_creditsRequest, &FetchRequest::finished, this, &frmMain::showCredits);
}

void frmMain::showCredits(const FetchResult& r) {
    // Cleared first, so a refresh started by creditsRefreshed handlers begins a new query instead
    // of only setting the flag.
    m_creditsRequest = nullptr;
    // A failed query shows CreditBalance's failure display rather than an old figure.
    const CreditBalance::Display d = r.ok ? CreditBalance::fromReply(r.text()) : CreditBalance::failed();
    ui.lblCredits->setText(d.caption);
    if (d.enabled.has_value())
        ui.lblCredits->setEnabled(*d.enabled);
    MainWidgets::setTextColour(ui.lblCredits,
                               d.darkRed ? kDarkRed : QApplication::palette().color(QPalette::ButtonText));
    ui.lblBuyCredits->setVisible(d.buyLinkVisible);
    // The figure that sendAction's balance check compares against.
    m_credits = d.balance;
    emit creditsRefreshed();
    if (m_creditsAgain)
        refreshCredits();
}

void frmMain::loadRecipientHistory() {
    m_history = std::make_unique<clsMRU>();
    // The cap is set before reading, so the stored list is held to kMaxEntries.
    m_history->setMax(RecipientHistory::kMaxEntries);
    m_history->ReadSettings();
    fillHistoryCombo();
    m_balloons->createTip();
}

void frmMain::fillHistoryCombo() {
    // clear() also empties the edit text, so what the user typed is kept and put back.
    const QString typed = ui.cmbName->currentText();
    ui.cmbName->clear();
    if (m_history) {
        const QIcon user(MainPictures::pixmap(QString::fromLatin1(RecipientHistory::kPicture), 16, 16));
        for (const QString& entry : m_history->entries()) {
            // Empty entries of the store give no item.
            if (entry.isEmpty())
                continue;
            const RecipientHistory::Item item = RecipientHistory::itemFor(entry);
            ui.cmbName->addItem(user, item.text, item.value);
        }
    }
    // No item is selected, so the typed name is not replaced by the first entry.
    ui.cmbName->setCurrentIndex(-1);
    ui.cmbName->setEditText(typed);
}

void frmMain::setOptionsBar() {
    const cOptionen& o = mOptionen::instance();
    ui.optionsBar->setInset(QStringLiteral("absender"), o.isAbsenderkennung());
    ui.optionsBar->setInset(QStringLiteral("antwort"), o.isAntwortEnabled());
    ui.optionsBar->setInset(QStringLiteral("einlieferung"), o.isControlEmail());
    updateCostPerSms();
}

void frmMain::restoreSession() {
    const QString prefix = ToolRegistry::getValue(appKey(), QStringLiteral("lastPrefix"));
    // An empty stored key leaves no prefix chosen.
    ui.cmbVorwahl->setCurrentIndex(prefix.isEmpty() ? -1 : PrefixTable::indexOfKey(prefix));
    ui.txtNummer->setText(ToolRegistry::getValue(appKey(), QStringLiteral("lastNumber")));
    ui.txtSMS->setText(ToolRegistry::getValue(appKey(), QStringLiteral("lastText")));
    // The change handlers ran for what changed; the counters also for an unchanged text.
    recalcSmsSize();
}

void frmMain::installTrayIcon() {
    m_tray->installIcon();
}

// ---- Header line ----------------------------------------------------------------------

void frmMain::showHeaderWarning(const QString& text) {
    // The warning and information icons never show together after a warning.
    ui.imgInformation->hide();
    ui.lblHeaderInfo->setText(text);
    ui.imgWarning->show();
}

void frmMain::clearHeaderWarning() {
    ui.imgWarning->hide();
    // The information icon is left as it was.
    ui.lblHeaderInfo->setText(builtInHeaderLine());
}

void frmMain::showHeaderInfo(const QString& text) {
    ui.lblHeaderInfo->setText(text);
    ui.imgInformation->show();
}

void frmMain::hideHeaderInfoIcon() {
    ui.imgInformation->hide();
}

QString frmMain::headerLine() const {
    return ui.lblHeaderInfo->text();
}

// ---- Fields ---------------------------------------------------------------------------

void frmMain::markField(QWidget* field, bool marked) {
    QPalette p = field->palette();
    const QColor normal = QApplication::palette().color(QPalette::Base);
    p.setColor(QPalette::Base, marked ? kMarkColour : normal);
    // A combo box paints its button and its line edit separately, so both get the mark colour too.
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        p.setColor(QPalette::Button, marked ? kMarkColour : QApplication::palette().color(QPalette::Button));
        if (combo->lineEdit()) {
            QPalette lp = combo->lineEdit()->palette();
            lp.setColor(QPalette::Base, marked ? kMarkColour : normal);
            combo->lineEdit()->setPalette(lp);
        }
    }
    field->setPalette(p);
    // isMarked reads this property instead of comparing palette colours.
    field->setProperty("marked", marked);
}

bool frmMain::isMarked(const QWidget* field) {
    return field->property("marked").toBool();
}

QString frmMain::recipientName() const {
    return ui.cmbName->currentText();
}

QString frmMain::chosenPrefixKey() const {
    // No choice gives an empty key, which the checks and the cost read as no prefix.
    return ui.cmbVorwahl->currentIndex() < 0 ? QString() : ui.cmbVorwahl->currentData().toString();
}

QString frmMain::numberText() const {
    return ui.txtNummer->text();
}

QString frmMain::smsText() const {
    return ui.txtSMS->text();
}

void frmMain::setSmsText(const QString& text) {
    ui.txtSMS->setText(text);
}

void frmMain::insertIntoMessage(const QString& text) {
    ui.txtSMS->insertAtCaret(text);
    ui.txtSMS->setFocus();
}

void frmMain::setRecipient(const QString& name, const QString& prefixKey, const QString& number) {
    ui.cmbName->setEditText(name);
    ui.cmbVorwahl->setCurrentIndex(PrefixTable::indexOfKey(prefixKey));
    // A prefix set from code is not checked by onPrefixChosen, so any old mark is cleared here.
    markField(ui.cmbVorwahl, false);
    ui.txtNummer->setText(number);
    // setText emits no change for an identical number, so the check runs here explicitly, also
    // covering a prefix-only change.
    onNumberChanged();
}

void frmMain::setPhonebookFlags(bool privat, bool oeffentlich) {
    ui.chkPrivat->setCheckState(privat ? Qt::Checked : Qt::Unchecked);
    // A partial state earlier made the box tristate; turning that off lets clicks cycle through
    // two states only.
    ui.chkPrivat->setTristate(false);
    // Set after privat, because a change of the public state runs onPublicChanged, which decides
    // privat. Example: (true, true) leaves privat partially checked and disabled.
    ui.chkPublic->setChecked(oeffentlich);
}

void frmMain::onPrefixChosen() {
    markField(ui.cmbVorwahl, false);
    ui.txtNummer->setFocus();
    // Cleared choice: no lookup and no cost update.
    if (ui.cmbVorwahl->currentIndex() < 0)
        return;
    const RecipientCheck::PrefixChoiceResult r = RecipientCheck::prefixChosen(chosenPrefixKey());
    if (r.world)
        showHeaderInfo(r.headerInfo);
    else
        hideHeaderInfoIcon();
    ui.txtNummer->setToolTip(r.numberTooltip);
    updateCostPerSms();
}

void frmMain::onNumberChanged() {
    // A warning from the previous number is dropped before the new check.
    clearHeaderWarning();
    markField(ui.txtNummer, false);
    const RecipientCheck::NumberCheckResult r =
        RecipientCheck::numberChanged(chosenPrefixKey(), ui.txtNummer->text());
    if (r.markNummer)
        markField(ui.txtNummer, true);
    if (!r.headerWarning.isEmpty())
        showHeaderWarning(r.headerWarning);
    updateCostPerSms();
}

void frmMain::onHistoryChosen(int index) {
    if (index < 0)
        return;
    const RecipientHistory::Selection s =
        RecipientHistory::parseValue(ui.cmbName->itemData(index).toString());
    if (!s.ok)
        return; // written by hand into the store; nothing to apply
    ui.cmbVorwahl->setCurrentIndex(PrefixTable::indexOfKey(s.key));
    ui.txtNummer->setText(s.number);
    onNumberChanged();
}

void frmMain::onPublicChanged() {
    if (ui.chkPublic->isChecked()) {
        // A public entry leaves privat undecided and locked.
        ui.chkPrivat->setCheckState(Qt::PartiallyChecked);
        ui.chkPrivat->setEnabled(false);
    } else {
        ui.chkPrivat->setCheckState(Qt::Checked);
        ui.chkPrivat->setTristate(false);
        // In bulk mode privat stays disabled.
        ui.chkPrivat->setEnabled(!m_isMultiSmsMode);
    }
}

void frmMain::onTextChanged() {
    // Any change of the text hides the offer to reuse the last message.
    ui.boxReuseLastSMS->hide();
    recalcSmsSize();
}

void frmMain::recalcSmsSize() {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    SmsSizing::BulkFigures figures;
    // Bulk figures are filled only with a bulk side; otherwise they keep their defaults.
    if (m_isMultiSmsMode && m_bulk) {
        figures.maxNameSize = m_bulk->maxNameSize();
        figures.maxFrei1Size = m_bulk->maxFrei1Size();
        figures.maxFrei2Size = m_bulk->maxFrei2Size();
        figures.entryCount = m_bulk->entryCount();
    }
    const SmsSizing::Counters c =
        SmsSizing::recalcSmsSize(ui.txtSMS->text(), options.longSmsApplies(), figures);
    // A text that is too long disables sending until it is shortened.
    if (!c.tooLong) {
        markField(ui.txtSMS, false);
        clearHeaderWarning();
        ui.tbSend->setEnabled(true);
    } else {
        markField(ui.txtSMS, true);
        showHeaderWarning(SmsSizing::kTooLongWarning);
        ui.tbSend->setEnabled(false);
    }
    // Single mode and bulk mode write different counter fields; sendAction reads them back for its
    // balance check.
    if (!m_isMultiSmsMode) {
        ui.txtZeichen->setText(QString::number(c.size));
        ui.txtAnzahlSMS->setText(QString::number(c.smsCount));
    } else {
        ui.txtZeichenMultiSMS->setText(QString::number(c.expandedSize));
        ui.txtAnzahlProNachricht->setText(QString::number(c.smsPerMessage));
        ui.txtAnzahlMultiSMS->setText(QString::number(c.bulkSmsTotal));
    }
}

int frmMain::calcSmsSize(const QString& text) {
    return SmsSizing::calcSmsSize(text);
}

void frmMain::updateCostPerSms() {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    ui.txtKostenProSMS->setText(
        QString::number(SmsCost::updateCostPerSms(options, chosenPrefixKey(), ui.txtNummer->text())));
}

void frmMain::onOptionsPanelClicked(const QString& key) {
    cOptionen& o = mOptionen::instance();
    const bool inset = ui.optionsBar->isInset(key);
    // Sender ID and reply are exclusive: turning one on turns the other off, and setOptionsBar
    // brings the panels in line with the options.
    if (key == QLatin1String("absender")) {
        o.setIsAbsenderkennung(inset);
        if (inset) {
            o.setIsAntwortEnabled(false);
            setOptionsBar();
            // An empty sender ID leaves the option on but sends the user to the options page to
            // enter it.
            if (o.Absenderkennung().isEmpty()) {
                Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                             QStringLiteral("Sie haben keine Absenderkennung eingegeben."));
                showOptionenSendPage();
            }
        }
    } else if (key == QLatin1String("antwort")) {
        o.setIsAntwortEnabled(inset);
        if (inset) {
            o.setIsAbsenderkennung(false);
            setOptionsBar();
        }
    } else if (key == QLatin1String("einlieferung")) {
        o.setIsControlEmail(inset);
    }
    // Every click is saved at once, whatever the key.
    o.save();
    // Cost and counters depend on these options.
    updateCostPerSms();
    recalcSmsSize();
}

void frmMain::onReuseClicked() {
    // The text change hides the box too; the explicit hide covers a text that did not change.
    ui.txtSMS->setText(m_lastSmsText);
    ui.boxReuseLastSMS->hide();
}

// ---- Signatures -----------------------------------------------------------------------

void frmMain::onSignatureDoubleClicked() {
    // Double-clicking only inserts when the current item is also selected.
    if (QListWidgetItem* item = ui.lvSignaturen->currentItem(); item && item->isSelected())
        insertIntoMessage(mSignaturen::textOf(item));
}

void frmMain::onSignaturePopup(const QPoint& pos) {
    // The menu is rebuilt on each popup so edit and delete follow the current selection.
    const bool selected = ui.lvSignaturen->currentItem() && ui.lvSignaturen->currentItem()->isSelected();
    ui.mnuSigPopup->clear();
    ui.mnuSigPopup->addAction(QStringLiteral("Neue Signatur"), this, &frmMain::addSignature);
    ui.mnuSigPopup->addAction(QStringLiteral("Signatur bearbeiten"), this, &frmMain::editSignature)
        ->setEnabled(selected);
    ui.mnuSigPopup->addSeparator();
    ui.mnuSigPopup->addAction(QStringLiteral("Signatur löschen"), this, &frmMain::deleteSignature)
        ->setEnabled(selected);
    ui.mnuSigPopup->popup(ui.lvSignaturen->viewport()->mapToGlobal(pos));
}

void frmMain::addSignature() {
    frmSignaturen dialog(ui.lvSignaturen, this);
    dialog.showNew();
}

void frmMain::editSignature() {
    QListWidgetItem* item = ui.lvSignaturen->currentItem();
    if (!item || !item->isSelected())
        return;
    frmSignaturen dialog(ui.lvSignaturen, this);
    // showEdit takes a one-based position.
    dialog.showEdit(ui.lvSignaturen->row(item) + 1);
}

void frmMain::deleteSignature() {
    QListWidgetItem* item = ui.lvSignaturen->currentItem();
    if (!item || !item->isSelected())
        return;
    // takeItem hands the item over, so it is deleted here; the list is then saved.
    delete ui.lvSignaturen->takeItem(ui.lvSignaturen->row(item));
    saveSignatures();
}

void frmMain::saveSignatures() {
    mSignaturen::saveSignatures(ui.lvSignaturen);
}

// ---- Sending --------------------------------------------------------------------------

bool frmMain::validateInput() {
    // Marks from the last validation are cleared before the new check sets them.
    clearHeaderWarning();
    markField(ui.cmbName, false);
    markField(ui.cmbVorwahl, false);
    markField(ui.txtSMS, false);
    const RecipientCheck::InputCheckResult r = RecipientCheck::validateInput(
        m_isMultiSmsMode, ui.cmbVorwahl->currentIndex() >= 0, ui.txtNummer->text(), smsText());
    if (r.markVorwahl)
        markField(ui.cmbVorwahl, true);
    if (r.markNummer)
        markField(ui.txtNummer, true);
    if (r.markSms)
        markField(ui.txtSMS, true);
    if (r.ok)
        return true;
    showHeaderWarning(r.headerWarning);
    Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(), r.messageText);
    return false;
}

void frmMain::showJournal() {
    if (!m_journalWindow) {
        auto* journal = new frmGesendet(this); // goes with the main window
        connect(journal, &frmGesendet::resendRequested, this, &frmMain::openResendList);
        m_journalWindow = journal;
    } else
        static_cast<frmGesendet*>(m_journalWindow.data())->refresh();
    m_journalWindow->show();
    m_journalWindow->raise();
    m_journalWindow->activateWindow();
}

void frmMain::sendAction() {
    // No new send while a bulk run is still going.
    if (m_bulk && m_bulk->refuseWhileRunning())
        return;
    if (!validateInput())
        return;
    cOptionen& o = mOptionen::instance();
    const QString password =
        o.kennwort().isEmpty() ? frmLogin::askForPassword(o.Username(), this) : o.kennwort();
    const SendOptions options = SendOptions::from(o);
    // needed = cost per SMS × number of SMS, in 64 bits so a large bulk count cannot overflow.
    // Example: cost 9 and 3 SMS need 27.
    const int cost = SmsCost::balanceCheckCost(options);
    // Counters are brought up to date before they are read below.
    recalcSmsSize();
    ui.boxReuseLastSMS->hide();

    if (m_isMultiSmsMode) {
        // In bulk mode the total across all entries is what must be covered.
        const qint64 needed = qint64(cost) * ui.txtAnzahlMultiSMS->text().toLongLong();
        if (SmsCost::balanceTooLow(m_credits, needed)) {
            Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                         SmsCost::kBulkBalanceTooLow);
            return;
        }
        const int entries = m_bulk ? m_bulk->entryCount() : 0;
        const auto answer = Prompter::instance().message(
            this, Prompter::Icon::Warning, Branding::productName(), SendRequest::massSendQuestion(entries),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        m_sender->beginAction(password, ui.txtAnzahlSMS->text().toInt());
        m_sender->setJob(m_currentJob);
        // Bulk requests carry no phonebook flags.
        m_sender->setPhonebookFlags(true, false, false);
        if (m_bulk)
            m_bulk->sendMultiSMS();
        // The password is emptied once sendMultiSMS returns.
        m_sender->endAction();
        return;
    }

    const qint64 needed = qint64(cost) * ui.txtAnzahlSMS->text().toLongLong();
    if (SmsCost::balanceTooLow(m_credits, needed)) {
        Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                     SmsCost::kSingleBalanceTooLow);
        return;
    }
    // The recipient is stored before sending, whatever the outcome.
    recordRecipient();
    // Local-server mode confirms once, after the last drop of this message.
    m_sender->beginAction(password, int(SendRequest::requestTexts(smsText(), options).size()));
    m_sender->setJob(m_currentJob);
    sendSingle();
    // Refilled after the send so the new recipient appears; the typed name is kept.
    fillHistoryCombo();
    m_sender->endAction();
}

void frmMain::recordRecipient() {
    if (!m_history)
        loadRecipientHistory();
    m_history->Add(
        RecipientHistory::makeEntry(ui.cmbName->currentText(), chosenPrefixKey(), ui.txtNummer->text()));
    m_history->StoreSettings();
}

void frmMain::sendSingle() {
    // The wait starts before the number is converted, so the early return below has to undo it.
    m_sender->startTimeout();
    m_sender->setBusyPointer(true);
    bool known = false;
    const QString number =
        RecipientNumber::toInternationalNumber(chosenPrefixKey(), ui.txtNummer->text(), &known);
    // A prefix that RecipientNumber does not know ends the send with an error box; nothing is
    // sent.
    if (!known) {
        m_sender->stopTimeout();
        m_sender->setBusyPointer(false);
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     RecipientNumber::kUnknownPrefixMessage);
        return;
    }
    m_sender->setPhonebookFlags(false, ui.chkPrivat->checkState() == Qt::Checked,
                                ui.chkPublic->checkState() == Qt::Checked);
    if (!m_sender->sendMessage(number, smsText(), ui.cmbName->currentText())) {
        // The local server's folder could not take the message: nothing more to wait for.
        m_sender->stopTimeout();
        m_sender->setBusyPointer(false);
    }
    // The balance is refreshed right after handing over; a running query gets one more after it.
    refreshCredits();
}

// Replies of a bulk run reach its progress window directly (MultiSmsSide).
void frmMain::onReply(const QStringList& messages, const QString& sentText) {
    const QString text = GatewayReply::replyText(messages);
    // At least one successful part counts as sent: fields are cleared and the text offered for
    // reuse. A refusal shows its box but keeps the fields.
    if (GatewayReply::firstSuccess(messages) >= 0) {
        // The text that was sent: after the first part's reply the field is already empty.
        m_lastSmsText = sentText;
        ui.lblReuseText->setToolTip(m_lastSmsText);
        // Clearing the text fires onTextChanged, which hides the reuse box, so the box is shown
        // after it.
        ui.txtSMS->setText(QString());
        ui.boxReuseLastSMS->show();
        ui.cmbName->setEditText(QString());
        ui.txtNummer->clear();
        markField(ui.txtNummer, false);
        clearHeaderWarning();
    }
    // The wait ends before the modal box, so the pointer is not busy while the box is open.
    m_sender->stopTimeout();
    m_sender->setBusyPointer(false);
    Prompter::instance().message(this, Prompter::Icon::Information, GatewayReply::kReplyTitle, text);
    emit replyShown(text);
}

// Every request of a single send ends with one box: the gateway's reply, or what became of it.
void frmMain::onRequestEnded(const RequestOutcome& outcome, const QString& sentText) {
    switch (outcome.outcome) {
    case JournalOutcome::Confirmed:
    case JournalOutcome::Refused:
        onReply(outcome.messages, sentText);
        return;
    case JournalOutcome::NotSent:
        showUnsent(Prompter::Icon::Critical, RequestOutcome::notSentText(outcome.cause));
        return;
    // Any other outcome leaves it unknown whether the message went out.
    default:
        showUnsent(Prompter::Icon::Warning, RequestOutcome::unknownText(outcome.cause));
    }
}

// Text and recipient stay, so the user can send again once the cause is known.
void frmMain::showUnsent(Prompter::Icon icon, const QString& text) {
    m_sender->stopTimeout();
    m_sender->setBusyPointer(false);
    Prompter::instance().message(this, icon, Branding::productName(), text);
}

void frmMain::onTimeout() {
    // Only informs; the request stays open, and a late reply still ends through onRequestEnded.
    Prompter::instance().message(this, Prompter::Icon::Information, Branding::productName(),
                                 GatewayReply::kTimeoutText);
}

void frmMain::setScheduledJob(const CCronjob& job) {
    m_currentJob = job;
}

void frmMain::clearScheduledJob() {
    m_currentJob.reset();
}

std::optional<CCronjob> frmMain::scheduledJob() const {
    return m_currentJob;
}

void frmMain::sendScheduled(const CCronjob& job) {
    // Set before sendAction so its setJob hands the job to the sender.
    setScheduledJob(job);
    sendAction();
    m_lastStartTime = job.StartTime();
    // Cleared here and in the sender, so a later manual send carries no job.
    clearScheduledJob();
    m_sender->setJob(std::nullopt);
}

void frmMain::onCreditsTick() {
    // The count runs 0 to 10, so the balance is refreshed on every eleventh tick.
    if (m_creditsTicks == 10) {
        m_creditsTicks = 0;
        refreshCredits();
    } else {
        ++m_creditsTicks;
    }
}

int frmMain::creditsClockTicks() const {
    return m_creditsTicks;
}

// ---- Bulk mode ------------------------------------------------------------------------

void frmMain::fitHeight() {
    // The bulk counters add a row; the window keeps a fixed size around what it shows.
    // About 403 x 460 as designed. The installed fonts are larger than the designed 8 pt face,
    // so the rows need more height (and the bulk counters add a row), and the tool row's seven
    // captions more width than designed: the window grows to what its layout needs, no further.
    setFixedSize(DesignedSize::fitted(this, QSize(403, 460)));
}

void frmMain::enterMultiSMS() {
    // The phonebook is closed and locked out while bulk mode lasts.
    ui.tbPhonebook->setEnabled(false);
    if (m_isPhonebookOpen)
        disposePhonebook();
    ui.cmbName->setEditText(QStringLiteral("MultiSMS"));
    ui.cmbName->setEnabled(false);
    ui.txtNummer->clear();
    ui.txtNummer->setEnabled(false);
    markField(ui.txtNummer, false);
    clearHeaderWarning();
    ui.cmbVorwahl->setEnabled(false);
    // The prefix and number are cleared because the bulk list supplies the recipients.
    ui.cmbVorwahl->setCurrentIndex(-1);
    ui.boxPlatzhalter->show();
    ui.boxVariablesToolbar->show();
    fitHeight();
    ui.chkPrivat->setEnabled(false);
    ui.chkPublic->setEnabled(false);
    // createBulkSide may give nothing; then bulk mode runs without a list window.
    if (!m_bulk)
        m_bulk = createBulkSide();
    if (m_bulk) {
        if (QWidget* w = m_bulk->bulkWindow()) {
            dockRight(w);
            w->show();
        }
    }
    // Set after the bulk side exists, so recalcSmsSize uses its figures and writes the bulk
    // counters.
    m_isMultiSmsMode = true;
    recalcSmsSize();
}

void frmMain::disableMultiSMS() {
    ui.tbPhonebook->setEnabled(true);
    if (m_bulk) {
        // The bulk window is hidden, not destroyed, so m_bulk keeps its list for the next time.
        if (QWidget* w = m_bulk->bulkWindow())
            w->hide();
    }
    ui.cmbName->setEditText(QString());
    ui.cmbName->setEnabled(true);
    ui.txtNummer->setEnabled(true);
    ui.cmbVorwahl->setEnabled(true);
    ui.boxPlatzhalter->hide();
    ui.boxVariablesToolbar->hide();
    fitHeight();
    // Privat stays locked while public is checked, as in onPublicChanged.
    ui.chkPrivat->setEnabled(!ui.chkPublic->isChecked());
    ui.chkPublic->setEnabled(true);
    m_isMultiSmsMode = false;
    recalcSmsSize();
}

// ---- Docked windows -------------------------------------------------------------------

void frmMain::dockRight(QWidget* window, bool matchHeight) {
    m_docked->dock(window, matchHeight);
}

void frmMain::undock(QWidget* window) {
    m_docked->undock(window);
}

void frmMain::disposePhonebook() {
    if (m_phonebook) {
        undock(m_phonebook);
        m_phonebook->close();
        // Closed and forgotten; the next open creates a new phonebook window.
        m_phonebook = nullptr;
    }
    m_isPhonebookOpen = false;
}

void frmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Docked windows move and resize with the main window.
    m_docked->follow();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_docked->follow();
}

// ---- Tray -----------------------------------------------------------------------------

void frmMain::SysTrayMouseEventHandler() {
    m_tray->toggle();
}

TrayHost* frmMain::trayHost() const {
    return m_tray->host();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // State changes caused by closing do not reach the tray.
    if (event->type() == QEvent::WindowStateChange && !m_closing)
        m_tray->windowStateChanged();
}

// ---- Events --------------------------------------------------------------------------

CTooltip* frmMain::balloon() const {
    return m_balloons->tip();
}

bool frmMain::isTipShown() const {
    return m_balloons->isShown();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.txtNummer && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is allowed; only a focus move inside the
        // window is turned back.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_closing &&
            isVisible() && ui.txtNummer->isEnabled() &&
            RecipientCheck::keepFocusInNumber(ui.txtNummer->text()))
            QTimer::singleShot(0, ui.txtNummer, [this] {
                // Checked again, because the window may have begun to close meanwhile.
                if (!m_closing && isVisible())
                    ui.txtNummer->setFocus(Qt::OtherFocusReason);
            });
    } else if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        // Mouse moves over tracked controls update the balloon tips.
        m_balloons->pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    // Events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

// ---- Closing --------------------------------------------------------------------------

void frmMain::savePosition() {
    // Pixels times 15, the inverse of restorePosition: x 100 is stored as "1500".
    ToolRegistry::setValue(appKey(), QStringLiteral("x"), QString::number(pos().x() * kTwipsPerPixel));
    ToolRegistry::setValue(appKey(), QStringLiteral("y"), QString::number(pos().y() * kTwipsPerPixel));
}

void frmMain::saveSession() {
    const QString prefix = chosenPrefixKey();
    // No prefix chosen keeps the one stored before.
    if (!prefix.isEmpty())
        ToolRegistry::setValue(appKey(), QStringLiteral("lastPrefix"), prefix);
    ToolRegistry::setValue(appKey(), QStringLiteral("lastNumber"), ui.txtNummer->text());
    ToolRegistry::setValue(appKey(), QStringLiteral("lastText"), smsText());
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown, the controls have their final look; the size follows what they need.
    fitHeight();
    // Centred after fitting, so the final size, frame included, is used.
    centreAfterFit();
    renderBuiltInHeader();
}

// Drawn at the strip's real width (the window may be wider than designed), so the scaled
// picture stays sharp at any screen density.
void frmMain::renderBuiltInHeader() {
    // A branded header stays; the built-in one is drawn at least 403 wide and 70 high.
    if (!m_oemHeader)
        ui.header->setPixmap(
            MainPictures::pixmap(QStringLiteral("header"), qMax(403, ui.header->width()), 70));
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Nothing queued goes out after the close; a request on the wire may still end.
    m_sender->shutDown();
    if (m_bulk)
        m_bulk->windowClosing();
    // Set after the sender and the bulk side are told; from here on state changes and the
    // number-field refocus are ignored.
    m_closing = true;
    m_tray->removeIcon();

    // A window in the tray or minimized does not overwrite the stored position.
    if (!m_tray->isInTray() && !isMinimized())
        savePosition();
    // The session is saved at every close.
    saveSession();

    m_balloons->hide();
    if (m_bulk) {
        if (QWidget* w = m_bulk->bulkWindow())
            w->close();
    }
    disposePhonebook();
    m_tray->closeMinimizeWarning();
    closeSideWindows();
    event->accept();
}
