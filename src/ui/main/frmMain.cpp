#include "ui/main/frmMain.h"

#include "controls/CTooltip.h"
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
#include "ui/info/UpdateCheck.h"
#include "ui/journal/frmGesendet.h"
#include "ui/main/BulkSide.h"
#include "ui/main/DesignedSize.h"
#include "ui/main/MainPictures.h"
#include "ui/main/OptionsBar.h"
#include "ui/main/SendController.h"
#include "ui/main/SmsTextEdit.h"
#include "ui/main/frmMinimizeWarning.h"
#include "ui/main/frmSignaturen.h"
#include "ui/main/frmSplash.h"
#include "ui/main/mSignaturen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kMarkColour(255, 192, 192);
const QColor kDarkRed(192, 0, 0);
constexpr int kTwipsPerPixel = 15;
int g_creditsClockMs = CreditBalance::kClockIntervalMs;

QString appKey() {
    return QString::fromLatin1(ToolRegistry::kAppKey);
}

QLabel* makeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* makeCounter(const char* name, QWidget* parent, Qt::Alignment align = Qt::AlignRight) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setAlignment(align);
    e->setFixedWidth(44);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

ToolbarButton* makeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new ToolbarButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCaption(caption);
    return b;
}

QFrame* makeBox(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

void setBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QFrame* makeRule(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
} // namespace

void frmMain::setCreditsClockIntervalForTests(int ms) {
    g_creditsClockMs = ms > 0 ? ms : CreditBalance::kClockIntervalMs;
}

QString frmMain::builtInHeaderLine() {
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

    m_iNet2 = new HttpClient(this);
    m_iNet2->setObjectName(QStringLiteral("iNet2"));
    m_sender = new SendController(this, this);
    m_sender->setObjectName(QStringLiteral("sendController"));
    tmCredits = new QTimer(this);
    tmCredits->setObjectName(QStringLiteral("tmCredits"));
    tmCredits->start(g_creditsClockMs);
    m_tray = new TrayHost(this);

    buildUi();
    applyPictures();
    wireUi();
    fitHeight();
}

frmMain::~frmMain() {
    // Side windows of other modules may go down with this window; none of them may call
    // back into it while its members are being destroyed.
    for (QWidget* w : m_docked.keys())
        disconnect(w, nullptr, this, nullptr);
    m_docked.clear();
    m_bulk.reset();
    delete m_tip;
    m_tip = nullptr;
}

// ---- Layout ---------------------------------------------------------------------------

void frmMain::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    outer->addWidget(makeRule(this));
    outer->addWidget(buildToolRow());
    outer->addWidget(makeRule(this));

    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    auto* body = new QVBoxLayout(m_surface);
    body->setContentsMargins(12, 8, 12, 6);
    body->setSpacing(6);
    body->addWidget(buildRecipient());
    body->addWidget(buildMessage());
    body->addWidget(buildSignatures());
    body->addWidget(buildCounters());
    outer->addWidget(m_surface);
    outer->addWidget(buildFooter());
}

QWidget* frmMain::buildHeader() {
    header = new QLabel(this);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(70);
    header->setScaledContents(true);
    setBackground(header, Qt::white);

    lblHeader = makeLabel(QStringLiteral("SMS versenden"), "lblHeader", header);
    QFont hf(QStringLiteral("Franklin Gothic Book"), 14);
    hf.setBold(true);
    lblHeader->setFont(hf);

    imgInformation = makeLabel(QString(), "imgInformation", header);
    imgWarning = makeLabel(QString(), "imgWarning", header);
    for (QLabel* icon : {imgInformation, imgWarning}) {
        icon->setFixedSize(16, 16);
        icon->hide();
    }
    lblHeaderInfo = makeLabel(builtInHeaderLine(), "lblHeaderInfo", header);
    lblHeaderInfo->setWordWrap(true);
    // The built-in strip is dark; its texts take the window colour, as a reseller's
    // oem.inf does by default.
    for (QLabel* l : {lblHeader, lblHeaderInfo})
        setTextColour(l, QApplication::palette().color(QPalette::Base));
    lblHeaderInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(14, 8, 64, 4);
    v->setSpacing(3);
    v->addWidget(lblHeader);
    auto* line = new QHBoxLayout();
    line->setSpacing(5);
    line->addWidget(imgInformation);
    line->addWidget(imgWarning);
    line->addWidget(lblHeaderInfo, 1);
    v->addLayout(line);
    return header;
}

QWidget* frmMain::buildToolRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("toolRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 3, 6, 3);
    h->setSpacing(2);
    tbSend = makeButton(QStringLiteral("Senden"), "tbSend", row);
    tbTerminversand = makeButton(QStringLiteral("Terminversand"), "tbTerminversand", row);
    tbMultiSMS = makeButton(QStringLiteral(" MultiSMS"), "tbMultiSMS", row);
    tbAdmin = makeButton(QStringLiteral(" Web"), "tbAdmin", row);
    tbGesendet = makeButton(QStringLiteral("Gesendet"), "tbGesendet", row);
    tbGesendet->setToolTip(QStringLiteral("Zeigt die gesendeten Nachrichten"));
    tbOptions = makeButton(QString(), "tbOptions", row);
    tbHelp = makeButton(QString(), "tbHelp", row);
    // Alt letters of the captions as they stand: the captions themselves are not to change.
    tbSend->setAccessKey(QLatin1Char('S'));
    tbTerminversand->setAccessKey(QLatin1Char('T'));
    tbMultiSMS->setAccessKey(QLatin1Char('M'));
    tbAdmin->setAccessKey(QLatin1Char('W'));
    tbGesendet->setAccessKey(QLatin1Char('G'));
    tbSend->setToolTip(QStringLiteral("Versendet die SMS"));
    tbMultiSMS->setToolTip(QStringLiteral("Öffnet die MultiSMS Funktion"));
    tbAdmin->setToolTip(QStringLiteral("Öffnet die Velmora Webseite"));
    tbOptions->setToolTip(QStringLiteral("Einstellungen"));
    tbHelp->setToolTip(QStringLiteral("Hilfe"));
    h->addWidget(tbSend);
    h->addWidget(tbTerminversand);
    h->addWidget(tbMultiSMS);
    h->addWidget(tbAdmin);
    h->addWidget(tbGesendet);
    h->addStretch();
    h->addWidget(tbOptions);
    h->addWidget(tbHelp);
    return row;
}

