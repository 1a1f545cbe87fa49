/*
 * Declares the options record: one field per stored setting, a getter and setter for each, and a
 * private table of rows tying each stored value name to its field and kind so load and save stay
 * in step. The three secret setters are defined out of line because they also clear the field's
 * entry in the unreadable-secret map. A field's stored name can differ from its accessor, for
 * example Username is stored as "eMail".
 */
#pragma once

#include <QHash>
#include <QString>

// Every lasting setting of the client, loaded from the settings store when constructed and
// written back as a whole by save(). The accessors carry the property names the rest of
// the program uses. The three secrets are kept in the store only in protected form.
class cOptionen {
public:
    // Loads every value from the store.
    cOptionen();

    // Writes every value, in table order. Failures of single values are not reported.
    void save();

    QString Username() const { return m_username; }
    void setUsername(const QString& value) { m_username = value; }
    // Held decrypted in memory under the "Password" row; "" when the stored value could not be
    // decrypted.
    QString kennwort() const { return m_kennwort; }
    // Also clears the unreadable mark, so even setting the same or an empty value makes the next
    // save overwrite or delete the stored secret.
    void setKennwort(const QString& value);
    bool isAbsenderkennung() const { return m_isAbsenderkennung; }
    void setIsAbsenderkennung(bool value) { m_isAbsenderkennung = value; }
    QString Absenderkennung() const { return m_absenderkennung; }
    void setAbsenderkennung(const QString& value) { m_absenderkennung = value; }
    bool isStatusberichtEnabled() const { return m_isStatusberichtEnabled; }
    void setIsStatusberichtEnabled(bool value) { m_isStatusberichtEnabled = value; }
    bool isAntwortEnabled() const { return m_isAntwortEnabled; }
    void setIsAntwortEnabled(bool value) { m_isAntwortEnabled = value; }
    // Saved as decimal text and loaded back through tools::toInt16.
    qint16 InfoVersion() const { return m_infoVersion; }
    void setInfoVersion(qint16 value) { m_infoVersion = value; }
    bool isControlEmail() const { return m_isControlEmail; }
    void setIsControlEmail(bool value) { m_isControlEmail = value; }
    QString ContactStoreID() const { return m_contactStoreID; }
    void setContactStoreID(const QString& value) { m_contactStoreID = value; }
    QString ContactEntryID() const { return m_contactEntryID; }
    void setContactEntryID(const QString& value) { m_contactEntryID = value; }
    QString ContactFolderName() const { return m_contactFolderName; }
    void setContactFolderName(const QString& value) { m_contactFolderName = value; }
    QString OutlookProfil() const { return m_outlookProfil; }
    void setOutlookProfil(const QString& value) { m_outlookProfil = value; }
    bool FirstStartHasRun() const { return m_firstStartHasRun; }
    void setFirstStartHasRun(bool value) { m_firstStartHasRun = value; }
    bool WaitingForPassword() const { return m_waitingForPassword; }
    void setWaitingForPassword(bool value) { m_waitingForPassword = value; }
    bool DontDisplayMinimizeWarning() const { return m_dontDisplayMinimizeWarning; }
    void setDontDisplayMinimizeWarning(bool value) { m_dontDisplayMinimizeWarning = value; }
    bool isLongSmsEnabled() const { return m_isLongSmsEnabled; }
    void setIsLongSmsEnabled(bool value) { m_isLongSmsEnabled = value; }
    QString XmlPfad() const { return m_xmlPfad; }
    void setXmlPfad(const QString& value) { m_xmlPfad = value; }
    QString xmlGroup() const { return m_xmlGroup; }
    void setXmlGroup(const QString& value) { m_xmlGroup = value; }
    QString xmlUser() const { return m_xmlUser; }
    void setXmlUser(const QString& value) { m_xmlUser = value; }
    QString xmlSecretKey() const { return m_xmlSecretKey; }
    void setXmlSecretKey(const QString& value);
    bool xmlGroupUser() const { return m_xmlGroupUser; }
    void setXmlGroupUser(bool value) { m_xmlGroupUser = value; }
    bool xmlSingleUser() const { return m_xmlSingleUser; }
    void setXmlSingleUser(bool value) { m_xmlSingleUser = value; }
    bool xmlIsServerUsed() const { return m_xmlIsServerUsed; }
    void setXmlIsServerUsed(bool value) { m_xmlIsServerUsed = value; }
    QString ProxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString& value) { m_proxyAddress = value; }
    QString ProxyPort() const { return m_proxyPort; }
    // Kept as text; ProxyConfig rounds it and turns anything outside 0 to 65535 into 0, and uses
    // it only when the access type is "2".
    void setProxyPort(const QString& value) { m_proxyPort = value; }
    bool ProxyOptionNoProxy() const { return m_proxyOptionNoProxy; }
    void setProxyOptionNoProxy(bool value) { m_proxyOptionNoProxy = value; }
    bool ProxyOptionDefault() const { return m_proxyOptionDefault; }
    void setProxyOptionDefault(bool value) { m_proxyOptionDefault = value; }
    bool ProxyOptionCustom() const { return m_proxyOptionCustom; }
    void setProxyOptionCustom(bool value) { m_proxyOptionCustom = value; }
    QString ProxyAccessType() const { return m_proxyAccessType; }
    // ProxyConfig reads only this text: "2" selects the own proxy, and other texts give an empty
    // host and port 0. The ProxyOption flags are stored separately and are not consulted there.
    void setProxyAccessType(const QString& value) { m_proxyAccessType = value; }
    bool ProxyOptionWebProxy() const { return m_proxyOptionWebProxy; }
    void setProxyOptionWebProxy(bool value) { m_proxyOptionWebProxy = value; }
    QString WebProxyName() const { return m_webProxyName; }
    void setWebProxyName(const QString& value) { m_webProxyName = value; }
    QString WebProxyWebAddress() const { return m_webProxyWebAddress; }
    void setWebProxyWebAddress(const QString& value) { m_webProxyWebAddress = value; }
    QString WebProxyPort() const { return m_webProxyPort; }
    void setWebProxyPort(const QString& value) { m_webProxyPort = value; }
    QString WebProxyUserName() const { return m_webProxyUserName; }
    void setWebProxyUserName(const QString& value) { m_webProxyUserName = value; }
    QString WebProxyUserPasswd() const { return m_webProxyUserPasswd; }
    void setWebProxyUserPasswd(const QString& value);

