/*
 * Builds a fixed-layout modal dialog for scheduling a message once or as a daily, monthly or
 * yearly series, and turns the user's choices into a job. The constructor must create the
 * controls, then connect their reactions, then load the start values, because loading relies on
 * the connected signals (choosing the yearly month builds the yearly day list). Radio buttons
 * switch which pattern panel is shown and which fields are enabled, while typing and focus-out
 * checks correct values through ScheduleDialogRules. On "Senden", choices() collects the raw field
 * texts, CronRuleBuilder::build turns them into a job and notices, and showTimeControl returns
 * that job. A static clock, shared by every dialog, supplies "now".
 */
#include "ui/schedule/frmTimeControl.h"

#include "platform/gui/Prompter.h"
#include "platform/gui/SvgPicture.h"
#include "schedule/CronRuleBuilder.h"
#include "schedule/ScheduleDialogRules.h"
#include "ui/settings/frmOptionen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A function-local static, so the clock exists on first use. It starts empty, which makes now()
// fall back to the real time.
frmTimeControl::Clock& clockSlot() {
    static frmTimeControl::Clock clock;
    return clock;
}

// Collapsed and expanded outer heights of the window, in pixels (3220 and 7195 twips).
constexpr int kCollapsedOuterHeight = 215;
// A client height is the outer height minus kCaptionHeight: 215 - 25 = 190 collapsed and 480 - 25
// = 455 expanded.
constexpr int kExpandedOuterHeight = 480;
constexpr int kWidth = 450;
constexpr int kCaptionHeight = 25;

// Only the position is given; adjustSize fits the label to its text.
QLabel* label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Returns the same pointer typed as T, so a new widget can be named, placed and assigned in one
// expression.
template <typename T> T* placed(T* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A fixed-choice list, 22 px high, whose text can only come from its items.
QComboBox* pickList(QWidget* parent, const char* name, int x, int y, int w) {
    auto* box = placed(new QComboBox(parent), name, x, y, w, 22);
    box->setEditable(false);
    return box;
}

// NoInsert keeps Enter from adding the typed text to the list as a new item.
QComboBox* typeList(QWidget* parent, const char* name, int x, int y, int w) {
    auto* box = placed(new QComboBox(parent), name, x, y, w, 22);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The typed text is checked by the window; no completion may change it behind its back.
    box->setCompleter(nullptr);
    return box;
}

} // namespace

// Replaces the clock for every later now() call in every dialog, not only the next one.
void frmTimeControl::setClock(Clock clock) {
    clockSlot() = std::move(clock);
}

