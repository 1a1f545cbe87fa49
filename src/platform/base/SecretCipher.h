#pragma once

#include <QByteArray>
#include <QString>

// Authenticated encryption of short texts (XChaCha20-Poly1305) into a stored form that
// starts with a recognisable prefix. The value name is bound in as associated data, so a
// protected value cannot be moved to another name.
namespace SecretCipher {

constexpr int KeyBytes = 32;
constexpr char Prefix[] = "vmenc1:";

QByteArray newKey();
bool isProtected(const QString& stored);
// The stored form; empty when the key has the wrong size.
QString encrypt(const QByteArray& key, const QString& plain, const QString& context);
// False when the text is not a protected form or fails authentication under this key.
bool decrypt(const QByteArray& key, const QString& stored, const QString& context, QString* plain);

} // namespace SecretCipher
