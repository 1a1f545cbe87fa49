/*
 * Builds the main window's widget tree in code and keeps the controls in public members that the
 * rest of the window works with. build() must run first: it sets m_window and surface, which the
 * section builders use as parents, and then stacks the header, the tool row, the body on surface
 * and the footer. applyPictures() and setThemedBackground() only touch controls that build()
 * created, so they must come after it. Each control's object name equals its member name.
 */
#include "ui/main/MainWidgets.h"

#include "controls/LinkLabel.h"
#include "controls/ToolbarButton.h"
#include "gateway/CreditBalance.h"
#include "gateway/RecipientCheck.h"
#include "ui/main/MainPictures.h"
#include "ui/main/OptionsBar.h"
#include "ui/main/SmsTextEdit.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace {
QLabel* makeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Counters are read-only figures, 44 pixels wide, right-aligned unless asked otherwise, and
// outside the tab chain, so focus never stops on them.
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

// A sunken horizontal line, used between the header, the tool row and the body.
QFrame* makeRule(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A box of its own for a part of the window: children stacked, no margin at the sides.
QVBoxLayout* makeArea(QWidget* box, const char* name, int top, int spacing) {
    box->setObjectName(QLatin1String(name));
    auto* v = new QVBoxLayout(box);
    // Only the top margin is set; the sides come from the surface's own margins.
    v->setContentsMargins(0, top, 0, 0);
    v->setSpacing(spacing);
    return v;
}

LinkLabel* makeLink(const QString& text, const char* name, QWidget* parent, const QColor& colour) {
    auto* l = new LinkLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    MainWidgets::setTextColour(l, colour);
    return l;
}

void underline(QWidget* w) {
    QFont f = w->font();
    f.setUnderline(true);
    w->setFont(f);
}

// Shown and hidden by the program; the rows around it must not move when it hides.
void keepPlaceWhenHidden(QWidget* w) {
    // With retainSizeWhenHidden the layout keeps reserving the widget's room while it is hidden,
    // so showing it later shifts nothing.
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
}

// Label and figure pairs spread over the row.
void fillCounterRow(QHBoxLayout* row, std::initializer_list<std::pair<QLabel*, QLineEdit*>> pairs) {
    row->setSpacing(5);
    // Stretches go only between pairs. Three pairs give label, figure, stretch, label, figure,
    // stretch, label, figure, so the first pair sits at the left edge and the last at the right.
    bool first = true;
    for (const auto& [label, figure] : pairs) {
        if (!first)
            row->addStretch();
        first = false;
        row->addWidget(label);
        row->addWidget(figure);
    }
}
} // namespace

void MainWidgets::build(QWidget* window) {
    m_window = window;
    // The outer layout has no margins or spacing, so the header and rules touch the window edges;
    // only the body and footer bring margins of their own.
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    outer->addWidget(makeRule(m_window));
    outer->addWidget(buildToolRow());
    outer->addWidget(makeRule(m_window));

    // surface must exist before the body builders run, because they parent their boxes to it.
    // BalloonTips also treats it as a bare surface.
    surface = new QWidget(m_window);
    surface->setObjectName(QStringLiteral("surface"));
    auto* body = new QVBoxLayout(surface);
    body->setContentsMargins(12, 8, 12, 6);
    body->setSpacing(6);
    body->addWidget(buildRecipient());
    body->addWidget(buildMessage());
    body->addWidget(buildSignatures());
    body->addWidget(buildCounters());
    outer->addWidget(surface);
    // The footer is parented to the window directly, outside surface.
    outer->addWidget(buildFooter());
}