QDateTime frmTimeControl::now() {
    const Clock& clock = clockSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

// The dialog is created and deleted here, so the job is copied out before the delete. Only an
// Accepted result that was not marked cancelled yields a job.
std::optional<CCronjob> frmTimeControl::showTimeControl(QWidget* owner, const QString& preset) {
    auto* dialog = new frmTimeControl(owner, preset);
    const int result = Prompter::instance().execDialog(dialog);
    std::optional<CCronjob> job;
    if (result == QDialog::Accepted && !dialog->isCancelled())
        job = dialog->job();
    delete dialog;
    return job;
}

// The dialog opens 33 px right of and 36 px below the owner's frame corner. Without an owner it
// keeps its default position.
frmTimeControl::frmTimeControl(QWidget* owner, const QString& preset)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner) {
    setObjectName(QStringLiteral("frmTimeControl"));
    setWindowTitle(QStringLiteral("Terminversand"));
    setModal(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    buildControls();
    connectReactions();
    load(preset);
    if (owner)
        move(owner->frameGeometry().topLeft() + QPoint(33, 36));
}

// ---------------------------------------------------------------------------------------------
// Controls

void frmTimeControl::buildControls() {
    buildHeader();
    buildDateFrame();
    buildSeriesFrame();
    buildEndFrame();
    buildBottom();
}

void frmTimeControl::buildHeader() {
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setGeometry(0, 0, kWidth, 62);
    m_header->setAutoFillBackground(true);
    QPalette p = m_header->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_header->setPalette(p);

    lblTitel = placed(new QLabel(QStringLiteral("Terminversand"), m_header), "lblTitel", 12, 6, 300, 26);
    QFont title(QStringLiteral("Franklin Gothic Book"));
    title.setPointSizeF(14.25);
    title.setBold(true);
    lblTitel->setFont(title);
    lblDescription = placed(
        new QLabel(QStringLiteral(
                       "Hier können Sie alle Einstellungen festlegen, um eine SMS termingenau zu versenden "),
                   m_header),
        "lblDescription", 12, 32, 340, 28);
    lblDescription->setWordWrap(true);
    // The picture sits at x = 450 - 58 = 392, so its 48 px width ends 10 px before the right edge.
    m_picture = placed(new QLabel(m_header), "picHeader", kWidth - 58, 7, 48, 48);
    m_picture->setPixmap(SvgPicture::pixmap(QStringLiteral(":/settings/schedule.svg"), QSize(48, 48),
                                            SvgPicture::Fit::Stretch));
}

void frmTimeControl::buildDateFrame() {
    // Every frame is kWidth - 16 = 434 px wide, leaving an 8 px margin on each side.
    frmdate = placed(new QGroupBox(QStringLiteral("Versenden"), this), "frmdate", 8, 68, kWidth - 16, 80);
    label(QStringLiteral(" am:"), frmdate, 10, 27);
    DTPickerStart = placed(new QDateTimeEdit(frmdate), "DTPickerStart", 42, 22, 110, 22);
    DTPickerStart->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DTPickerStart->setCalendarPopup(true);
    label(QStringLiteral("Uhrzeit:"), frmdate, 172, 27);
    cmbTimeHour = pickList(frmdate, "cmbTimeHour", 225, 22, 52);
    label(QStringLiteral(":"), frmdate, 281, 27);
    cmbTimeMinutes = pickList(frmdate, "cmbTimeMinutes", 288, 22, 52);
    cbRepetition = placed(new QCheckBox(QStringLiteral("SMS Serieneinstellungen"), frmdate), "cbRepetition",
                          10, 52, 250, 20);
}

void frmTimeControl::buildSeriesFrame() {
    frmSeries =
        placed(new QGroupBox(QStringLiteral("Serienmuster"), this), "frmSeries", 8, 156, kWidth - 16, 150);
    // These three radio buttons share frmSeries as parent and are therefore mutually exclusive.
    // The three panels built below all use the same geometry, and showPattern makes only the
    // chosen one visible.
    obDaly = placed(new QRadioButton(QStringLiteral("Täglich"), frmSeries), "obDaly", 10, 24, 85, 20);
    obMonthly = placed(new QRadioButton(QStringLiteral("Monatlich"), frmSeries), "obMonthly", 10, 50, 85, 20);
    obYearly = placed(new QRadioButton(QStringLiteral("Jährlich"), frmSeries), "obYearly", 10, 76, 85, 20);
    auto* line = new QFrame(frmSeries);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(96, 20, 4, 120);
    buildDailyPanel(frmSeries);
    buildMonthlyPanel(frmSeries);
    buildYearlyPanel(frmSeries);
}

void frmTimeControl::buildDailyPanel(QWidget* parent) {
    pbDayly = placed(new QWidget(parent), "pbDayly", 106, 18, 318, 126);
    obSeriesDayly =
        placed(new QRadioButton(QStringLiteral("Jeden Tag senden"), pbDayly), "obSeriesDayly", 0, 4, 200, 20);
    obSeriesWorkDay =
        placed(new QRadioButton(QStringLiteral("Senden jeden"), pbDayly), "obSeriesWorkDay", 0, 30, 200, 20);
    // Each box starts with zero width; placeWeekdays gives it its real column position and width
    // afterwards.
    const auto day = [&](const char* caption, const char* name) {
        return placed(new QCheckBox(QString::fromUtf8(caption), pbDayly), name, 0, 0, 0, 20);
    };
    chMon = day("Montag", "chMon");
    chDie = day("Dienstag", "chDie");
    chMit = day("Mittwoch", "chMit");
    chDon = day("Donnerstag", "chDon");
    chFre = day("Freitag", "chFre");
    chSam = day("Samstag", "chSam");
    chSon = day("Sonntag", "chSon");
    placeWeekdays();
}

// Four days to a row as designed; where the installed font makes the captions too wide for
// that, three to a row. Columns are as wide as their widest caption.
void frmTimeControl::placeWeekdays() {
    // Columns are filled by index modulo the row length. With four to a row, column 0 holds Montag
    // and Freitag, and the rows sit at y 56 and 80. With three to a row, the third row sits at y
    // 104 and ends at 124, inside the panel's 126 px height.
    const QList<QCheckBox*> days = {chMon, chDie, chMit, chDon, chFre, chSam, chSon};
    constexpr int kLeft = 16;
    constexpr int kTop = 56;
    constexpr int kRowStep = 24;
    for (int perRow : {4, 3}) {
        QList<int> widths(perRow, 0);
        for (int i = 0; i < days.size(); ++i)
            widths[i % perRow] = qMax(widths[i % perRow], days[i]->sizeHint().width());
        int total = kLeft;
        for (int w : widths)
            total += w;
        // Only the four-column try can be skipped. The three-column layout is applied even when it
        // is wider than the panel.
        if (total > pbDayly->width() && perRow > 3)
            continue;
        for (int i = 0; i < days.size(); ++i) {
            int x = kLeft;
            // x is kLeft plus the widths of every earlier column in the same row.
            for (int c = 0; c < i % perRow; ++c)
                x += widths[c];
            days[i]->setGeometry(x, kTop + (i / perRow) * kRowStep, widths[i % perRow], 20);
        }
        return;
    }
}

void frmTimeControl::buildMonthlyPanel(QWidget* parent) {
    pbMonthly = placed(new QWidget(parent), "pbMonthly", 106, 18, 318, 126);
    obSeriesMonthly =
        placed(new QRadioButton(QStringLiteral("An jedem"), pbMonthly), "obSeriesMonthly", 0, 4, 76, 20);
    obSeriesWMonth =
        placed(new QRadioButton(QStringLiteral("An jedem"), pbMonthly), "obSeriesWMonth", 0, 34, 76, 20);
    // Where the installed font makes "An jedem" wider, the rest of both rows moves right.
    const int radioWidth = qMax(76, obSeriesMonthly->sizeHint().width());
    // For example, a sizeHint of 90 gives a shift of 14, so the combo boxes move from x 78 to 92
    // and the labels from 134 to 148.
    const int shift = radioWidth - 76;
    obSeriesMonthly->resize(radioWidth, 20);
    obSeriesWMonth->resize(radioWidth, 20);
    cmbMonthDayDate = typeList(pbMonthly, "cmbMonthDayDate", 78 + shift, 2, 52);
    label(QStringLiteral(".  Tag des Monats"), pbMonthly, 134 + shift, 6);
    cmbMonthWDayMulti = typeList(pbMonthly, "cmbMonthWDayMulti", 78 + shift, 32, 42);
    label(QStringLiteral("."), pbMonthly, 123 + shift, 36);
    cmbMonthWDAy = pickList(pbMonthly, "cmbMonthWDAy", 130 + shift, 32, 100);
    label(QStringLiteral("des Monats"), pbMonthly, 236 + shift, 36);
}

void frmTimeControl::buildYearlyPanel(QWidget* parent) {
    pbYear = placed(new QWidget(parent), "pbYear", 106, 18, 318, 126);
    // The yearly panel keeps the designed positions and does not shift for wider captions.
    obSeriesYear = placed(new QRadioButton(QStringLiteral("Jeden"), pbYear), "obSeriesYear", 0, 4, 62, 20);
    cmbYearlyDayDate = typeList(pbYear, "cmbYearlyDayDate", 62, 2, 50);
    label(QStringLiteral("."), pbYear, 115, 6);
    cmbYearlyMonthDate = pickList(pbYear, "cmbYearlyMonthDate", 122, 2, 100);
    obSeriesYearWMonth =
        placed(new QRadioButton(QStringLiteral("Jeden"), pbYear), "obSeriesYearWMonth", 0, 34, 62, 20);
    cmbYearlyWDayMulti = typeList(pbYear, "cmbYearlyWDayMulti", 62, 32, 40);
    label(QStringLiteral("."), pbYear, 105, 36);
    cmbYearlyWDay = pickList(pbYear, "cmbYearlyWDay", 112, 32, 96);
    label(QStringLiteral("im"), pbYear, 212, 36);
    cmbYearlyWDayMonth = pickList(pbYear, "cmbYearlyWDayMonth", 230, 32, 88);
}

void frmTimeControl::buildEndFrame() {
    frmSeriesStanding = placed(new QGroupBox(QStringLiteral("Seriendauer"), this), "frmSeriesStanding", 8,
                               312, kWidth - 16, 84);
    label(QStringLiteral("Die Serie endet "), frmSeriesStanding, 10, 27);
    obEndingTime =
        placed(new QRadioButton(QStringLiteral("nach"), frmSeriesStanding), "obEndingTime", 112, 24, 56, 20);
    // The field starts at "1", the same value setRepetition restores, and holds at most three
    // characters.
    tbSendTimes =
        placed(new QLineEdit(QStringLiteral("1"), frmSeriesStanding), "tbSendTimes", 170, 23, 38, 22);
    tbSendTimes->setMaxLength(3);
    label(QStringLiteral("Sendung(en)"), frmSeriesStanding, 214, 27);
    obEndingDate =
        placed(new QRadioButton(QStringLiteral("am "), frmSeriesStanding), "obEndingDate", 112, 52, 56, 20);
    DTPickerStop = placed(new QDateTimeEdit(frmSeriesStanding), "DTPickerStop", 170, 51, 110, 22);
    DTPickerStop->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DTPickerStop->setCalendarPopup(true);
}

void frmTimeControl::buildBottom() {
    // The label acts as a link. Its click is handled as a mouse release in eventFilter, since a
    // QLabel has no clicked signal.
    lblEditCronSMS = new QLabel(QStringLiteral("Aufträge bearbeiten"), this);
    lblEditCronSMS->setObjectName(QStringLiteral("lblEditCronSMS"));
    QFont f = lblEditCronSMS->font();
    f.setUnderline(true);
    lblEditCronSMS->setFont(f);
    QPalette p = lblEditCronSMS->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    lblEditCronSMS->setPalette(p);
    lblEditCronSMS->setCursor(Qt::PointingHandCursor);
    lblEditCronSMS->adjustSize();
    lblEditCronSMS->installEventFilter(this);

    cbSend = new QPushButton(QStringLiteral("Senden"), this);
    cbSend->setObjectName(QStringLiteral("cbSend"));
    // Neither button takes the auto-default role that a QDialog gives to push buttons, so focusing
    // one does not make Enter press it.
    cbSend->setAutoDefault(false);
    cbCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cbCancel->setObjectName(QStringLiteral("cbCancel"));
    cbCancel->setAutoDefault(false);
}

void frmTimeControl::connectReactions() {
    connect(cbRepetition, &QCheckBox::toggled, this, &frmTimeControl::setRepetition);
    // Each exclusive switch emits toggled twice, once for the button turned off and once for the
    // one turned on. Reacting only to on runs each handler once.
    for (QRadioButton* b : {obDaly, obMonthly, obYearly})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showPattern();
        });
    for (QRadioButton* b : {obSeriesDayly, obSeriesWorkDay})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyDailyOption();
        });
    for (QRadioButton* b : {obSeriesMonthly, obSeriesWMonth})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyMonthlyOption();
        });
    for (QRadioButton* b : {obSeriesYear, obSeriesYearWMonth})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyYearlyOption();
        });
    for (QRadioButton* b : {obEndingTime, obEndingDate})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyEndingOption();
        });

    // Changing the yearly month rebuilds that month's day list. The three editable fields are
    // checked on every edit.
    connect(cmbYearlyMonthDate, &QComboBox::currentIndexChanged, this, [this] { rebuildYearlyDays(); });
    connect(cmbMonthWDayMulti, &QComboBox::editTextChanged, this,
            [this] { checkOccurrence(cmbMonthWDayMulti); });
    connect(cmbYearlyWDayMulti, &QComboBox::editTextChanged, this,
            [this] { checkOccurrence(cmbYearlyWDayMulti); });
    connect(cmbYearlyDayDate, &QComboBox::editTextChanged, this, [this] { checkYearlyDay(); });
    connect(tbSendTimes, &QLineEdit::textChanged, this, [this] { checkSendTimes(); });
    // A box with a line edit keeps the focus itself and hands focus events on to the line edit
    // directly, so both are watched.
    for (QComboBox* box : {cmbYearlyDayDate, cmbMonthDayDate}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    tbSendTimes->installEventFilter(this);

    // Both pickers are corrected on every change: the start against the clock, the end against the
    // start.
    connect(DTPickerStart, &QDateTimeEdit::dateTimeChanged, this, [this] { startChanged(); });
    connect(DTPickerStop, &QDateTimeEdit::dateTimeChanged, this, [this] { stopChanged(); });

    connect(cbSend, &QPushButton::clicked, this, &frmTimeControl::onSend);
    connect(cbCancel, &QPushButton::clicked, this, &frmTimeControl::onCancel);
}