QWidget* frmMain::buildRecipient() {
    auto* box = new QWidget(m_surface);
    box->setObjectName(QStringLiteral("recipientArea"));
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);

    Label4 = makeLabel(QStringLiteral("Empfängername"), "Label4", box);
    cmbName = new QComboBox(box);
    cmbName->setObjectName(QStringLiteral("cmbName"));
    cmbName->setEditable(true);
    cmbName->setInsertPolicy(QComboBox::NoInsert);
    cmbName->setIconSize(QSize(16, 16));
    Label4->setBuddy(cmbName);

    Label5 = makeLabel(QStringLiteral("Rufnummer"), "Label5", box);
    cmbVorwahl = new QComboBox(box);
    cmbVorwahl->setObjectName(QStringLiteral("cmbVorwahl"));
    cmbVorwahl->setIconSize(QSize(16, 16));
    cmbVorwahl->setMaxVisibleItems(16);
    cmbVorwahl->setFixedWidth(108);
    txtNummer = new QLineEdit(box);
    txtNummer->setObjectName(QStringLiteral("txtNummer"));
    txtNummer->setToolTip(RecipientCheck::kNumberTooltip);
    tbPhonebook = makeButton(QString(), "tbPhonebook", box);
    tbPhonebook->setToolTip(QStringLiteral("Öffnet das Telefonbuch"));
    Label5->setBuddy(cmbVorwahl);

    Label14 = makeLabel(QStringLiteral("Nummer im Telefonbuch speichern als"), "Label14", box);
    chkPrivat = new QCheckBox(QStringLiteral("privat"), box);
    chkPrivat->setObjectName(QStringLiteral("chkPrivat"));
    // Only the program grays it (while "öffentlich" is checked); a click just toggles it.
    chkPrivat->setCheckState(Qt::Checked);
    chkPublic = new QCheckBox(QStringLiteral("öffentlich"), box);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));

    auto* numberRow = new QHBoxLayout();
    numberRow->setSpacing(4);
    numberRow->addWidget(cmbVorwahl);
    numberRow->addWidget(txtNummer, 1);
    numberRow->addWidget(tbPhonebook);
    auto* bookRow = new QHBoxLayout();
    bookRow->setSpacing(10);
    bookRow->addWidget(chkPrivat);
    bookRow->addWidget(chkPublic);
    bookRow->addStretch();

    g->addWidget(Label4, 0, 0);
    g->addWidget(cmbName, 0, 1);
    g->addWidget(Label5, 1, 0);
    g->addLayout(numberRow, 1, 1);
    g->addWidget(Label14, 2, 0, 1, 2);
    g->addLayout(bookRow, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnMinimumWidth(0, 92);
    return box;
}

