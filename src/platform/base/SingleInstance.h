#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running client per user and settings folder. The first start listens on a local socket
// in a folder of the user's own (UserSocketFolder); a later start knocks there, the first one is asked to
// come to the front, and the later one ends. A lock file makes two simultaneous starts take turns.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // this process is the one; activationRequested() arrives on later starts
        HandedOver, // a running one answered and comes to the front
        NoAnswer,   // a running one took the knock but did not answer
        Failed      // neither listening nor knocking worked (see errorString())
    };

    // key: what the instances share, e.g. the settings folder.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // A later start that carries a MultiSMS list hands it to the running client (before claim()).
    void setFileToOpen(const QString& absolutePath) { m_fileToOpen = absolutePath; }
    Claim claim();
    // Gives up the claim: a later start becomes the first, even while this process still
    // finishes what it must before it ends.
    void release();
    QString socketPath() const { return m_socketPath; }
    QString errorString() const { return m_error; }

    // The socket's file name for a key; it lies in the folder UserSocketFolder::path() names.
    static QString socketNameFor(const QString& key);

signals:
    void activationRequested();
    // After activationRequested(), when the later start named a list file.
    void fileOpenRequested(const QString& absolutePath);

private:
    enum class Knock { NobodyThere, Answered, NoAnswer };
    Knock knock() const;
    bool listen();
    void onNewConnection();

    QString m_socketPath;
    QString m_error;
    QString m_fileToOpen;
    QLocalServer* m_server = nullptr;
};