QWidget* MainWidgets::buildHeader() {
    header = new QLabel(m_window);
    header->setObjectName(QStringLiteral("header"));
    // A QLabel with scaled contents and a fixed 70 pixel height: a picture set on it is stretched
    // over the whole strip, and its texts sit on top as child labels in their own layout.
    header->setFixedHeight(70);
    header->setScaledContents(true);
    setBackground(header, Qt::white);

    lblHeader = makeLabel(QStringLiteral("SMS versenden"), "lblHeader", header);
    // If this family is not installed, Qt substitutes another one and keeps the 14 point bold
    // size.
    QFont hf(QStringLiteral("Franklin Gothic Book"), 14);
    hf.setBold(true);
    lblHeader->setFont(hf);

    imgInformation = makeLabel(QString(), "imgInformation", header);
    imgWarning = makeLabel(QString(), "imgWarning", header);
    // Both icons start hidden; their pictures come from applyPictures().
    for (QLabel* icon : {imgInformation, imgWarning}) {
        icon->setFixedSize(16, 16);
        icon->hide();
    }
    lblHeaderInfo = makeLabel(frmMain::builtInHeaderLine(), "lblHeaderInfo", header);
    lblHeaderInfo->setWordWrap(true);
    // The built-in strip is dark; its texts take the window colour, as a reseller's
    // oem.inf does by default.
    for (QLabel* l : {lblHeader, lblHeaderInfo})
        setTextColour(l, QApplication::palette().color(QPalette::Base));
    lblHeaderInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* v = new QVBoxLayout(header);
    // The 64 pixel right margin narrows the width in which the info line wraps.
    v->setContentsMargins(14, 8, 64, 4);
    v->setSpacing(3);
    v->addWidget(lblHeader);
    auto* line = new QHBoxLayout();
    line->setSpacing(5);
    line->addWidget(imgInformation);
    line->addWidget(imgWarning);
    // Stretch 1 gives the info line all the width the two icons leave, so it wraps there.
    line->addWidget(lblHeaderInfo, 1);
    v->addLayout(line);
    return header;
}

QWidget* MainWidgets::buildToolRow() {
    auto* row = new QWidget(m_window);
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
    // Options and help show only a picture, so their captions are empty and their tooltips name
    // them.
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
    // The stretch pushes options and help to the right end of the row.
    h->addStretch();
    h->addWidget(tbOptions);
    h->addWidget(tbHelp);
    return row;
}

QWidget* MainWidgets::buildRecipient() {
    auto* box = new QWidget(surface);
    box->setObjectName(QStringLiteral("recipientArea"));
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);

    Label4 = makeLabel(QStringLiteral("Empfängername"), "Label4", box);
    cmbName = new QComboBox(box);
    cmbName->setObjectName(QStringLiteral("cmbName"));
    // Editable with NoInsert: a typed name stays in the edit field and is never added to the list
    // when Enter is pressed.
    cmbName->setEditable(true);
    cmbName->setInsertPolicy(QComboBox::NoInsert);
    cmbName->setIconSize(QSize(16, 16));
    Label4->setBuddy(cmbName);

    Label5 = makeLabel(QStringLiteral("Rufnummer"), "Label5", box);
    // buildNumberRow() creates cmbVorwahl, so it must run before Label5's buddy is set to it.
    QHBoxLayout* numberRow = buildNumberRow(box);
    Label5->setBuddy(cmbVorwahl);

    Label14 = makeLabel(QStringLiteral("Nummer im Telefonbuch speichern als"), "Label14", box);
    QHBoxLayout* bookRow = buildBookRow(box);

    g->addWidget(Label4, 0, 0);
    g->addWidget(cmbName, 0, 1);
    g->addWidget(Label5, 1, 0);
    g->addLayout(numberRow, 1, 1);
    // Rows 2 and 3 span both columns, so the long label and the check boxes run under both the
    // name and the number.
    g->addWidget(Label14, 2, 0, 1, 2);
    g->addLayout(bookRow, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    // Column 0 is at least 92 pixels wide and column 1 takes all spare width.
    g->setColumnMinimumWidth(0, 92);
    return box;
}

QHBoxLayout* MainWidgets::buildNumberRow(QWidget* parent) {
    cmbVorwahl = new QComboBox(parent);
    cmbVorwahl->setObjectName(QStringLiteral("cmbVorwahl"));
    cmbVorwahl->setIconSize(QSize(16, 16));
    cmbVorwahl->setMaxVisibleItems(16);
    // The prefix box keeps a fixed 108 pixels, and the number field takes the rest of the row
    // through its stretch of 1.
    cmbVorwahl->setFixedWidth(108);
    txtNummer = new QLineEdit(parent);
    txtNummer->setObjectName(QStringLiteral("txtNummer"));
    txtNummer->setToolTip(RecipientCheck::kNumberTooltip);
    tbPhonebook = makeButton(QString(), "tbPhonebook", parent);
    tbPhonebook->setToolTip(QStringLiteral("Öffnet das Telefonbuch"));
    auto* numberRow = new QHBoxLayout();
    numberRow->setSpacing(4);
    numberRow->addWidget(cmbVorwahl);
    numberRow->addWidget(txtNummer, 1);
    numberRow->addWidget(tbPhonebook);
    return numberRow;
}

