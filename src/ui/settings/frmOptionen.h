#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TreeButton;
class WebBrowser;
class SettingsWebPage;

// The settings window: one page per topic behind a row of page buttons; edits stay in the
// controls until "OK" or "Übernehmen" saves them into the options record.
class frmOptionen : public QDialog {
    Q_OBJECT
public:
    // Page numbers of the page buttons.
    static inline const QString kPageAccount = QStringLiteral("1");
    static inline const QString kPageSendOptions = QStringLiteral("2");
    static inline const QString kPageShop = QStringLiteral("3");
    static inline const QString kPageJobs = QStringLiteral("4");
    static inline const QString kPageServer = QStringLiteral("5");
    static inline const QString kPageProxy = QStringLiteral("6");

    static QColor highlightColor() { return QColor(203, 215, 255); }
    static QColor invalidColor() { return QColor(255, 192, 192); }

    // Entry operations. The settings button opens it modally on the account page; showOptionen
    // opens it without modality on the send options page; the other two modally on their web page.
    static void showSettings(QWidget* owner);
    static void showOptionen(QWidget* owner);
    static void showBuyCredits(QWidget* owner);
    static void showOptionTerminversand(QWidget* owner);
    // The window currently open, if any.
    static frmOptionen* openWindow();

    explicit frmOptionen(QWidget* owner);
    ~frmOptionen() override;

    void selectPage(const QString& number);
    QString currentPage() const { return m_page; }
    bool keepOpen() const { return m_keepOpen; }

    // The button-face colour as the pages expect it: RRGGBB, upper-case hex.
    static QString colorParameter(const QColor& color);
    QString shopAddress() const;
    QString jobListAddress() const;

    void done(int result) override;

signals:
    // After every save; the main window refreshes its options bar from it.
    void optionsSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageButton {
        TreeButton* button;
        QString number;
        QWidget* panel;
    };

    void buildWindow();
    QWidget* newPage(const char* name, const QString& title);
    void buildAccountPage();
    void buildSendOptionsPage();
    void buildWebPages();
    void buildServerPage();
    void buildProxyPage();
    void buildPageButtons();
    void buildBottomButtons();
    void connectReactions();

    void load();
    void enableApply();

    void absenderToggled(bool checked);
    void updateCostLine();
    void absenderTextChanged();
    bool absenderKeyPressed(int key, const QString& text);

    void proxyOptionSelected(QRadioButton* option);
    void proxyFocusIn(QLineEdit* field, const QString& placeholder);
    void proxyFocusOut(QLineEdit* field, const QString& placeholder);
    void checkProxyPort();

    void applyServerRules();
    void applyGroupRule();
    void chooseFolder();

    void save();
    void onOk();
    void onApply();
    void showWebPage(const QString& number);
    void notifyMainWindow();

    static void open(QWidget* owner, const QString& page, bool modal);

    QWidget* m_owner = nullptr;
    QString m_page;
    bool m_keepOpen = false;
    bool m_modal = false;
    QString m_contactStoreID, m_contactEntryID, m_contactFolderName, m_outlookProfil;

    QWidget* m_pageArea = nullptr;
    QList<PageButton> m_pageButtons;

    // Account
    QWidget* boxKontodaten = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtKennwort = nullptr;
    // Send options
    QWidget* boxVersandoptionen = nullptr;
    QCheckBox* cbVarAbsender = nullptr;
    QLabel* lblAbsName = nullptr;
    QLineEdit* txtAbsender = nullptr;
    QWidget* warnboxAbs = nullptr;
    QLabel* lblwarnAbs = nullptr;
    QCheckBox* chkLongSMS = nullptr;
    QCheckBox* chkSmsAntwort = nullptr;
    QCheckBox* chkControlEmail = nullptr;
    QLabel* lblKostenDetails = nullptr;
    QLabel* lblKosten = nullptr;
    // Web pages
    QWidget* boxBuySMS = nullptr;
    QWidget* boxTerminversand = nullptr;
    SettingsWebPage* m_shop = nullptr;
    SettingsWebPage* m_jobs = nullptr;
    // Server
    QWidget* boxXmlServerSettings = nullptr;
    QCheckBox* cbUseServerXML = nullptr;
    QLabel* lblUserXML = nullptr;
    QLineEdit* txtUserNameXML = nullptr;
    QLabel* lblTargetFolderXML = nullptr;
    QLineEdit* txtTargetFolderXML = nullptr;
    QPushButton* btnSelectFolderXml = nullptr;
    QRadioButton* optSingleXML = nullptr;
    QRadioButton* optGroupXML = nullptr;
    QLabel* lblGroupXML = nullptr;
    QLineEdit* txtGroupNameXML = nullptr;
    QLabel* lblPrivatKeyXML = nullptr;
    QLineEdit* txtPrivatKeyXML = nullptr;
    // Proxy
    QWidget* boxProxyConfiguration = nullptr;
    QRadioButton* optNoProxy = nullptr;
    QRadioButton* optUseDefaultProxy = nullptr;
    QRadioButton* optNamedProxy = nullptr;
    QLineEdit* txtProxy = nullptr;
    QLineEdit* txtProxyPort = nullptr;
    // Bottom
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
};
