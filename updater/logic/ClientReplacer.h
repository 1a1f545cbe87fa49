#pragma once

#include <QString>

#include <functional>

// Puts a verified download in place of the client so that a client file exists at every
// moment: the client is hard-linked to its ".old" name first, then the download is renamed
// over it in one step.
class ClientReplacer {
public:
    explicit ClientReplacer(const QString& clientPath) : m_client(clientPath) {}

    QString previousPath() const { return m_client + QStringLiteral(".old"); }

    // An interrupted earlier update may have left only the ".old" file; put it back.
    bool restoreIfMissing() const;

    // Ends the running clients, drops a leftover ".old", keeps the current client as ".old"
    // and renames the download over the client. Only the last step decides the result; a
    // failure of the others is passed over, as the client stays in place either way.
    bool replaceWith(const QString& downloadPath, const std::function<void()>& endClients) const;

private:
    QString m_client;
};