QHBoxLayout* MainWidgets::buildBookRow(QWidget* parent) {
    chkPrivat = new QCheckBox(QStringLiteral("privat"), parent);
    chkPrivat->setObjectName(QStringLiteral("chkPrivat"));
    // Only the program grays it (while "öffentlich" is checked); a click just toggles it.
    chkPrivat->setCheckState(Qt::Checked);
    chkPublic = new QCheckBox(QStringLiteral("öffentlich"), parent);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    auto* bookRow = new QHBoxLayout();
    bookRow->setSpacing(10);
    bookRow->addWidget(chkPrivat);
    bookRow->addWidget(chkPublic);
    bookRow->addStretch();
    return bookRow;
}

QWidget* MainWidgets::buildMessage() {
    auto* box = new QWidget(surface);
    // Top margin 4 and spacing 3 between the title line, the text, the reuse link and the options
    // row.
    QVBoxLayout* v = makeArea(box, "messageArea", 4, 3);

    // "Nachricht" and, in bulk mode, the placeholder buttons on the same line.
    auto* top = new QHBoxLayout();
    top->setSpacing(2);
    Label15 = makeLabel(QStringLiteral("Nachricht"), "Label15", box);
    top->addWidget(Label15);
    top->addStretch();
    // buildPlaceholders() returns the box already hidden with its size retained, so the title line
    // keeps its height when the box is shown or hidden.
    top->addWidget(buildPlaceholders(box));
    v->addLayout(top);

    txtSMS = new SmsTextEdit(box);
    txtSMS->setObjectName(QStringLiteral("txtSMS"));
    // A fixed height of 112: the message field never grows with the window.
    txtSMS->setFixedHeight(112);
    Label15->setBuddy(txtSMS);
    v->addWidget(txtSMS);
    v->addWidget(buildReuseLink(box));
    v->addLayout(buildOptionsRow(box));
    return box;
}

QWidget* MainWidgets::buildPlaceholders(QWidget* parent) {
    boxVariablesToolbar = makeBox("boxVariablesToolbar", parent);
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
    // Retain the size first, then hide, so the layout reserves the box's room from the start.
    keepPlaceWhenHidden(boxVariablesToolbar);
    boxVariablesToolbar->hide();
    return boxVariablesToolbar;
}

QWidget* MainWidgets::buildReuseLink(QWidget* parent) {
    boxReuseLastSMS = makeBox("boxReuseLastSMS", parent);
    auto* rl = new QHBoxLayout(boxReuseLastSMS);
    rl->setContentsMargins(0, 0, 0, 0);
    // Grey (110, 110, 110) and underlined; the other links in the window are blue.
    lblReuseText =
        makeLink(QStringLiteral("Klicken Sie hier um den Text der letzten SMS nochmals zu verwenden"),
                 "lblReuseText", boxReuseLastSMS, QColor(110, 110, 110));
    underline(lblReuseText);
    rl->addWidget(lblReuseText);
    rl->addStretch();
    keepPlaceWhenHidden(boxReuseLastSMS);
    boxReuseLastSMS->hide();
    return boxReuseLastSMS;
}