private:
    // Decides which member pointer of a Row is used: Text and Secret use text, Flag uses flag,
    // Number uses number.
    enum class Kind { Text, Secret, Flag, Number };
    // Each row must set the pointer its kind selects; the other two stay nullptr.
    struct Row {
        const char* name;
        Kind kind;
        QString cOptionen::*text;
        bool cOptionen::*flag;
        qint16 cOptionen::*number;
    };
    // The row order is the order of loading and saving; each name is the Latin-1 value name under
    // the application key.
    static const Row kRows[];

    // Called only by the constructor, so reading the store again takes a new object.
    void load();
    void loadSecret(const Row& row);
    void saveSecret(const Row& row);

    QString m_username;
    QString m_kennwort;
    // The initialisers are overwritten by load in the constructor. A missing flag reads as false
    // and a missing text as "", so these defaults and missing values agree.
    bool m_isAbsenderkennung = false;
    QString m_absenderkennung;
    bool m_isStatusberichtEnabled = false;
    bool m_isAntwortEnabled = false;
    qint16 m_infoVersion = 0;
    bool m_isControlEmail = false;
    QString m_contactStoreID;
    QString m_contactEntryID;
    QString m_contactFolderName;
    QString m_outlookProfil;
    bool m_firstStartHasRun = false;
    bool m_waitingForPassword = false;
    bool m_dontDisplayMinimizeWarning = false;
    bool m_isLongSmsEnabled = false;
    QString m_xmlPfad;
    QString m_xmlGroup;
    QString m_xmlUser;
    QString m_xmlSecretKey;
    bool m_xmlGroupUser = false;
    bool m_xmlSingleUser = false;
    bool m_xmlIsServerUsed = false;
    QString m_proxyAddress;
    QString m_proxyPort;
    bool m_proxyOptionNoProxy = false;
    bool m_proxyOptionDefault = false;
    bool m_proxyOptionCustom = false;
    QString m_proxyAccessType;
    bool m_proxyOptionWebProxy = false;
    QString m_webProxyName;
    QString m_webProxyWebAddress;
    QString m_webProxyPort;
    QString m_webProxyUserName;
    // The secret fields hold plain text in memory; only the copy in the store is protected.
    QString m_webProxyUserPasswd;

    // Stored secrets that could not be decrypted at load, by value name. They stay in the
    // store untouched until the user enters a new value, so a keyring that was briefly
    // unavailable costs no password.
    QHash<QString, QString> m_unreadableSecrets;
};
