#pragma once

#include <QString>
#include <QVector>

// The provider's service addresses and the two program file names of the update path.
// Built-in values, each replaceable through "URLs" / "Files" in oem.inf beside the program.
class CUrlStore {
public:
    struct Entry {
        const char* property;
        const char* section; // in oem.inf
        const char* key;
        QString builtin;
    };

    // Base of every built-in address: a reserved example domain, so that no stranger's host
    // ever receives a user's credentials; real installations set their service in oem.inf.
    static QString builtinBase() { return QStringLiteral("https://sms.velmora.example"); }
    // The nineteen entries in table order with their built-in values.
    static const QVector<Entry>& entries();

    // Reads the overrides from programDir + "/oem.inf" when that file exists.
    explicit CUrlStore(const QString& programDir);

    QString Homepage() const { return m_values[0]; }
    QString Helppage() const { return m_values[1]; }
    QString SendSMS() const { return m_values[2]; }
    QString CronSMS() const { return m_values[3]; }
    QString EditCronSMS() const { return m_values[4]; }
    QString Phonebook() const { return m_values[5]; }
    QString WebGroup() const { return m_values[6]; }
    QString BuyCredits() const { return m_values[7]; }
    QString CheckUser() const { return m_values[8]; }
    QString CreateUser() const { return m_values[9]; }
    QString SmsCount() const { return m_values[10]; }
    QString CheckVersion() const { return m_values[11]; }
    QString CheckInfo() const { return m_values[12]; }
    QString AGB() const { return m_values[13]; }
    QString WebGroupDir() const { return m_values[14]; }
    QString News() const { return m_values[15]; }
    QString Update() const { return m_values[16]; }
    QString UpdaterName() const { return m_values[17]; }
    QString ExeName() const { return m_values[18]; }

    // The value of an entry by its property name; "" for an unknown name.
    QString value(const QString& property) const;

private:
    QVector<QString> m_values;
};