// ---------------------------------------------------------------------------------------------
// Opening

void frmTimeControl::load(const QString& preset) {
    using namespace ScheduleDialogRules;
    // The opening time is read once, and later defaults and fallbacks use this same moment.
    m_openedAt = now();
    cmbTimeHour->addItems(hourItems());
    cmbTimeMinutes->addItems(minuteItems());

    // A preset that is empty or cannot be parsed falls back to the current time.
    if (preset.isEmpty() || !applyPreset(preset))
        applyCurrentTime();

    selectDefaults();

    const QDate today = m_openedAt.date();
    const QString day = QString::number(today.day());
    const QString occurrence = QString::number(occurrenceOfDay(today.day()));
    {
        // The day list is built only once the month is chosen below; until then the typing
        // check must not see the day against an empty list.
        const QSignalBlocker block(cmbYearlyDayDate);
        cmbYearlyDayDate->setEditText(day);
    }
    cmbMonthDayDate->addItems(monthDayItems());
    cmbMonthDayDate->setEditText(day);
    for (QComboBox* box : {cmbMonthWDayMulti, cmbYearlyWDayMulti}) {
        box->addItems(occurrenceItems());
        box->setEditText(occurrence);
    }
    for (QComboBox* box : {cmbMonthWDAy, cmbYearlyWDay}) {
        box->addItems(weekdayItems());
        // dayOfWeek runs from 1 (Monday) to 7, so index 0 of the weekday list is taken as Monday.
        // Likewise, month index 0 is taken as January.
        box->setCurrentIndex(today.dayOfWeek() - 1);
    }
    cmbYearlyWDayMonth->addItems(monthItems());
    cmbYearlyWDayMonth->setCurrentIndex(today.month() - 1);
    {
        // Adding items to a non-editable box selects index 0, and setting the index to -1 then
        // clears it. Both happen with signals blocked, so the next line is always a real change
        // that emits the signal. Without the reset, January (index 0) would emit nothing and leave
        // the day list empty.
        const QSignalBlocker block(cmbYearlyMonthDate);
        cmbYearlyMonthDate->addItems(monthItems());
        cmbYearlyMonthDate->setCurrentIndex(-1);
    }
    // Selecting the yearly month builds its day list.
    cmbYearlyMonthDate->setCurrentIndex(today.month() - 1);

    // The box is already unchecked, so setChecked emits no toggled signal. The collapsed size is
    // therefore applied directly.
    cbRepetition->setChecked(false);
    setRepetition(false);
}

