#pragma once

#include <QString>

// Which drop a send writes, and the one message box of a send action in local-server mode.
class DropConfirmation {
public:
    enum class Variant { MissingFolder, Single, Group, NoAccount };

    // A folder setting of 2 characters or fewer counts as missing; then single before group.
    static Variant variant(const QString& xmlPfad, bool singleUser, bool groupUser);
    // The box text for the variant (OK button, no icon, product name as title).
    static QString text(Variant variant);
    // Shown when a drop could not be placed in the folder (critical icon).
    static QString failureText(const QString& reason);

    // At the start of a send action, with the part count the main window shows.
    void start(int shownPartCount);
    // Counts one part; true exactly once, when the count reaches the shown part count.
    bool partDone();

private:
    int m_expected = 0;
    int m_done = 0;
    bool m_shown = false;
};