QWidget* frmMain::buildMessage() {
    auto* box = new QWidget(m_surface);
    box->setObjectName(QStringLiteral("messageArea"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(3);

    // "Nachricht" and, in bulk mode, the placeholder buttons on the same line.
    auto* top = new QHBoxLayout();
    top->setSpacing(2);
    Label15 = makeLabel(QStringLiteral("Nachricht"), "Label15", box);
    boxVariablesToolbar = makeBox("boxVariablesToolbar", box);
    auto* ph = new QHBoxLayout(boxVariablesToolbar);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->setSpacing(1);
    Label1 = makeLabel(QStringLiteral("Platzhalter"), "Label1", boxVariablesToolbar);
    tbReplaceName = makeButton(QStringLiteral("%name%"), "tbReplaceName", boxVariablesToolbar);
    tbReplaceFrei1 = makeButton(QStringLiteral("%frei1%"), "tbReplaceFrei1", boxVariablesToolbar);
    tbReplaceFrei2 = makeButton(QStringLiteral("%frei2%"), "tbReplaceFrei2", boxVariablesToolbar);
    ph->addWidget(Label1);
    ph->addSpacing(4);
    ph->addWidget(tbReplaceName);
    ph->addWidget(tbReplaceFrei1);
    ph->addWidget(tbReplaceFrei2);
    QSizePolicy keep = boxVariablesToolbar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    boxVariablesToolbar->setSizePolicy(keep);
    boxVariablesToolbar->hide();
    top->addWidget(Label15);
    top->addStretch();
    top->addWidget(boxVariablesToolbar);
    v->addLayout(top);

    txtSMS = new SmsTextEdit(box);
    txtSMS->setObjectName(QStringLiteral("txtSMS"));
    txtSMS->setFixedHeight(112);
    Label15->setBuddy(txtSMS);
    v->addWidget(txtSMS);

    boxReuseLastSMS = makeBox("boxReuseLastSMS", box);
    auto* rl = new QHBoxLayout(boxReuseLastSMS);
    rl->setContentsMargins(0, 0, 0, 0);
    lblReuseText =
        new LinkLabel(QStringLiteral("Klicken Sie hier um den Text der letzten SMS nochmals zu verwenden"),
                      boxReuseLastSMS);
    lblReuseText->setObjectName(QStringLiteral("lblReuseText"));
    QFont uf = lblReuseText->font();
    uf.setUnderline(true);
    lblReuseText->setFont(uf);
    setTextColour(lblReuseText, QColor(110, 110, 110));
    rl->addWidget(lblReuseText);
    rl->addStretch();
    QSizePolicy keepReuse = boxReuseLastSMS->sizePolicy();
    keepReuse.setRetainSizeWhenHidden(true);
    boxReuseLastSMS->setSizePolicy(keepReuse);
    boxReuseLastSMS->hide();
    v->addWidget(boxReuseLastSMS);

    auto* opt = new QHBoxLayout();
    opt->setSpacing(6);
    Label2 = makeLabel(QStringLiteral("Sendeoptionen"), "Label2", box);
    optionsBar = new OptionsBar(box);
    optionsBar->setObjectName(QStringLiteral("optionsBar"));
    optionsBar->addPanel(QStringLiteral("absender"), QStringLiteral("Absenderkennung "),
                         QStringLiteral("SMS mit eigener Absenderkennung verschicken"));
    optionsBar->addPanel(QStringLiteral("antwort"), QStringLiteral("Antwort "),
                         QStringLiteral("Der Empfänger kann auf die SMS antworten."));
    optionsBar->addPanel(QStringLiteral("einlieferung"), QStringLiteral("Einlieferung "),
                         QStringLiteral("Einlieferung in das Gateways per eMail bestätigen"));
    opt->addWidget(Label2);
    opt->addWidget(optionsBar);
    opt->addStretch();
    v->addLayout(opt);
    return box;
}

QWidget* frmMain::buildSignatures() {
    boxSignaturen = makeBox("boxSignaturen", m_surface);
    auto* v = new QVBoxLayout(boxSignaturen);
    v->setContentsMargins(0, 2, 0, 0);
    v->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setSpacing(1);
    Label17 = makeLabel(QStringLiteral("Signaturen"), "Label17", boxSignaturen);
    tbAddSignature = makeButton(QString(), "tbAddSignature", boxSignaturen);
    tbEditSignature = makeButton(QString(), "tbEditSignature", boxSignaturen);
    tbDeleteSignature = makeButton(QString(), "tbDeleteSignature", boxSignaturen);
    tbAddSignature->setToolTip(QStringLiteral("Neue Signatur"));
    tbEditSignature->setToolTip(QStringLiteral("Signatur bearbeiten"));
    tbDeleteSignature->setToolTip(QStringLiteral("Signatur löschen"));
    top->addWidget(Label17);
    top->addStretch();
    top->addWidget(tbAddSignature);
    top->addWidget(tbEditSignature);
    top->addWidget(tbDeleteSignature);
    v->addLayout(top);

    lvSignaturen = new QListWidget(boxSignaturen);
    lvSignaturen->setObjectName(QStringLiteral("lvSignaturen"));
    lvSignaturen->setIconSize(QSize(16, 16));
    lvSignaturen->setFixedHeight(64);
    lvSignaturen->setContextMenuPolicy(Qt::CustomContextMenu);
    lvSignaturen->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(lvSignaturen);

    mnuSigPopup = new QMenu(this);
    mnuSigPopup->setObjectName(QStringLiteral("mnuSigPopup"));
    return boxSignaturen;
}

QWidget* frmMain::buildCounters() {
    auto* box = new QWidget(m_surface);
    box->setObjectName(QStringLiteral("counterArea"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 2, 0, 0);
    v->setSpacing(4);

    auto* single = new QHBoxLayout();
    single->setSpacing(5);
    Label6 = makeLabel(QStringLiteral("Zeichen"), "Label6", box);
    txtZeichen = makeCounter("txtZeichen", box);
    Label9 = makeLabel(QStringLiteral("Anzahl SMS"), "Label9", box);
    txtAnzahlSMS = makeCounter("txtAnzahlSMS", box, Qt::AlignLeft);
    Label3 = makeLabel(QStringLiteral("Credits pro SMS"), "Label3", box);
    txtKostenProSMS = makeCounter("txtKostenProSMS", box);
    single->addWidget(Label6);
    single->addWidget(txtZeichen);
    single->addStretch();
    single->addWidget(Label9);
    single->addWidget(txtAnzahlSMS);
    single->addStretch();
    single->addWidget(Label3);
    single->addWidget(txtKostenProSMS);
    v->addLayout(single);

    boxPlatzhalter = makeBox("boxPlatzhalter", box);
    auto* bulk = new QHBoxLayout(boxPlatzhalter);
    bulk->setContentsMargins(0, 0, 0, 0);
    bulk->setSpacing(5);
    Label20 = makeLabel(QStringLiteral("Zeichen"), "Label20", boxPlatzhalter);
    txtZeichenMultiSMS = makeCounter("txtZeichenMultiSMS", boxPlatzhalter);
    Label21 = makeLabel(QStringLiteral("Anzahl SMS"), "Label21", boxPlatzhalter);
    txtAnzahlMultiSMS = makeCounter("txtAnzahlMultiSMS", boxPlatzhalter);
    Label18 = makeLabel(QStringLiteral("SMS pro Nachricht"), "Label18", boxPlatzhalter);
    txtAnzahlProNachricht = makeCounter("txtAnzahlProNachricht", boxPlatzhalter, Qt::AlignLeft);
    bulk->addWidget(Label20);
    bulk->addWidget(txtZeichenMultiSMS);
    bulk->addStretch();
    bulk->addWidget(Label21);
    bulk->addWidget(txtAnzahlMultiSMS);
    bulk->addStretch();
    bulk->addWidget(Label18);
    bulk->addWidget(txtAnzahlProNachricht);
    boxPlatzhalter->hide();
    v->addWidget(boxPlatzhalter);

    auto* balance = new QGridLayout();
    balance->setContentsMargins(0, 4, 0, 0);
    balance->setHorizontalSpacing(6);
    balance->setVerticalSpacing(1);
    Label16 = makeLabel(QStringLiteral("Guthaben"), "Label16", box);
    QFont bold = Label16->font();
    bold.setBold(true);
    Label16->setFont(bold);
    lblCredits = makeLabel(CreditBalance::kNotLoggedIn, "lblCredits", box);
    lblCredits->setFont(bold);
    lblBuyCredits = new LinkLabel(CreditBalance::kBuyCredits, box);
    lblBuyCredits->setObjectName(QStringLiteral("lblBuyCredits"));
    QFont uf = lblBuyCredits->font();
    uf.setUnderline(true);
    lblBuyCredits->setFont(uf);
    setTextColour(lblBuyCredits, QColor(0, 0, 255));
    balance->addWidget(Label16, 0, 0);
    balance->addWidget(lblCredits, 0, 1);
    balance->addWidget(lblBuyCredits, 1, 0, 1, 2);
    balance->setColumnStretch(1, 1);
    v->addLayout(balance);
    return box;
}

QWidget* frmMain::buildFooter() {
    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("footer"));
    auto* v = new QVBoxLayout(foot);
    v->setContentsMargins(12, 2, 12, 6);
    v->setSpacing(1);

    auto* update = new QHBoxLayout();
    update->setSpacing(4);
    picUpdate = new LinkLabel(QString(), foot);
    picUpdate->setObjectName(QStringLiteral("picUpdate"));
    picUpdate->setFixedSize(16, 16);
    lblUpdate =
        new LinkLabel(QStringLiteral("Es gibt eine neue Version. Zum Update bitte hier klicken."), foot);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    setTextColour(lblUpdate, QColor(0, 0, 255));
    for (QWidget* w : {static_cast<QWidget*>(picUpdate), static_cast<QWidget*>(lblUpdate)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
        w->hide();
    }
    update->addWidget(picUpdate);
    update->addWidget(lblUpdate);
    update->addStretch();
    v->addLayout(update);

    auto* line = new QHBoxLayout();
    lblVersion = makeLabel(QStringLiteral("Version"), "lblVersion", foot);
    lblCopyright = makeLabel(QString(), "lblCopyright", foot);
    for (QLabel* l : {lblVersion, lblCopyright}) {
        QFont f = l->font();
        f.setPointSizeF(7);
        l->setFont(f);
        l->setEnabled(false);
    }
    line->addWidget(lblVersion);
    line->addStretch();
    line->addWidget(lblCopyright);
    v->addLayout(line);
    return foot;
}

void frmMain::applyPictures() {
    const auto setPics = [](ToolbarButton* b, const QString& name, int size) {
        b->setPicture(MainPictures::pixmap(name, size, size));
        b->setPictureHover(MainPictures::hover(name, size, size));
    };
    setPics(tbSend, QStringLiteral("send"), 24);
    setPics(tbTerminversand, QStringLiteral("schedule"), 24);
    setPics(tbMultiSMS, QStringLiteral("multisms"), 24);
    setPics(tbAdmin, QStringLiteral("web"), 24);
    setPics(tbGesendet, QStringLiteral("sent"), 24);
    setPics(tbOptions, QStringLiteral("options"), 24);
    setPics(tbHelp, QStringLiteral("help"), 24);
    setPics(tbPhonebook, QStringLiteral("phonebook"), 16);
    setPics(tbAddSignature, QStringLiteral("sigadd"), 16);
    setPics(tbEditSignature, QStringLiteral("sigedit"), 16);
    setPics(tbDeleteSignature, QStringLiteral("sigdelete"), 16);
    setPics(tbReplaceName, QStringLiteral("placeholder"), 12);
    setPics(tbReplaceFrei1, QStringLiteral("placeholder"), 12);
    setPics(tbReplaceFrei2, QStringLiteral("placeholder"), 12);
    imgInformation->setPixmap(MainPictures::pixmap(QStringLiteral("information"), 16, 16));
    imgWarning->setPixmap(MainPictures::pixmap(QStringLiteral("warning"), 16, 16));
    picUpdate->setPixmap(MainPictures::pixmap(QStringLiteral("update"), 16, 16));
    renderBuiltInHeader();
}

void frmMain::wireUi() {
    connect(tbSend, &ToolbarButton::Click, this, &frmMain::sendAction);
    connect(tbTerminversand, &ToolbarButton::Click, this, &frmMain::showTimeControl);
    connect(tbMultiSMS, &ToolbarButton::Click, this, [this] {
        if (m_isMultiSmsMode)
            disableMultiSMS();
        else
            enterMultiSMS();
    });
    connect(tbAdmin, &ToolbarButton::Click, this, [] { tools::openInBrowser(mUrls::instance().Homepage()); });
    connect(tbOptions, &ToolbarButton::Click, this, &frmMain::showOptionen);
    connect(tbHelp, &ToolbarButton::Click, this, &frmMain::showHelp);
    // The help button has no caption to take a letter; F1 is where help is looked for.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &frmMain::showHelp);
    connect(tbGesendet, &ToolbarButton::Click, this, &frmMain::showJournal);
    connect(tbPhonebook, &ToolbarButton::Click, this, &frmMain::togglePhonebook);
    connect(tbReplaceName, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%name% ")); });
    connect(tbReplaceFrei1, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%frei1% ")); });
    connect(tbReplaceFrei2, &ToolbarButton::Click, this,
            [this] { insertIntoMessage(QStringLiteral("%frei2% ")); });

    connect(cmbVorwahl, qOverload<int>(&QComboBox::activated), this, [this] { onPrefixChosen(); });
    connect(txtNummer, &QLineEdit::textChanged, this, &frmMain::onNumberChanged);
    connect(cmbName, qOverload<int>(&QComboBox::activated), this, &frmMain::onHistoryChosen);
    connect(chkPublic, &QCheckBox::stateChanged, this, &frmMain::onPublicChanged);
    connect(txtSMS, &QPlainTextEdit::textChanged, this, &frmMain::onTextChanged);
    connect(optionsBar, &OptionsBar::panelClicked, this, &frmMain::onOptionsPanelClicked);
    connect(lblReuseText, &LinkLabel::clicked, this, &frmMain::onReuseClicked);
    connect(lblBuyCredits, &LinkLabel::clicked, this, &frmMain::showBuyCredits);
    connect(lblUpdate, &LinkLabel::clicked, this, &frmMain::startUpdater);
    connect(picUpdate, &LinkLabel::clicked, this, &frmMain::startUpdater);

    connect(lvSignaturen, &QListWidget::itemDoubleClicked, this, [this] { onSignatureDoubleClicked(); });
    connect(lvSignaturen, &QWidget::customContextMenuRequested, this, &frmMain::onSignaturePopup);
    connect(tbAddSignature, &ToolbarButton::Click, this, &frmMain::addSignature);
    connect(tbEditSignature, &ToolbarButton::Click, this, &frmMain::editSignature);
    connect(tbDeleteSignature, &ToolbarButton::Click, this, &frmMain::deleteSignature);

    connect(m_sender, &SendController::requestEnded, this, &frmMain::onRequestEnded);
    connect(m_sender, &SendController::timedOut, this, &frmMain::onTimeout);
    connect(tmCredits, &QTimer::timeout, this, &frmMain::onCreditsTick);
    connect(m_tray, &TrayHost::leftClicked, this, &frmMain::SysTrayMouseEventHandler);

    // Leaving the number field with a text that is not a number puts the focus back.
    txtNummer->installEventFilter(this);

    // Balloon tips follow the mouse over these controls; the bare surface ends them.
    for (QWidget* w : std::initializer_list<QWidget*>{lblUpdate, picUpdate, lblCredits, lvSignaturen,
                                                      lvSignaturen->viewport(), chkPrivat, chkPublic}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool bare = w == m_surface || w == boxPlatzhalter ||
                          (w->metaObject() == &QWidget::staticMetaObject && w->layout() != nullptr);
        if (bare) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
            m_bareSurfaces.insert(w);
        }
    }
    setMouseTracking(true);
    installEventFilter(this);
}

// ---- Load -----------------------------------------------------------------------------

void frmMain::load(frmSplash* splash) {
    m_splash = splash;
    m_loadStep = 0;
    applyProxySettings();
    nextLoadStep();
}

// Each step is announced, left on the splash for its pause (window events run meanwhile), and
// then run. The update check waits for the service; the steps after it go on from its answer.
QList<frmMain::LoadStep> frmMain::loadSteps() {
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
             m_lastStartTime.clear();
             m_creditsTicks = 0;
         }},
    };
}

void frmMain::nextLoadStep() {
    if (m_loaded || m_loadStep < 0)
        return;
    const QList<LoadStep> steps = loadSteps();
    if (m_loadStep >= steps.size()) {
        m_loaded = true;
        emit loaded();
        return;
    }
    const LoadStep step = steps.at(m_loadStep);
    if (m_splash)
        m_splash->info(step.text);
    QTimer::singleShot(m_splash ? frmSplash::pauseMs() : 0, this, [this, step] {
        ++m_loadStep;
        step.run();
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
    m_credits = -1;
}

void frmMain::restorePosition() {
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    const QSize frame = frameGeometry().size().expandedTo(size());
    const auto coordinate = [](const QString& stored, int fallback) {
        bool ok = false;
        const double v = tools::numericValue(stored, &ok);
        if (!ok || v < 0)
            return fallback;
        return int(v / kTwipsPerPixel);
    };
    const int x = coordinate(ToolRegistry::getValue(appKey(), QStringLiteral("x")), -1);
    const int y = coordinate(ToolRegistry::getValue(appKey(), QStringLiteral("y")), -1);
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
    const QPoint offset = pos() - frame.topLeft();
    QPoint topLeft = frame.topLeft();
    if (m_centreX)
        topLeft.setX(screen.x() + (screen.width() - frame.width()) / 2);
    if (m_centreY)
        topLeft.setY(screen.y() + (screen.height() - frame.height()) / 2);
    move(topLeft + offset);
    m_centreX = m_centreY = false;
}

void frmMain::showVersion() {
    lblVersion->setText(QStringLiteral("Version %1").arg(EmbeddedVersion::text()));
    qCDebug(lcStart).noquote() << "Hauptfenster zeigt" << lblVersion->text();
}

void frmMain::applyBranding() {
    const QString builtInCopyright = QStringLiteral("2024 Velmora Kommunikation");
    lblCopyright->setText(QStringLiteral("© ") + builtInCopyright);
    setWindowTitle(Branding::productName());
    if (!Branding::hasOemInf())
        return;

    const QString headerPicture = Branding::oemValue(QStringLiteral("Images"), QStringLiteral("Header"));
    if (!headerPicture.isEmpty()) {
        const QPixmap pm(tools::programDir() + QLatin1Char('/') + headerPicture);
        if (!pm.isNull()) { // a missing or broken file keeps the built-in picture
            header->setPixmap(pm);
            m_oemHeader = true;
        }
    }

    const auto colour = [](const QString& key, const char* fallback) {
        return OleColorPalette::fromText(
            Branding::oemValue(QStringLiteral("Colors"), key, QString::fromLatin1(fallback)));
    };
    const QColor headerColour = colour(QStringLiteral("Header"), "-2147483643");
    if (headerColour.isValid())
        setTextColour(lblHeader, headerColour);
    const QColor infoColour = colour(QStringLiteral("HeaderInfo"), "-2147483643");
    if (infoColour.isValid())
        setTextColour(lblHeaderInfo, infoColour);
    const QColor back = colour(QStringLiteral("Background"), "-2147483633");
    if (back.isValid()) {
        setBackground(this, back);
        for (QWidget* w :
             std::initializer_list<QWidget*>{chkPrivat, chkPublic, boxSignaturen, boxVariablesToolbar,
                                             boxPlatzhalter, lblUpdate, picUpdate})
            setBackground(w, back);
        for (ToolbarButton* b : {tbSend, tbTerminversand, tbAdmin, tbGesendet, tbHelp, tbMultiSMS, tbOptions,
                                 tbPhonebook, tbAddSignature, tbDeleteSignature, tbEditSignature,
                                 tbReplaceFrei1, tbReplaceFrei2, tbReplaceName})
            b->setThemedBackColor(back);
    }

    lblCopyright->setText(QStringLiteral("© ") + Branding::oemValue(QStringLiteral("Strings"),
                                                                    QStringLiteral("Copyright"),
                                                                    builtInCopyright));
    if (Branding::oemValue(QStringLiteral("Common"), QStringLiteral("HideHeaderStrings"),
                           QStringLiteral("false")) == QLatin1String("true")) {
        lblHeader->hide();
        lblHeaderInfo->hide();
    }
}

void frmMain::fillPrefixList() {
    cmbVorwahl->clear();
    for (const PrefixEntry& e : PrefixTable::entries())
        cmbVorwahl->addItem(QIcon(MainPictures::pixmap(e.picture, 16, 16)), e.text, e.key);
    cmbVorwahl->setCurrentIndex(-1);
}

void frmMain::loadSignatures() {
    mSignaturen::loadSignatures(lvSignaturen);
}

// One query at a time: a refresh due while one is under way runs once that one has ended, so
// the figure shown is never older than the last send.
void frmMain::refreshCredits() {
    if (m_creditsRequest) {
        m_creditsAgain = true;
        return;
    }
    m_creditsAgain = false;
    const QString url =
        CreditBalance::queryUrl(mUrls::instance().SmsCount(), mOptionen::instance().Username());
    m_creditsRequest = m_iNet2->get(url);
    connect(m_creditsRequest, &FetchRequest::finished, this, &frmMain::showCredits);
}

void frmMain::showCredits(const FetchResult& r) {
    m_creditsRequest = nullptr;
    const CreditBalance::Display d = r.ok ? CreditBalance::fromReply(r.text()) : CreditBalance::failed();
    lblCredits->setText(d.caption);
    if (d.enabled.has_value())
        lblCredits->setEnabled(*d.enabled);
    setTextColour(lblCredits, d.darkRed ? kDarkRed : QApplication::palette().color(QPalette::ButtonText));
    lblBuyCredits->setVisible(d.buyLinkVisible);
    m_credits = d.balance;
    emit creditsRefreshed();
    if (m_creditsAgain)
        refreshCredits();
}

void frmMain::loadRecipientHistory() {
    m_history = std::make_unique<clsMRU>();
    m_history->setMax(RecipientHistory::kMaxEntries);
    m_history->ReadSettings();
    fillHistoryCombo();
    delete m_tip;
    m_tip = new CTooltip();
    m_tip->setStyle(1);
    m_tip->setIcon(CTooltip::InfoIcon);
}

void frmMain::fillHistoryCombo() {
    const QString typed = cmbName->currentText();
    cmbName->clear();
    if (m_history) {
        const QIcon user(MainPictures::pixmap(QString::fromLatin1(RecipientHistory::kPicture), 16, 16));
        for (const QString& entry : m_history->entries()) {
            if (entry.isEmpty())
                continue;
            const RecipientHistory::Item item = RecipientHistory::itemFor(entry);
            cmbName->addItem(user, item.text, item.value);
        }
    }
    cmbName->setCurrentIndex(-1);
    cmbName->setEditText(typed);
}

void frmMain::setOptionsBar() {
    const cOptionen& o = mOptionen::instance();
    optionsBar->setInset(QStringLiteral("absender"), o.isAbsenderkennung());
    optionsBar->setInset(QStringLiteral("antwort"), o.isAntwortEnabled());
    optionsBar->setInset(QStringLiteral("einlieferung"), o.isControlEmail());
    updateCostPerSms();
}

void frmMain::restoreSession() {
    const QString prefix = ToolRegistry::getValue(appKey(), QStringLiteral("lastPrefix"));
    cmbVorwahl->setCurrentIndex(prefix.isEmpty() ? -1 : PrefixTable::indexOfKey(prefix));
    txtNummer->setText(ToolRegistry::getValue(appKey(), QStringLiteral("lastNumber")));
    txtSMS->setText(ToolRegistry::getValue(appKey(), QStringLiteral("lastText")));
    // The change handlers ran for what changed; the counters also for an unchanged text.
    recalcSmsSize();
}

void frmMain::installTrayIcon() {
    m_tray->addTrayIcon(windowIcon(), Branding::productName());
}

// ---- Header line ----------------------------------------------------------------------

void frmMain::showHeaderWarning(const QString& text) {
    imgInformation->hide();
    lblHeaderInfo->setText(text);
    imgWarning->show();
}

void frmMain::clearHeaderWarning() {
    imgWarning->hide();
    lblHeaderInfo->setText(builtInHeaderLine());
}

void frmMain::showHeaderInfo(const QString& text) {
    lblHeaderInfo->setText(text);
    imgInformation->show();
}

void frmMain::hideHeaderInfoIcon() {
    imgInformation->hide();
}

QString frmMain::headerLine() const {
    return lblHeaderInfo->text();
}

// ---- Fields ---------------------------------------------------------------------------

void frmMain::markField(QWidget* field, bool marked) {
    QPalette p = field->palette();
    const QColor normal = QApplication::palette().color(QPalette::Base);
    p.setColor(QPalette::Base, marked ? kMarkColour : normal);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        p.setColor(QPalette::Button, marked ? kMarkColour : QApplication::palette().color(QPalette::Button));
        if (combo->lineEdit()) {
            QPalette lp = combo->lineEdit()->palette();
            lp.setColor(QPalette::Base, marked ? kMarkColour : normal);
            combo->lineEdit()->setPalette(lp);
        }
    }
    field->setPalette(p);
    field->setProperty("marked", marked);
}

bool frmMain::isMarked(const QWidget* field) {
    return field->property("marked").toBool();
}

QString frmMain::recipientName() const {
    return cmbName->currentText();
}

QString frmMain::chosenPrefixKey() const {
    return cmbVorwahl->currentIndex() < 0 ? QString() : cmbVorwahl->currentData().toString();
}

QString frmMain::numberText() const {
    return txtNummer->text();
}

QString frmMain::smsText() const {
    return txtSMS->text();
}

void frmMain::setSmsText(const QString& text) {
    txtSMS->setText(text);
}

void frmMain::insertIntoMessage(const QString& text) {
    txtSMS->insertAtCaret(text);
    txtSMS->setFocus();
}

void frmMain::setRecipient(const QString& name, const QString& prefixKey, const QString& number) {
    cmbName->setEditText(name);
    cmbVorwahl->setCurrentIndex(PrefixTable::indexOfKey(prefixKey));
    markField(cmbVorwahl, false);
    txtNummer->setText(number);
    onNumberChanged();
}

void frmMain::setPhonebookFlags(bool privat, bool oeffentlich) {
    chkPrivat->setCheckState(privat ? Qt::Checked : Qt::Unchecked);
    chkPrivat->setTristate(false);
    chkPublic->setChecked(oeffentlich);
}

void frmMain::onPrefixChosen() {
    markField(cmbVorwahl, false);
    txtNummer->setFocus();
    if (cmbVorwahl->currentIndex() < 0)
        return;
    const RecipientCheck::PrefixChoiceResult r = RecipientCheck::prefixChosen(chosenPrefixKey());
    if (r.world)
        showHeaderInfo(r.headerInfo);
    else
        hideHeaderInfoIcon();
    txtNummer->setToolTip(r.numberTooltip);
    updateCostPerSms();
}

void frmMain::onNumberChanged() {
    clearHeaderWarning();
    markField(txtNummer, false);
    const RecipientCheck::NumberCheckResult r =
        RecipientCheck::numberChanged(chosenPrefixKey(), txtNummer->text());
    if (r.markNummer)
        markField(txtNummer, true);
    if (!r.headerWarning.isEmpty())
        showHeaderWarning(r.headerWarning);
    updateCostPerSms();
}

void frmMain::onHistoryChosen(int index) {
    if (index < 0)
        return;
    const RecipientHistory::Selection s = RecipientHistory::parseValue(cmbName->itemData(index).toString());
    if (!s.ok)
        return; // written by hand into the store; nothing to apply
    cmbVorwahl->setCurrentIndex(PrefixTable::indexOfKey(s.key));
    txtNummer->setText(s.number);
    onNumberChanged();
}

void frmMain::onPublicChanged() {
    if (chkPublic->isChecked()) {
        chkPrivat->setCheckState(Qt::PartiallyChecked);
        chkPrivat->setEnabled(false);
    } else {
        chkPrivat->setCheckState(Qt::Checked);
        chkPrivat->setTristate(false);
        chkPrivat->setEnabled(!m_isMultiSmsMode);
    }
}

void frmMain::onTextChanged() {
    boxReuseLastSMS->hide();
    recalcSmsSize();
}

void frmMain::recalcSmsSize() {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    SmsSizing::BulkFigures figures;
    if (m_isMultiSmsMode && m_bulk) {
        figures.maxNameSize = m_bulk->maxNameSize();
        figures.maxFrei1Size = m_bulk->maxFrei1Size();
        figures.maxFrei2Size = m_bulk->maxFrei2Size();
        figures.entryCount = m_bulk->entryCount();
    }
    const SmsSizing::Counters c = SmsSizing::recalcSmsSize(txtSMS->text(), options.longSmsApplies(), figures);
    if (!c.tooLong) {
        markField(txtSMS, false);
        clearHeaderWarning();
        tbSend->setEnabled(true);
    } else {
        markField(txtSMS, true);
        showHeaderWarning(SmsSizing::kTooLongWarning);
        tbSend->setEnabled(false);
    }
    if (!m_isMultiSmsMode) {
        txtZeichen->setText(QString::number(c.size));
        txtAnzahlSMS->setText(QString::number(c.smsCount));
    } else {
        txtZeichenMultiSMS->setText(QString::number(c.expandedSize));
        txtAnzahlProNachricht->setText(QString::number(c.smsPerMessage));
        txtAnzahlMultiSMS->setText(QString::number(c.bulkSmsTotal));
    }
}

int frmMain::calcSmsSize(const QString& text) {
    return SmsSizing::calcSmsSize(text);
}

void frmMain::updateCostPerSms() {
    const SendOptions options = SendOptions::from(mOptionen::instance());
    txtKostenProSMS->setText(
        QString::number(SmsCost::updateCostPerSms(options, chosenPrefixKey(), txtNummer->text())));
}

void frmMain::onOptionsPanelClicked(const QString& key) {
    cOptionen& o = mOptionen::instance();
    const bool inset = optionsBar->isInset(key);
    if (key == QLatin1String("absender")) {
        o.setIsAbsenderkennung(inset);
        if (inset) {
            o.setIsAntwortEnabled(false);
            setOptionsBar();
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
    o.save();
    updateCostPerSms();
    recalcSmsSize();
}

void frmMain::onReuseClicked() {
    txtSMS->setText(m_lastSmsText);
    boxReuseLastSMS->hide();
}

// ---- Signatures -----------------------------------------------------------------------

void frmMain::onSignatureDoubleClicked() {
    if (QListWidgetItem* item = lvSignaturen->currentItem(); item && item->isSelected())
        insertIntoMessage(mSignaturen::textOf(item));
}

void frmMain::onSignaturePopup(const QPoint& pos) {
    const bool selected = lvSignaturen->currentItem() && lvSignaturen->currentItem()->isSelected();
    mnuSigPopup->clear();
    mnuSigPopup->addAction(QStringLiteral("Neue Signatur"), this, &frmMain::addSignature);
    mnuSigPopup->addAction(QStringLiteral("Signatur bearbeiten"), this, &frmMain::editSignature)
        ->setEnabled(selected);
    mnuSigPopup->addSeparator();
    mnuSigPopup->addAction(QStringLiteral("Signatur löschen"), this, &frmMain::deleteSignature)
        ->setEnabled(selected);
    mnuSigPopup->popup(lvSignaturen->viewport()->mapToGlobal(pos));
}

void frmMain::addSignature() {
    frmSignaturen dialog(lvSignaturen, this);
    dialog.showNew();
}

void frmMain::editSignature() {
    QListWidgetItem* item = lvSignaturen->currentItem();
    if (!item || !item->isSelected())
        return;
    frmSignaturen dialog(lvSignaturen, this);
    dialog.showEdit(lvSignaturen->row(item) + 1);
}

void frmMain::deleteSignature() {
    QListWidgetItem* item = lvSignaturen->currentItem();
    if (!item || !item->isSelected())
        return;
    delete lvSignaturen->takeItem(lvSignaturen->row(item));
    saveSignatures();
}

void frmMain::saveSignatures() {
    mSignaturen::saveSignatures(lvSignaturen);
}

// ---- Sending --------------------------------------------------------------------------

bool frmMain::validateInput() {
    clearHeaderWarning();
    markField(cmbName, false);
    markField(cmbVorwahl, false);
    markField(txtSMS, false);
    const RecipientCheck::InputCheckResult r = RecipientCheck::validateInput(
        m_isMultiSmsMode, cmbVorwahl->currentIndex() >= 0, txtNummer->text(), smsText());
    if (r.markVorwahl)
        markField(cmbVorwahl, true);
    if (r.markNummer)
        markField(txtNummer, true);
    if (r.markSms)
        markField(txtSMS, true);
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
    if (m_bulk && m_bulk->refuseWhileRunning())
        return;
    if (!validateInput())
        return;
    cOptionen& o = mOptionen::instance();
    const QString password =
        o.kennwort().isEmpty() ? frmLogin::askForPassword(o.Username(), this) : o.kennwort();
    const SendOptions options = SendOptions::from(o);
    const int cost = SmsCost::balanceCheckCost(options);
    recalcSmsSize();
    boxReuseLastSMS->hide();

    if (m_isMultiSmsMode) {
        const qint64 needed = qint64(cost) * txtAnzahlMultiSMS->text().toLongLong();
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
        m_sender->beginAction(password, txtAnzahlSMS->text().toInt());
        m_sender->setJob(m_currentJob);
        m_sender->setPhonebookFlags(true, false, false);
        if (m_bulk)
            m_bulk->sendMultiSMS();
        m_sender->endAction();
        return;
    }

    const qint64 needed = qint64(cost) * txtAnzahlSMS->text().toLongLong();
    if (SmsCost::balanceTooLow(m_credits, needed)) {
        Prompter::instance().message(this, Prompter::Icon::Warning, Branding::productName(),
                                     SmsCost::kSingleBalanceTooLow);
        return;
    }
    recordRecipient();
    // Local-server mode confirms once, after the last drop of this message.
    m_sender->beginAction(password, int(SendRequest::requestTexts(smsText(), options).size()));
    m_sender->setJob(m_currentJob);
    sendSingle();
    fillHistoryCombo();
    m_sender->endAction();
}

void frmMain::recordRecipient() {
    if (!m_history)
        loadRecipientHistory();
    m_history->Add(RecipientHistory::makeEntry(cmbName->currentText(), chosenPrefixKey(), txtNummer->text()));
    m_history->StoreSettings();
}

void frmMain::sendSingle() {
    m_sender->startTimeout();
    m_sender->setBusyPointer(true);
    bool known = false;
    const QString number =
        RecipientNumber::toInternationalNumber(chosenPrefixKey(), txtNummer->text(), &known);
    if (!known) {
        m_sender->stopTimeout();
        m_sender->setBusyPointer(false);
        Prompter::instance().message(this, Prompter::Icon::Critical, Branding::productName(),
                                     RecipientNumber::kUnknownPrefixMessage);
        return;
    }
    m_sender->setPhonebookFlags(false, chkPrivat->checkState() == Qt::Checked,
                                chkPublic->checkState() == Qt::Checked);
    if (!m_sender->sendMessage(number, smsText(), cmbName->currentText())) {
        // The local server's folder could not take the message: nothing more to wait for.
        m_sender->stopTimeout();
        m_sender->setBusyPointer(false);
    }
    refreshCredits();
}

// Replies of a bulk run reach its progress window directly (MultiSmsSide).
void frmMain::onReply(const QStringList& messages, const QString& sentText) {
    const QString text = GatewayReply::replyText(messages);
    if (GatewayReply::firstSuccess(messages) >= 0) {
        // The text that was sent: after the first part's reply the field is already empty.
        m_lastSmsText = sentText;
        lblReuseText->setToolTip(m_lastSmsText);
        txtSMS->setText(QString());
        boxReuseLastSMS->show();
        cmbName->setEditText(QString());
        txtNummer->clear();
        markField(txtNummer, false);
        clearHeaderWarning();
    }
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
    setScheduledJob(job);
    sendAction();
    m_lastStartTime = job.StartTime();
    clearScheduledJob();
    m_sender->setJob(std::nullopt);
}

void frmMain::onCreditsTick() {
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
    tbPhonebook->setEnabled(false);
    if (m_isPhonebookOpen)
        disposePhonebook();
    cmbName->setEditText(QStringLiteral("MultiSMS"));
    cmbName->setEnabled(false);
    txtNummer->clear();
    txtNummer->setEnabled(false);
    markField(txtNummer, false);
    clearHeaderWarning();
    cmbVorwahl->setEnabled(false);
    cmbVorwahl->setCurrentIndex(-1);
    boxPlatzhalter->show();
    boxVariablesToolbar->show();
    fitHeight();
    chkPrivat->setEnabled(false);
    chkPublic->setEnabled(false);
    if (!m_bulk)
        m_bulk = createBulkSide();
    if (m_bulk) {
        if (QWidget* w = m_bulk->bulkWindow()) {
            dockRight(w);
            w->show();
        }
    }
    m_isMultiSmsMode = true;
    recalcSmsSize();
}

void frmMain::disableMultiSMS() {
    tbPhonebook->setEnabled(true);
    if (m_bulk) {
        if (QWidget* w = m_bulk->bulkWindow())
            w->hide();
    }
    cmbName->setEditText(QString());
    cmbName->setEnabled(true);
    txtNummer->setEnabled(true);
    cmbVorwahl->setEnabled(true);
    boxPlatzhalter->hide();
    boxVariablesToolbar->hide();
    fitHeight();
    chkPrivat->setEnabled(!chkPublic->isChecked());
    chkPublic->setEnabled(true);
    m_isMultiSmsMode = false;
    recalcSmsSize();
}

// ---- Docked windows -------------------------------------------------------------------

void frmMain::dockRight(QWidget* window, bool matchHeight) {
    if (!window)
        return;
    if (!m_docked.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] { m_docked.remove(window); });
    m_docked.insert(window, matchHeight);
    moveDocked();
}

void frmMain::undock(QWidget* window) {
    m_docked.remove(window);
}

void frmMain::moveDocked() {
    const QRect outer = frameGeometry();
    for (auto it = m_docked.constBegin(); it != m_docked.constEnd(); ++it) {
        QWidget* w = it.key();
        if (it.value() && w->minimumHeight() == w->maximumHeight())
            w->setFixedHeight(height()); // a fixed border the user cannot drag
        else if (it.value())
            w->resize(w->width(), height());
        // frameGeometry and move() both address the outer frame of a top-level window.
        w->move(outer.right() + 1, outer.top());
    }
}

void frmMain::disposePhonebook() {
    if (m_phonebook) {
        undock(m_phonebook);
        m_phonebook->close();
        m_phonebook = nullptr;
    }
    m_isPhonebookOpen = false;
}

void frmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    moveDocked();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    moveDocked();
}

// ---- Tray -----------------------------------------------------------------------------

void frmMain::SysTrayMouseEventHandler() {
    if (m_inTray || isMinimized())
        restoreFromTray();
    else
        showMinimized();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_closing)
        return;
    if (isMinimized() && !m_inTray)
        hideIntoTray();
    else if (!isMinimized() && m_inTray)
        restoreFromTray(); // un-minimised by the window manager (no notification area)
}

void frmMain::hideIntoTray() {
    m_inTray = true;
    m_hiddenWithMe.clear();
    for (auto it = m_docked.constBegin(); it != m_docked.constEnd(); ++it) {
        if (it.key()->isVisible()) {
            m_hiddenWithMe.append(it.key());
            it.key()->hide();
        }
    }
    if (!m_tray->isAdded() || !TrayHost::isAvailable()) {
        // Without a notification area the window stays minimised on the task bar; hidden
        // it could never be brought back.
        emit trayStateChanged(true);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (m_inTray)
            hide();
    });
    if (!mOptionen::instance().DontDisplayMinimizeWarning()) {
        if (!m_minimizeWarning)
            m_minimizeWarning = new frmMinimizeWarning(nullptr);
        m_minimizeWarning->show();
        m_minimizeWarning->raise();
    }
    emit trayStateChanged(true);
}

