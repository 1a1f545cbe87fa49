#pragma once

#include "schedule/CCronjob.h"
#include "schedule/ScheduleChoices.h"
#include "schedule/ScheduleNotice.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The scheduling window: lets the user pick when the current message goes out, once or as a
// series, and hands the resulting job to the main window.
class frmTimeControl : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Shows the dialog modally over owner and returns the job of "Senden", or nothing when the
    // dialog was closed any other way. preset is the StartTime of the last scheduled job ("" if none).
    static std::optional<CCronjob> showTimeControl(QWidget* owner, const QString& preset);

    // The time source of every opening (tests set a fixed one; an empty function restores the real one).
    static void setClock(Clock clock);
    static QDateTime now();

    frmTimeControl(QWidget* owner, const QString& preset);

    bool isCancelled() const { return m_cancelled; }
    // The job of the last successful "Senden"; nothing before that.
    const std::optional<CCronjob>& job() const { return m_job; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void buildHeader();
    void buildDateFrame();
    void buildSeriesFrame();
    void buildDailyPanel(QWidget* parent);
    void placeWeekdays();
    void buildMonthlyPanel(QWidget* parent);
    void buildYearlyPanel(QWidget* parent);
    void buildEndFrame();
    void buildBottom();
    void connectReactions();

    void load(const QString& preset);
    bool applyPreset(const QString& preset);
    void applyCurrentTime();
    void selectDefaults();

    void setRepetition(bool on);
    void showPattern();
    void applyDailyOption();
    void applyMonthlyOption();
    void applyYearlyOption();
    void applyEndingOption();
    void rebuildYearlyDays();

    void checkOccurrence(QComboBox* box);
    void checkYearlyDay();
    void checkSendTimes();
    void yearlyDayLeft();
    void sendTimesLeft();
    void monthDayLeft();
    void startChanged();
    void stopChanged();

    void onSend();
    void onCancel();
    void onEditJobs();

    void showNotice(const ScheduleNotice& notice);
    ScheduleChoices choices() const;
    QTime sendTime() const;

    QWidget* m_owner = nullptr;
    std::optional<CCronjob> m_job;
    bool m_cancelled = true;

    QWidget* m_header = nullptr;
    QLabel* lblTitel = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* m_picture = nullptr;

    QGroupBox* frmdate = nullptr;
    QDateTimeEdit* DTPickerStart = nullptr;
    QComboBox* cmbTimeHour = nullptr;
    QComboBox* cmbTimeMinutes = nullptr;
    QCheckBox* cbRepetition = nullptr;

    QGroupBox* frmSeries = nullptr;
    QRadioButton* obDaly = nullptr;
    QRadioButton* obMonthly = nullptr;
    QRadioButton* obYearly = nullptr;

    QWidget* pbDayly = nullptr;
    QRadioButton* obSeriesDayly = nullptr;
    QRadioButton* obSeriesWorkDay = nullptr;
    QCheckBox* chMon = nullptr;
    QCheckBox* chDie = nullptr;
    QCheckBox* chMit = nullptr;
    QCheckBox* chDon = nullptr;
    QCheckBox* chFre = nullptr;
    QCheckBox* chSam = nullptr;
    QCheckBox* chSon = nullptr;

    QWidget* pbMonthly = nullptr;
    QRadioButton* obSeriesMonthly = nullptr;
    QComboBox* cmbMonthDayDate = nullptr;
    QRadioButton* obSeriesWMonth = nullptr;
    QComboBox* cmbMonthWDayMulti = nullptr;
    QComboBox* cmbMonthWDAy = nullptr;

    QWidget* pbYear = nullptr;
    QRadioButton* obSeriesYear = nullptr;
    QComboBox* cmbYearlyDayDate = nullptr;
    QComboBox* cmbYearlyMonthDate = nullptr;
    QRadioButton* obSeriesYearWMonth = nullptr;
    QComboBox* cmbYearlyWDayMulti = nullptr;
    QComboBox* cmbYearlyWDay = nullptr;
    QComboBox* cmbYearlyWDayMonth = nullptr;

    QGroupBox* frmSeriesStanding = nullptr;
    QRadioButton* obEndingTime = nullptr;
    QLineEdit* tbSendTimes = nullptr;
    QRadioButton* obEndingDate = nullptr;
    QDateTimeEdit* DTPickerStop = nullptr;

    QLabel* lblEditCronSMS = nullptr;
    QPushButton* cbSend = nullptr;
    QPushButton* cbCancel = nullptr;

    // Today as the dialog saw it when it opened.
    QDateTime m_openedAt;
};
