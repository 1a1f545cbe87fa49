#pragma once

#include "platform/base/SecretKeyStore.h"

// The master key in a file only the user can read, for systems without any Secret Service.
// The folder must be the user's own with mode 0700 and the file the user's own with mode
// 0600; anything else is refused rather than used.
class KeyFileKeyStore : public SecretKeyStore {
public:
    // folder: where the key file lives; an empty text takes the user's config folder.
    explicit KeyFileKeyStore(const QString& folder = QString());

    ReadResult readKey(QByteArray* key) override;
    bool writeKey(const QByteArray& key) override;
    QString describe() const override { return QStringLiteral("Schlüsseldatei"); }

    QString folder() const { return m_folder; }
    QString filePath() const;
    // Overwrites the key file, then deletes it; true when no key file remains.
    bool erase();
    static QString defaultFolder();

private:
    bool folderIsPrivate() const;

    QString m_folder;
};