void frmMain::restoreFromTray() {
    m_inTray = false;
    showNormal();
    raise();
    activateWindow();
    for (const QPointer<QWidget>& w : m_hiddenWithMe) {
        if (w)
            w->show();
    }
    m_hiddenWithMe.clear();
    moveDocked();
    emit trayStateChanged(false);
}

// ---- Balloon tips ---------------------------------------------------------------------

void frmMain::onMouseOver(QWidget* under) {
    // Labels have no window of their own: the pointer over one is over the surface below.
    bool windowless = true;
    for (QWidget* w = under; w; w = w->parentWidget()) {
        if (w == lblUpdate || w == picUpdate || w == lblCredits || w == lvSignaturen || w == chkPrivat ||
            w == chkPublic) {
            updateBalloon(w);
            return;
        }
        if (w == this || m_bareSurfaces.contains(w)) {
            if (windowless)
                updateBalloon(nullptr);
            return;
        }
        if (!qobject_cast<QLabel*>(w))
            windowless = false;
    }
}

void frmMain::updateBalloon(QWidget* over) {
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
        {lblUpdate, UpdateCheck::tipTitle(), updateText, this},
        {picUpdate, UpdateCheck::tipTitle(), updateText, picUpdate},
        {lblCredits, QStringLiteral("Guthaben"),
         QStringLiteral(
             "Zeigt Ihr verbleibendes Guthaben an.\r\nIn den 'Einstellungen' können Sie neue Credits "
             "kaufen."),
         this},
        {lvSignaturen, QStringLiteral("Signaturen"),
         QStringLiteral(
             "Signaturen können durch einen Doppelklick in die aktuelle Nachricht eingefügt werden.\r\n"
             "Um die Signaturen zu bearbeiten öffnen Sie bitte das Kontextmenü."),
         lvSignaturen},
        {chkPrivat, QStringLiteral("Privates Telefonbuch"),
         QStringLiteral("Selektieren Sie diese Häkchen wenn der Empfänger \r\nin Ihrem privaten Telefonbuch "
                        "eingetragen werden soll."),
         chkPrivat},
        {chkPublic, QStringLiteral("Öffentliches Telefonbuch"),
         QStringLiteral(
             "Selektieren Sie diese Häkchen wenn der Empfänger \r\nin Ihrem öffentlichen Telefonbuch "
             "eingetragen werden soll."),
         chkPublic},
    };
    for (const Tip& t : tips) {
        if (over == t.control) {
            if (!m_isTipShown) {
                m_tip->setTitle(t.title);
                m_tip->setTipText(t.text);
                m_tip->Create(t.tipWindow);
                m_isTipShown = true;
            }
            return;
        }
    }
    // The bare surface (or the bulk counters) ends the tip.
    if (m_isTipShown) {
        m_tip->Destroy();
        m_isTipShown = false;
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNummer && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_closing &&
            isVisible() && txtNummer->isEnabled() && RecipientCheck::keepFocusInNumber(txtNummer->text()))
            QTimer::singleShot(0, txtNummer, [this] {
                if (!m_closing && isVisible())
                    txtNummer->setFocus(Qt::OtherFocusReason);
            });
    } else if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        // The same move reaches the parents of a control that ignores it; judge it once,
        // by what lies under the pointer.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (QWidget* under = childAt(mapFromGlobal(global)))
            onMouseOver(under);
        else if (rect().contains(mapFromGlobal(global)))
            onMouseOver(this);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Closing --------------------------------------------------------------------------

