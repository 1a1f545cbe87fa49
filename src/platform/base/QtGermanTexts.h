#pragma once

class QCoreApplication;

// Qt's own texts (file dialogs, standard buttons, the command-line parser) in German, from
// the translations the system ships (Debian: qt6-translations-l10n). The program works
// without them, with Qt's English texts.
class QtGermanTexts {
public:
    // Installs the translator on the application; false when no German Qt translation exists.
    static bool install(QCoreApplication& app);
};
