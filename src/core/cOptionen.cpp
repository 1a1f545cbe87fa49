/*
 * Loads and saves the options record through one table. Each row names a stored value under the
 * application key, gives its kind and points at the member it fills, and load and save walk the
 * rows in order inside one Batch. Text, flag and number rows go straight to ToolRegistry, while
 * secret rows pass through DataProtection. The names of secrets that could not be decrypted are
 * tracked so that save does not overwrite them.
 */
#include "core/cOptionen.h"

#include "core/ToolRegistry.h"
#include "core/tools.h"
#include "platform/base/DataProtection.h"

namespace {
// Built once from the backslash path; ToolRegistry turns it into the group
// "Software/Brennfeld/SMS".
const QString kKey = QString::fromLatin1(ToolRegistry::kAppKey);
} // namespace

// The order of the rows is the order of loading and saving.
const cOptionen::Row cOptionen::kRows[] = {
    {"eMail", Kind::Text, &cOptionen::m_username, nullptr, nullptr},
    {"Password", Kind::Secret, &cOptionen::m_kennwort, nullptr, nullptr},
    {"isAbsenderkennung", Kind::Flag, nullptr, &cOptionen::m_isAbsenderkennung, nullptr},
    {"Absenderkennung", Kind::Text, &cOptionen::m_absenderkennung, nullptr, nullptr},
    {"isStatusberichtEnabled", Kind::Flag, nullptr, &cOptionen::m_isStatusberichtEnabled, nullptr},
    {"isAntwortEnabled", Kind::Flag, nullptr, &cOptionen::m_isAntwortEnabled, nullptr},
    {"infoVersion", Kind::Number, nullptr, nullptr, &cOptionen::m_infoVersion},
    {"isControlEmail", Kind::Flag, nullptr, &cOptionen::m_isControlEmail, nullptr},
    {"contactStoreID", Kind::Text, &cOptionen::m_contactStoreID, nullptr, nullptr},
    {"contactEntryID", Kind::Text, &cOptionen::m_contactEntryID, nullptr, nullptr},
    {"contactFolderName", Kind::Text, &cOptionen::m_contactFolderName, nullptr, nullptr},
    {"outlookProfile", Kind::Text, &cOptionen::m_outlookProfil, nullptr, nullptr},
    {"firstStartHasRun", Kind::Flag, nullptr, &cOptionen::m_firstStartHasRun, nullptr},
    {"waitingForPassword", Kind::Flag, nullptr, &cOptionen::m_waitingForPassword, nullptr},
    {"dontDisplayMinimizeWarning", Kind::Flag, nullptr, &cOptionen::m_dontDisplayMinimizeWarning, nullptr},
    {"longSMS", Kind::Flag, nullptr, &cOptionen::m_isLongSmsEnabled, nullptr},
    {"xmlPath", Kind::Text, &cOptionen::m_xmlPfad, nullptr, nullptr},
    {"xmlGroup", Kind::Text, &cOptionen::m_xmlGroup, nullptr, nullptr},
    {"xmlUser", Kind::Text, &cOptionen::m_xmlUser, nullptr, nullptr},
    {"xmlSecretKey", Kind::Secret, &cOptionen::m_xmlSecretKey, nullptr, nullptr},
    {"xmlGroupUser", Kind::Flag, nullptr, &cOptionen::m_xmlGroupUser, nullptr},
    {"xmlSingleUser", Kind::Flag, nullptr, &cOptionen::m_xmlSingleUser, nullptr},
    {"isXmlServerUsed", Kind::Flag, nullptr, &cOptionen::m_xmlIsServerUsed, nullptr},
    {"proxyAddress", Kind::Text, &cOptionen::m_proxyAddress, nullptr, nullptr},
    {"proxyPort", Kind::Text, &cOptionen::m_proxyPort, nullptr, nullptr},
    {"proxyNoProxy", Kind::Flag, nullptr, &cOptionen::m_proxyOptionNoProxy, nullptr},
    {"proxyDefault", Kind::Flag, nullptr, &cOptionen::m_proxyOptionDefault, nullptr},
    {"proxyCustom", Kind::Flag, nullptr, &cOptionen::m_proxyOptionCustom, nullptr},
    {"proxyAccessType", Kind::Text, &cOptionen::m_proxyAccessType, nullptr, nullptr},
    {"webProxyInUse", Kind::Flag, nullptr, &cOptionen::m_proxyOptionWebProxy, nullptr},
    {"webProxyName", Kind::Text, &cOptionen::m_webProxyName, nullptr, nullptr},
    {"webProxyAddress", Kind::Text, &cOptionen::m_webProxyWebAddress, nullptr, nullptr},
    {"webProxyPort", Kind::Text, &cOptionen::m_webProxyPort, nullptr, nullptr},
    {"webProxyUserName", Kind::Text, &cOptionen::m_webProxyUserName, nullptr, nullptr},
    {"webProxyUserPasswd", Kind::Secret, &cOptionen::m_webProxyUserPasswd, nullptr, nullptr},
};

