#pragma once

#include <QHash>
#include <QString>

struct HttpReply;

// Faults a test asked for, per endpoint: "delay:MS", "noanswer", "reset", "status:CODE",
// "reply:TEXT", "closeafter" and "resetafter" (the request is carried out, then the connection
// ends without an answer), "huge:BYTES" (a reply that large), "garbage" (a reply with control
// characters); each for every request or for the next few only.
class FaultTable {
public:
    // False when the mode is not understood. "none" clears the endpoint's fault.
    bool set(const QString& endpoint, const QString& mode, int count = -1);
    void clear() { m_faults.clear(); }
    // The fault for this request, used up by one; empty when none.
    QString take(const QString& endpoint);
    // Turns the reply into the faulty one; returns false when the request must not be processed
    // (only a delay and the modes that act after the request keep it reaching the service).
    static bool processesRequest(const QString& mode);
    static void apply(const QString& mode, HttpReply* reply);
    static bool isValid(const QString& mode);

private:
    struct Fault {
        QString mode;
        int remaining = -1;
    };
    QHash<QString, Fault> m_faults;
};
