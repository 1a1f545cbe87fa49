#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The stand-in's state in SQLite: accounts, sent messages, scheduled jobs, phonebook, groups,
// settings and the short-lived sessions of the provider's pages.
class ProviderStore {
public:
    struct Account {
        qint64 id = 0;
        QString email;
        QString passwordHash;
        int balance = 0;
        bool active = false;
    };
    struct Contact {
        qint64 id = 0;
        QString name;
        QString number;
        bool isPrivate = false;
        bool isPublic = false;
    };
    struct Member {
        QString name, number, free1, free2;
    };
    struct Group {
        qint64 id = 0;
        QString name;
        QString fileName;
        int members = 0;
    };
    struct Job {
        qint64 id = 0;
        QString recipient, recipientName, text, term, rule, end;
        int costPerSending = 0;
        int parts = 0;
        QString created;
    };

    ~ProviderStore();
    // Opens (and creates) provider.sqlite in the folder. False with errorString() on failure.
    bool open(const QString& folder);
    QString errorString() const { return m_error; }

    bool findAccount(const QString& email, Account* out) const;
    bool accountById(qint64 id, Account* out) const;
    qint64 createAccount(const QString& email, const QString& passwordHash, int balance, bool active,
                         const QVariantMap& details = {});
    bool setPasswordHash(qint64 accountId, const QString& hash);
    bool setBalance(qint64 accountId, int balance);
    bool activate(qint64 accountId, int balance);
    int balance(qint64 accountId) const;
    // Takes the amount only if the balance covers it; the new balance in *after.
    bool deduct(qint64 accountId, int amount, int* after);
    int addCredits(qint64 accountId, int amount);
    QJsonArray applications() const;

    qint64 insertMessage(qint64 accountId, const QString& endpoint, const QByteArray& body,
                         const QJsonObject& fields, const QString& recipient, const QString& text, int parts,
                         int cost);
    QJsonArray messages(qint64 accountId) const; // all accounts for 0

    qint64 insertJob(qint64 accountId, const QByteArray& body, const QJsonObject& fields, const Job& job);
    QList<Job> jobs(qint64 accountId) const;
    bool deleteJob(qint64 accountId, qint64 jobId);

    // Adds the contact unless the account already has that number; true when it was added.
    bool addContact(qint64 accountId, const Contact& contact);
    QList<Contact> contacts(qint64 accountId) const;
    bool deleteContact(qint64 accountId, qint64 contactId);
    QList<Contact> publicContactsOfOthers(qint64 accountId) const;

    qint64 createGroup(qint64 accountId, const QString& name, const QString& fileName);
    bool addMember(qint64 groupId, const Member& member);
    QList<Group> groups(qint64 accountId) const;
    bool groupMembers(const QString& fileName, QList<Member>* out) const;

    QString setting(const QString& key, const QString& fallback = QString()) const;
    void setSetting(const QString& key, const QString& value);

    QString createSession(qint64 accountId);
    qint64 sessionAccount(const QString& token) const; // 0 when unknown or expired

private:
    bool exec(const QString& sql);

    QSqlDatabase m_db;
    QString m_connection;
    QString m_error;
};