QHBoxLayout* MainWidgets::buildOptionsRow(QWidget* parent) {
    auto* opt = new QHBoxLayout();
    opt->setSpacing(6);
    Label2 = makeLabel(QStringLiteral("Sendeoptionen"), "Label2", parent);
    optionsBar = new OptionsBar(parent);
    optionsBar->setObjectName(QStringLiteral("optionsBar"));
    // Three panels are added in this order: absender, antwort, einlieferung. Each call takes a
    // key, a caption and a tooltip text.
    optionsBar->addPanel(QStringLiteral("absender"), QStringLiteral("Absenderkennung "),
                         QStringLiteral("SMS mit eigener Absenderkennung verschicken"));
    optionsBar->addPanel(QStringLiteral("antwort"), QStringLiteral("Antwort "),
                         QStringLiteral("Der Empfänger kann auf die SMS antworten."));
    optionsBar->addPanel(QStringLiteral("einlieferung"), QStringLiteral("Einlieferung "),
                         QStringLiteral("Einlieferung in das Gateways per eMail bestätigen"));
    opt->addWidget(Label2);
    opt->addWidget(optionsBar);
    // The stretch keeps the bar at its natural width next to its label.
    opt->addStretch();
    return opt;
}

QWidget* MainWidgets::buildSignatures() {
    // Kept as a member because setThemedBackground() colours it, unlike the plain boxes of the
    // other areas.
    boxSignaturen = new QFrame(surface);
    QVBoxLayout* v = makeArea(boxSignaturen, "boxSignaturen", 2, 2);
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
    // With CustomContextMenu, a right click emits customContextMenuRequested instead of showing a
    // default menu.
    lvSignaturen->setContextMenuPolicy(Qt::CustomContextMenu);
    lvSignaturen->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(lvSignaturen);

    // Parented to the window rather than the list, so the menu lives as long as the window does.
    mnuSigPopup = new QMenu(m_window);
    mnuSigPopup->setObjectName(QStringLiteral("mnuSigPopup"));
    return boxSignaturen;
}

QWidget* MainWidgets::buildCounters() {
    auto* box = new QWidget(surface);
    QVBoxLayout* v = makeArea(box, "counterArea", 2, 4);

    Label6 = makeLabel(QStringLiteral("Zeichen"), "Label6", box);
    txtZeichen = makeCounter("txtZeichen", box);
    Label9 = makeLabel(QStringLiteral("Anzahl SMS"), "Label9", box);
    txtAnzahlSMS = makeCounter("txtAnzahlSMS", box, Qt::AlignLeft);
    Label3 = makeLabel(QStringLiteral("Credits pro SMS"), "Label3", box);
    txtKostenProSMS = makeCounter("txtKostenProSMS", box);
    auto* single = new QHBoxLayout();
    // The single-message counters share one row; only the SMS count is left-aligned.
    fillCounterRow(single, {{Label6, txtZeichen}, {Label9, txtAnzahlSMS}, {Label3, txtKostenProSMS}});
    v->addLayout(single);
    // The bulk counters sit below, hidden at first, and BalloonTips treats their box as a bare
    // surface.
    v->addWidget(buildBulkCounters(box));
    v->addLayout(buildBalance(box));
    return box;
}

QWidget* MainWidgets::buildBulkCounters(QWidget* parent) {
    boxPlatzhalter = makeBox("boxPlatzhalter", parent);
    auto* bulk = new QHBoxLayout(boxPlatzhalter);
    bulk->setContentsMargins(0, 0, 0, 0);
    Label20 = makeLabel(QStringLiteral("Zeichen"), "Label20", boxPlatzhalter);
    txtZeichenMultiSMS = makeCounter("txtZeichenMultiSMS", boxPlatzhalter);
    Label21 = makeLabel(QStringLiteral("Anzahl SMS"), "Label21", boxPlatzhalter);
    txtAnzahlMultiSMS = makeCounter("txtAnzahlMultiSMS", boxPlatzhalter);
    Label18 = makeLabel(QStringLiteral("SMS pro Nachricht"), "Label18", boxPlatzhalter);
    txtAnzahlProNachricht = makeCounter("txtAnzahlProNachricht", boxPlatzhalter, Qt::AlignLeft);
    fillCounterRow(
        bulk,
        {{Label20, txtZeichenMultiSMS}, {Label21, txtAnzahlMultiSMS}, {Label18, txtAnzahlProNachricht}});
    // Hidden without a retained size, unlike the other toggled boxes. Hiding it takes its row out
    // of the layout, so the balance moves up.
    boxPlatzhalter->hide();
    return boxPlatzhalter;
}