void frmMain::savePosition() {
    ToolRegistry::setValue(appKey(), QStringLiteral("x"), QString::number(pos().x() * kTwipsPerPixel));
    ToolRegistry::setValue(appKey(), QStringLiteral("y"), QString::number(pos().y() * kTwipsPerPixel));
}

void frmMain::saveSession() {
    const QString prefix = chosenPrefixKey();
    if (!prefix.isEmpty())
        ToolRegistry::setValue(appKey(), QStringLiteral("lastPrefix"), prefix);
    ToolRegistry::setValue(appKey(), QStringLiteral("lastNumber"), txtNummer->text());
    ToolRegistry::setValue(appKey(), QStringLiteral("lastText"), smsText());
}

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown, the controls have their final look; the size follows what they need.
    fitHeight();
    centreAfterFit();
    renderBuiltInHeader();
}

// Drawn at the strip's real width (the window may be wider than designed), so the scaled
// picture stays sharp at any screen density.
void frmMain::renderBuiltInHeader() {
    if (!m_oemHeader)
        header->setPixmap(MainPictures::pixmap(QStringLiteral("header"), qMax(403, header->width()), 70));
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Nothing queued goes out after the close; a request on the wire may still end.
    m_sender->shutDown();
    if (m_bulk)
        m_bulk->windowClosing();
    m_closing = true;
    m_tray->removeTrayIcon();

    if (!m_inTray && !isMinimized())
        savePosition();
    saveSession();

    if (m_tip) {
        m_tip->Destroy();
        m_isTipShown = false;
    }
    if (m_bulk) {
        if (QWidget* w = m_bulk->bulkWindow())
            w->close();
    }
    disposePhonebook();
    if (m_minimizeWarning)
        m_minimizeWarning->close();
    closeSideWindows();
    event->accept();
}