bool frmTimeControl::applyPreset(const QString& preset) {
    // Returns false, leaving every field untouched, when presetStart does not accept the text.
    const std::optional<QDateTime> start = ScheduleDialogRules::presetStart(preset);
    if (!start)
        return false;
    // Left open for a preset: one day after the preset start keeps the end after the start
    // and gives it a sensible time of day.
    DTPickerStop->setDateTime(start->addDays(1));
    DTPickerStart->setDateTime(*start);
    // Hour and minute are read from characters 11–12 and 14–15 of the preset. When a text is not
    // in the list, findText gives -1 and the selection is cleared, which sendTime reads as 0.
    cmbTimeHour->setCurrentIndex(cmbTimeHour->findText(preset.mid(11, 2)));
    cmbTimeMinutes->setCurrentIndex(cmbTimeMinutes->findText(preset.mid(14, 2)));
    return true;
}

void frmTimeControl::applyCurrentTime() {
    // For example, a mark of 14:05 selects hour index 14 and minute index 5 / 5 = 1.
    const ScheduleDialogRules::TimePreset mark = ScheduleDialogRules::nextFiveMinuteMark(m_openedAt.time());
    cmbTimeHour->setCurrentIndex(mark.hour);
    cmbTimeMinutes->setCurrentIndex(mark.minute / 5);
    // Past 23:55 the next mark is midnight of the next day, and the start date follows it.
    DTPickerStart->setDateTime(mark.nextDay ? QDateTime(m_openedAt.date().addDays(1), QTime(0, 0))
                                            : m_openedAt);
    // The end defaults to one day after opening, not after the start.
    DTPickerStop->setDateTime(m_openedAt.addDays(1));
}