QGridLayout* MainWidgets::buildBalance(QWidget* parent) {
    auto* balance = new QGridLayout();
    balance->setContentsMargins(0, 4, 0, 0);
    balance->setHorizontalSpacing(6);
    balance->setVerticalSpacing(1);
    Label16 = makeLabel(QStringLiteral("Guthaben"), "Label16", parent);
    // The bold font comes from the label's own font, so only the weight changes; lblCredits gets
    // the same font.
    QFont bold = Label16->font();
    bold.setBold(true);
    Label16->setFont(bold);
    lblCredits = makeLabel(CreditBalance::kNotLoggedIn, "lblCredits", parent);
    lblCredits->setFont(bold);
    lblBuyCredits = makeLink(CreditBalance::kBuyCredits, "lblBuyCredits", parent, QColor(0, 0, 255));
    underline(lblBuyCredits);
    balance->addWidget(Label16, 0, 0);
    balance->addWidget(lblCredits, 0, 1);
    // The buy link spans both columns under the balance. Column 1 takes all spare width, so the
    // figure stays next to its label.
    balance->addWidget(lblBuyCredits, 1, 0, 1, 2);
    balance->setColumnStretch(1, 1);
    return balance;
}

QWidget* MainWidgets::buildFooter() {
    auto* foot = new QWidget(m_window);
    foot->setObjectName(QStringLiteral("footer"));
    auto* v = new QVBoxLayout(foot);
    v->setContentsMargins(12, 2, 12, 6);
    v->setSpacing(1);

    auto* update = new QHBoxLayout();
    update->setSpacing(4);
    picUpdate = new LinkLabel(QString(), foot);
    picUpdate->setObjectName(QStringLiteral("picUpdate"));
    picUpdate->setFixedSize(16, 16);
    lblUpdate = makeLink(QStringLiteral("Es gibt eine neue Version. Zum Update bitte hier klicken."),
                         "lblUpdate", foot, QColor(0, 0, 255));
    // The update picture and link start hidden with their size retained, so the footer keeps its
    // height when they appear.
    for (QWidget* w : {static_cast<QWidget*>(picUpdate), static_cast<QWidget*>(lblUpdate)}) {
        keepPlaceWhenHidden(w);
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

void MainWidgets::applyPictures() {
    // Each button gets a normal and a lit picture of the same SVG at the same size: 24 pixels for
    // the tool row, 16 for the phonebook and signature buttons, 12 for the placeholders. A missing
    // SVG yields null pixmaps for both.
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
    // The three placeholder buttons share one picture.
    setPics(tbReplaceName, QStringLiteral("placeholder"), 12);
    setPics(tbReplaceFrei1, QStringLiteral("placeholder"), 12);
    setPics(tbReplaceFrei2, QStringLiteral("placeholder"), 12);
    // The header icons and the update picture are plain 16x16 pixmaps with no hover variant.
    imgInformation->setPixmap(MainPictures::pixmap(QStringLiteral("information"), 16, 16));
    imgWarning->setPixmap(MainPictures::pixmap(QStringLiteral("warning"), 16, 16));
    picUpdate->setPixmap(MainPictures::pixmap(QStringLiteral("update"), 16, 16));
}

void MainWidgets::setThemedBackground(const QColor& back) {
    // Plain widgets get the colour as their auto-filled Window role; the toolbar buttons take it
    // through their own setThemedBackColor().
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkPrivat, chkPublic, boxSignaturen, boxVariablesToolbar, boxPlatzhalter, lblUpdate, picUpdate})
        setBackground(w, back);
    for (ToolbarButton* b :
         {tbSend, tbTerminversand, tbAdmin, tbGesendet, tbHelp, tbMultiSMS, tbOptions, tbPhonebook,
          tbAddSignature, tbDeleteSignature, tbEditSignature, tbReplaceFrei1, tbReplaceFrei2, tbReplaceName})
        b->setThemedBackColor(back);
}

void MainWidgets::setBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without autoFillBackground, a child widget would not paint its palette's Window colour.
    w->setAutoFillBackground(true);
}

void MainWidgets::setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Only the WindowText role changes, which is the role QLabel draws its text in.
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}
