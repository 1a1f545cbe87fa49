#pragma once

class LinkLabel;
class OptionsBar;
class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QWidget;
class SmsTextEdit;
class ToolbarButton;

// The controls of the composition window, built into it in their tab order and named by
// objectName as the window's modules and tests find them. The window owns the widgets; this
// only holds pointers to them, and the window wires them to its logic.
class MainWidgets {
public:
    void build(QWidget* window);
    // Toolbar and header pictures; the header strip itself is drawn by the window at its width.
    void applyPictures();
    // A reseller's background colour for the window's boxes and buttons.
    void setThemedBackground(const QColor& back);

    static void setBackground(QWidget* w, const QColor& c);
    static void setTextColour(QWidget* w, const QColor& c);

    // Header.
    QLabel* header = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* lblHeaderInfo = nullptr;
    QLabel* imgInformation = nullptr;
    QLabel* imgWarning = nullptr;
    // Tool row.
    ToolbarButton* tbSend = nullptr;
    ToolbarButton* tbTerminversand = nullptr;
    ToolbarButton* tbMultiSMS = nullptr;
    ToolbarButton* tbAdmin = nullptr;
    ToolbarButton* tbGesendet = nullptr;
    ToolbarButton* tbOptions = nullptr;
    ToolbarButton* tbHelp = nullptr;
    // Recipient.
    QLabel* Label4 = nullptr;
    QComboBox* cmbName = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmbVorwahl = nullptr;
    QLineEdit* txtNummer = nullptr;
    ToolbarButton* tbPhonebook = nullptr;
    QLabel* Label14 = nullptr;
    QCheckBox* chkPrivat = nullptr;
    QCheckBox* chkPublic = nullptr;
    // Placeholders.
    QFrame* boxVariablesToolbar = nullptr;
    QLabel* Label1 = nullptr;
    ToolbarButton* tbReplaceName = nullptr;
    ToolbarButton* tbReplaceFrei1 = nullptr;
    ToolbarButton* tbReplaceFrei2 = nullptr;
    // Message.
    QLabel* Label15 = nullptr;
    SmsTextEdit* txtSMS = nullptr;
    QFrame* boxReuseLastSMS = nullptr;
    LinkLabel* lblReuseText = nullptr;
    QLabel* Label2 = nullptr;
    OptionsBar* optionsBar = nullptr;
    // Signatures.
    QFrame* boxSignaturen = nullptr;
    QLabel* Label17 = nullptr;
    QListWidget* lvSignaturen = nullptr;
    ToolbarButton* tbAddSignature = nullptr;
    ToolbarButton* tbEditSignature = nullptr;
    ToolbarButton* tbDeleteSignature = nullptr;
    QMenu* mnuSigPopup = nullptr;
    // Counters.
    QLabel* Label6 = nullptr;
    QLineEdit* txtZeichen = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtAnzahlSMS = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtKostenProSMS = nullptr;
    QFrame* boxPlatzhalter = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* txtZeichenMultiSMS = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* txtAnzahlMultiSMS = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* txtAnzahlProNachricht = nullptr;
    // Balance and footer.
    QLabel* Label16 = nullptr;
    QLabel* lblCredits = nullptr;
    LinkLabel* lblBuyCredits = nullptr;
    LinkLabel* picUpdate = nullptr;
    LinkLabel* lblUpdate = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    // The area between tool row and footer.
    QWidget* surface = nullptr;

private:
    QWidget* buildHeader();
    QWidget* buildToolRow();
    QWidget* buildRecipient();
    QHBoxLayout* buildNumberRow(QWidget* parent);
    QHBoxLayout* buildBookRow(QWidget* parent);
    QWidget* buildMessage();
    QWidget* buildPlaceholders(QWidget* parent);
    QWidget* buildReuseLink(QWidget* parent);
    QHBoxLayout* buildOptionsRow(QWidget* parent);
    QWidget* buildSignatures();
    QWidget* buildCounters();
    QWidget* buildBulkCounters(QWidget* parent);
    QGridLayout* buildBalance(QWidget* parent);
    QWidget* buildFooter();

    QWidget* m_window = nullptr;
};