// Each switch's enabling is applied explicitly, because toggled is not emitted for a button that
// is already checked. The monthly and yearly panels are prepared too, although they are hidden, so
// switching to them later shows consistent fields.
void frmTimeControl::selectDefaults() {
    obDaly->setChecked(true);
    obSeriesDayly->setChecked(true);
    applyDailyOption();
    obEndingTime->setChecked(true);
    applyEndingOption();
    obSeriesMonthly->setChecked(true);
    applyMonthlyOption();
    obSeriesYear->setChecked(true);
    applyYearlyOption();
    showPattern();
}

// ---------------------------------------------------------------------------------------------
// Series, patterns and enabling

void frmTimeControl::setRepetition(bool on) {
    frmSeries->setVisible(on);
    frmSeriesStanding->setVisible(on);
    // Expanded, the client height is 455 and the buttons' top is 421. Collapsed, these are 190 and
    // 156.
    const int outer = on ? kExpandedOuterHeight : kCollapsedOuterHeight;
    const int client = outer - kCaptionHeight;
    const int buttonsTop = client - 34;
    cbCancel->setGeometry(kWidth - 96, buttonsTop, 86, 26);
    cbSend->setGeometry(kWidth - 188, buttonsTop, 86, 26);
    lblEditCronSMS->move(12, buttonsTop + 6);
    // The window cannot be resized by the user. Only this call changes its height.
    setFixedSize(kWidth, client);
    // Each time the series is switched on, the pattern goes back to daily, the ending to a count,
    // and the count to 1. An earlier choice is lost.
    if (on) {
        obDaly->setChecked(true);
        showPattern();
        obEndingTime->setChecked(true);
        applyEndingOption();
        tbSendTimes->setText(QStringLiteral("1"));
    }
}

