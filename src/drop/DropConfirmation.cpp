/*
 * Chooses which drop a send writes from the folder setting and the two account flags, supplies the
 * matching German box texts, and counts finished parts so the confirmation appears once per send
 * action; start must run before the first partDone.
 */
#include "drop/DropConfirmation.h"

DropConfirmation::Variant DropConfirmation::variant(const QString& xmlPfad, bool singleUser, bool groupUser) {
    // An empty folder setting or one of up to two characters counts as missing before either
    // account flag is looked at.
    if (xmlPfad.size() <= 2)
        return Variant::MissingFolder;
    if (singleUser)
        return Variant::Single;
    if (groupUser)
        return Variant::Group;
    return Variant::NoAccount;
}

QString DropConfirmation::text(Variant variant) {
    switch (variant) {
    case Variant::MissingFolder:
        return QStringLiteral("Das Verzeichnis des Velmora Server fehlt. Wählen Sie ein Verzeichnis unter "
                              "Optionen/Velmora Server aus.");
    case Variant::Single:
        return QStringLiteral(
            "Die SMS wurde unter Berücksichtigung der angegebenen Kontodaten an den Velmora Server "
            "weitergeleitet.");
    case Variant::Group:
        return QStringLiteral(
            "Die SMS wurde unter Berücksichtigung der angegebenen Gruppendaten an den Velmora "
            "Server weitergeleitet.");
    case Variant::NoAccount:
        break;
    }
    return QStringLiteral("Sie müssen unter Optionen/Velmora Server ein Konto auswählen");
}

QString DropConfirmation::failureText(const QString& reason) {
    return QStringLiteral("Die SMS konnte nicht an den Velmora Server weitergeleitet werden.\r\n"
                          "Bitte prüfen Sie das Verzeichnis unter Optionen/Velmora Server.\r\n") +
           reason;
}

void DropConfirmation::start(int shownPartCount) {
    m_expected = shownPartCount;
    m_done = 0;
    m_shown = false;
}

bool DropConfirmation::partDone() {
    ++m_done;
    // With start(3), the third call returns true; the fourth and later return false, and a count
    // of 0 or less never yields true.
    if (m_shown || m_done != m_expected)
        return false;
    m_shown = true;
    return true;
}