cOptionen::cOptionen() {
    load();
}

void cOptionen::load() {
    // The Batch makes all reads share one QSettings instead of opening the file once per row.
    const ToolRegistry::Batch batch;
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        switch (row.kind) {
        case Kind::Text:
            this->*row.text = ToolRegistry::getValue(kKey, name);
            break;
        case Kind::Secret:
            loadSecret(row);
            break;
        case Kind::Flag:
            this->*row.flag = ToolRegistry::getFlag(kKey, name);
            break;
        case Kind::Number:
            this->*row.number = tools::toInt16(ToolRegistry::getValue(kKey, name));
            break;
        }
    }
}

void cOptionen::save() {
    // Inside the Batch each write is collected and the file is written once at the end. A blank
    // Text field deletes its stored value, so an empty field and a missing value look alike at the
    // next load.
    const ToolRegistry::Batch batch;
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.name);
        switch (row.kind) {
        case Kind::Text:
            ToolRegistry::setValue(kKey, name, this->*row.text);
            break;
        case Kind::Secret:
            saveSecret(row);
            break;
        case Kind::Flag:
            ToolRegistry::setFlag(kKey, name, this->*row.flag);
            break;
        case Kind::Number:
            ToolRegistry::setValue(kKey, name, QString::number(this->*row.number));
            break;
        }
    }
}

// A protected value is decrypted; a plain one left by an earlier version is taken as it
// is and gets protected at the next save. One that cannot be decrypted reads as "".
void cOptionen::loadSecret(const Row& row) {
    const QString name = QString::fromLatin1(row.name);
    const QString stored = ToolRegistry::getValue(kKey, name);
    // Cleared first, so a secret that now decrypts, or is stored plain, is no longer guarded.
    m_unreadableSecrets.remove(name);
    // Anything DataProtection does not recognise as protected is taken as plain text.
    if (!DataProtection::isProtected(stored)) {
        this->*row.text = stored;
        return;
    }
    QString plain;
    if (DataProtection::unprotect(stored, name, &plain)) {
        this->*row.text = plain;
    } else {
        this->*row.text = QString();
        // The protected text is kept by name, so save leaves that value in the store while the
        // field reads "".
        m_unreadableSecrets.insert(name, stored);
    }
}

// Secrets go to the store only in protected form. When no key is to be had the stored
// value is left as it was rather than written in clear.
void cOptionen::saveSecret(const Row& row) {
    const QString name = QString::fromLatin1(row.name);
    const QString& value = this->*row.text;
    // A blank field is written as it is, which deletes the stored value through ToolRegistry's
    // blank rule. The exception is a value that could not be decrypted at load: the store keeps
    // it. If the keyring is briefly missing, Password loads as "", save skips it, and the next
    // start can decrypt it again.
    if (value.trimmed().isEmpty()) {
        if (!m_unreadableSecrets.contains(name))
            ToolRegistry::setValue(kKey, name, value);
        return;
    }
    QString stored;
    // When protection fails nothing is written, so the store keeps whatever it held before.
    if (DataProtection::protect(value, name, &stored))
        ToolRegistry::setValue(kKey, name, stored);
}

void cOptionen::setKennwort(const QString& value) {
    m_kennwort = value;
    // A value entered by the user lifts the guard, so the next save writes it, or deletes the
    // stored one when it is blank.
    m_unreadableSecrets.remove(QStringLiteral("Password"));
}

void cOptionen::setXmlSecretKey(const QString& value) {
    m_xmlSecretKey = value;
    m_unreadableSecrets.remove(QStringLiteral("xmlSecretKey"));
}

void cOptionen::setWebProxyUserPasswd(const QString& value) {
    m_webProxyUserPasswd = value;
    m_unreadableSecrets.remove(QStringLiteral("webProxyUserPasswd"));
}