void frmTimeControl::showPattern() {
    pbDayly->setVisible(obDaly->isChecked());
    pbMonthly->setVisible(obMonthly->isChecked());
    pbYear->setVisible(obYearly->isChecked());
}

void frmTimeControl::applyDailyOption() {
    // The weekday boxes are usable only for "Senden jeden". Switching to every day also clears
    // them, so choices() reports no weekdays for that pattern.
    const bool workDays = obSeriesWorkDay->isChecked();
    for (QCheckBox* box : {chMon, chDie, chMit, chDon, chFre, chSam, chSon}) {
        if (!workDays)
            box->setChecked(false);
        box->setEnabled(workDays);
    }
}

void frmTimeControl::applyMonthlyOption() {
    const bool byDay = obSeriesMonthly->isChecked();
    cmbMonthDayDate->setEnabled(byDay);
    cmbMonthWDayMulti->setEnabled(!byDay);
    cmbMonthWDAy->setEnabled(!byDay);
}

void frmTimeControl::applyYearlyOption() {
    const bool byDay = obSeriesYear->isChecked();
    cmbYearlyDayDate->setEnabled(byDay);
    cmbYearlyMonthDate->setEnabled(byDay);
    cmbYearlyWDayMulti->setEnabled(!byDay);
    cmbYearlyWDay->setEnabled(!byDay);
    cmbYearlyWDayMonth->setEnabled(!byDay);
}

void frmTimeControl::applyEndingOption() {
    const bool byCount = obEndingTime->isChecked();
    tbSendTimes->setEnabled(byCount);
    DTPickerStop->setEnabled(!byCount);
}

