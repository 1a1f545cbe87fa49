#pragma once

#include <QString>

// The provider's account check: does an account with this e-mail address and password exist?
// The reply is a number; 0 means yes.
namespace AccountCheck {

enum class Answer { Exists, Unknown, Unreadable };

// The CheckUser address with both values as typed, except for the characters that would
// change the request (an "&" or "#" in a password).
QString url(const QString& checkUserEndpoint, const QString& email, const QString& password);

Answer read(const QString& body);

} // namespace AccountCheck
