/*
 * Returns the password kept in the options, and asks the login prompt for the stored user name
 * only when none is kept.
 */
#include "ui/account/PasswordPrompt.h"

#include "core/mOptionen.h"
#include "ui/account/frmLogin.h"

namespace PasswordPrompt {

QString passwordOrAsk(QWidget* owner) {
    const cOptionen& o = mOptionen::instance();
    if (!o.kennwort().isEmpty())
        return o.kennwort();
    return frmLogin::askForPassword(o.Username(), owner);
}

} // namespace PasswordPrompt
