#pragma once

#include <QString>

class QWidget;

namespace PasswordPrompt {

// The stored password, or what the password prompt is given for the stored e-mail address
// ("" when it is cancelled). A typed password is never stored.
QString passwordOrAsk(QWidget* owner = nullptr);

} // namespace PasswordPrompt