QTime frmTimeControl::sendTime() const {
    // An index of -1 (no selection) counts as 0. For example, hour index 9 and minute index 3 give
    // 09:15.
    return QTime(qMax(0, cmbTimeHour->currentIndex()), qMax(0, cmbTimeMinutes->currentIndex()) * 5, 0);
}

void frmTimeControl::rebuildYearlyDays() {
    const int month = cmbYearlyMonthDate->currentIndex() + 1;
    // The month is 0 while no month is selected, as during load's signal-blocked reset.
    if (month < 1)
        return;
    const ScheduleDialogRules::YearlyDays days =
        ScheduleDialogRules::yearlyDays(cmbYearlyDayDate->currentText(), month, now(), sendTime());

    // Blocking keeps checkYearlyDay from judging the day text against the list while it is cleared
    // and refilled. The previous or adjusted day text is then restored.
    const QSignalBlocker block(cmbYearlyDayDate);
    cmbYearlyDayDate->clear();
    cmbYearlyDayDate->addItems(ScheduleDialogRules::dayItems(days.length));
    cmbYearlyDayDate->setEditText(days.dayText);
}

// ---------------------------------------------------------------------------------------------
// Typing checks and corrections

void frmTimeControl::checkOccurrence(QComboBox* box) {
    const QString text = box->currentText();
    // Empty text is always accepted, so the clearing edit, which emits editTextChanged again, does
    // not loop.
    if (!text.isEmpty() && !ScheduleDialogRules::occurrenceAccepted(text))
        box->setEditText(QString());
}

void frmTimeControl::checkYearlyDay() {
    const QString text = cmbYearlyDayDate->currentText();
    // The number of items in the list is the current month's length and serves as the upper limit
    // for the typed day.
    if (!text.isEmpty() && !ScheduleDialogRules::yearlyDayAccepted(text, cmbYearlyDayDate->count()))
        cmbYearlyDayDate->setEditText(QString());
}

void frmTimeControl::checkSendTimes() {
    const QString text = tbSendTimes->text();
    const QString corrected = ScheduleDialogRules::countWhileTyping(text);
    // setText emits textChanged and re-enters this check. The re-entry stops once countWhileTyping
    // returns its input unchanged.
    if (corrected != text)
        tbSendTimes->setText(corrected);
}

void frmTimeControl::yearlyDayLeft() {
    const QString text = cmbYearlyDayDate->currentText();
    // The day of the opening date is handed to the rule as the value to fall back on when leaving
    // the field.
    const QString corrected = ScheduleDialogRules::yearlyDayOnLeave(text, m_openedAt.date().day());
    if (corrected != text)
        cmbYearlyDayDate->setEditText(corrected);
}

void frmTimeControl::sendTimesLeft() {
    const QString corrected = ScheduleDialogRules::countOnLeave(tbSendTimes->text());
    if (corrected != tbSendTimes->text())
        tbSendTimes->setText(corrected);
}

void frmTimeControl::monthDayLeft() {
    // Leaving the monthly day field only warns; its text is not changed.
    if (const std::optional<ScheduleNotice> warning =
            CronRuleBuilder::monthDayWarning(cmbMonthDayDate->currentText()))
        showNotice(*warning);
}

void frmTimeControl::startChanged() {
    const QDateTime picked = DTPickerStart->dateTime();
    const QDateTime corrected = ScheduleDialogRules::correctedStart(picked, now());
    if (corrected != picked) {
        // The blocker keeps the corrected value from re-entering startChanged. The end picker is
        // not re-checked here.
        const QSignalBlocker block(DTPickerStart);
        DTPickerStart->setDateTime(corrected);
    }
}

void frmTimeControl::stopChanged() {
    const QDateTime picked = DTPickerStop->dateTime();
    const QDateTime corrected = ScheduleDialogRules::correctedEnd(picked, DTPickerStart->dateTime());
    if (corrected != picked) {
        const QSignalBlocker block(DTPickerStop);
        DTPickerStop->setDateTime(corrected);
    }
}

