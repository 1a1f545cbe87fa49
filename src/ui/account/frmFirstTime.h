#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class FetchRequest;
class HttpClient;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class WebBrowser;

// The first-start wizard: log in with an existing account or apply for a new one. Whatever
// way it closes, it emits handOver() once, after hiding itself, so start-up can open the
// main window.
class frmFirstTime : public QWidget {
    Q_OBJECT
public:
    explicit frmFirstTime(QWidget* parent = nullptr);
    ~frmFirstTime() override;

    // Answer of the account check and the application, as the wizard reads it.
    enum class Reply { Accepted, Refused, NoConnection, Unreadable };
    static Reply readReply(bool fetched, const QString& body);

    QString checkUserUrl(const QString& email, const QString& password) const;
    QString createUserUrl() const;
    // The service has been asked and its answer is not in yet.
    bool isAsking() const { return m_inRequest; }

signals:
    void handOver();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildExistingPart();
    void buildNewPart();
    void buildButtonRow();
    void buildPanels();
    QLineEdit* addNewRow(const QString& label, const char* name, int y, bool mandatory, int maxLength = 0);

    void applyMode();
    void showWarning(const QString& text);
    void hideWarning();
    void showCompletionPanel(bool applicationJustAccepted);

    void onNext();
    void onDoIt();
    void loginExisting();
    void applyForAccount();
    void completeNewCustomer();
    void onBack();
    void onSkipCheck();

    void startBusy();
    void endBusy();
    // Asks the service; the answer goes to then() once it is in (the window is busy meanwhile).
    void ask(const QString& url, void (frmFirstTime::*then)(Reply));
    void onLoginReply(Reply reply);
    void onApplicationReply(Reply reply);
    void onCompletionReply(Reply reply);
    void tellNoAnswer(Reply reply);

    HttpClient* m_inet = nullptr;
    bool m_inRequest = false;
    QPointer<FetchRequest> m_request;
    bool m_handedOver = false;

    QWidget* header = nullptr;
    QLabel* lblHeader = nullptr;
    QWidget* boxWarn = nullptr;
    QLabel* lblWarning = nullptr;

    QRadioButton* optNewOld[2] = {nullptr, nullptr};
    QLineEdit* txtOldEmail = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkRememberPassword = nullptr;
    QLabel* picStarExist[2] = {nullptr, nullptr};
    QList<QWidget*> m_existLabels;

    QLineEdit* txtFirstName = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtEmailRepeat = nullptr;
    QLineEdit* txtFirma = nullptr;
    QLineEdit* txtTelefon = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtStrasse = nullptr;
    QLineEdit* txtPLZ = nullptr;
    QLineEdit* txtOrt = nullptr;
    QLineEdit* txtLand = nullptr;
    QLineEdit* txtGutscheincode = nullptr;
    QList<QLabel*> picStarNew;
    QList<QWidget*> m_newLabels;
    QList<QLineEdit*> m_newFields;

    QPushButton* cmdExit = nullptr;
    QPushButton* cmdDoIt = nullptr;
    QLabel* lblVersion = nullptr;

    QWidget* boxPreface = nullptr;
    WebBrowser* m_preface = nullptr;
    QPushButton* cmdNext = nullptr;

    QWidget* boxWait = nullptr;
    QProgressBar* aniWait = nullptr;

    QWidget* boxCompleteNewCustomer = nullptr;
    QLabel* lblEmailIsReady = nullptr;
    QLineEdit* txtPasswordNew = nullptr;
    QCheckBox* chkRememberPasswordNew = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdCompleteNewCustomer = nullptr;
};