bool frmTimeControl::eventFilter(QObject* watched, QEvent* event) {
    // Focus-out events are passed on to the base class after the check, so the widgets still
    // finish their own focus handling.
    if (event->type() == QEvent::FocusOut) {
        if (watched == cmbYearlyDayDate || watched == cmbYearlyDayDate->lineEdit())
            yearlyDayLeft();
        else if (watched == tbSendTimes)
            sendTimesLeft();
        else if (watched == cmbMonthDayDate || watched == cmbMonthDayDate->lineEdit())
            monthDayLeft();
    } else if (watched == lblEditCronSMS && event->type() == QEvent::MouseButtonRelease) {
        // The release is consumed, and the label's own handling never sees it.
        onEditJobs();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void frmTimeControl::showNotice(const ScheduleNotice& notice) {
    // Any notice that is not Critical is shown with the information icon.
    const Prompter::Icon icon = notice.icon == ScheduleNotice::Icon::Critical ? Prompter::Icon::Critical
                                                                              : Prompter::Icon::Information;
    Prompter::instance().message(this, icon, notice.title, notice.text, QMessageBox::Ok);
}

// Gathers raw texts and states without validating them; checking them is left to CronRuleBuilder.
ScheduleChoices frmTimeControl::choices() const {
    using P = ScheduleChoices::Pattern;
    ScheduleChoices c;
    c.startDate = DTPickerStart->date();
    c.hourText = cmbTimeHour->currentText();
    c.minuteText = cmbTimeMinutes->currentText();
    c.repetition = cbRepetition->isChecked();
    // Yearly is the fallback when neither daily nor monthly is checked.
    if (obDaly->isChecked())
        c.pattern = obSeriesWorkDay->isChecked() ? P::Weekdays : P::EveryDay;
    else if (obMonthly->isChecked())
        c.pattern = obSeriesWMonth->isChecked() ? P::MonthWeekday : P::MonthDay;
    else
        c.pattern = obSeriesYearWMonth->isChecked() ? P::YearWeekday : P::YearDay;
    // weekdays is indexed from Sunday: index 0 is Sunday, 1 is Monday, and so on to 6 for
    // Saturday.
    const QCheckBox* bySundayFirst[] = {chSon, chMon, chDie, chMit, chDon, chFre, chSam};
    for (int i = 0; i < 7; ++i)
        c.weekdays[i] = bySundayFirst[i]->isChecked();
    c.monthDayText = cmbMonthDayDate->currentText();
    c.monthOccurrenceText = cmbMonthWDayMulti->currentText();
    c.monthWeekdayName = cmbMonthWDAy->currentText();
    c.yearDayText = cmbYearlyDayDate->currentText();
    c.yearMonthName = cmbYearlyMonthDate->currentText();
    c.yearOccurrenceText = cmbYearlyWDayMulti->currentText();
    c.yearWeekdayName = cmbYearlyWDay->currentText();
    c.yearWeekdayMonthName = cmbYearlyWDayMonth->currentText();
    c.endAfterCount = obEndingTime->isChecked();
    c.countText = tbSendTimes->text();
    c.endDateTime = DTPickerStop->dateTime();
    return c;
}

void frmTimeControl::onSend() {
    // The start picker takes the result's start even when no job comes back and the dialog stays
    // open.
    const CronRuleBuilder::BuildResult result = CronRuleBuilder::build(choices());
    {
        // The start picker takes the chosen time of day, as the job does.
        const QSignalBlocker block(DTPickerStart);
        DTPickerStart->setDateTime(result.start);
    }
    // Every notice is shown, in order, before deciding whether to close.
    for (const ScheduleNotice& notice : result.notices)
        showNotice(notice);
    if (result.keepOpen || !result.job)
        return;
    m_job = result.job;
    // Cleared before done(), so showTimeControl treats the Accepted result as a real send.
    m_cancelled = false;
    done(QDialog::Accepted);
}

void frmTimeControl::onCancel() {
    // Escape and the title-bar close button also end up here through the reject override. The base
    // reject is called explicitly, so there is no recursion.
    m_cancelled = true;
    QDialog::reject();
}

void frmTimeControl::reject() {
    onCancel();
}

void frmTimeControl::onEditJobs() {
    // The options window opens over the owner, or over this dialog when there is none.
    frmOptionen::showOptionTerminversand(m_owner ? m_owner : this);
}
