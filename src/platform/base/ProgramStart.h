#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// What each Velmora program does around its application object: the command line is read
// before any window system is touched (a temporary core application carries Qt's German
// texts for it), a program that needs a screen says in one German line when there is none,
// and the real application gets the German Qt texts and the log rules.
class ProgramStart {
public:
    enum class Display { Needed, NotNeeded };

    ProgramStart(const QString& programName, const QString& description, Display display);

    // A program that takes arguments names them before preflight(); see ProgramCommandLine.
    void acceptArguments(const QString& name, const QString& description, const QString& syntax,
                         int most = -1);
    // Returns -1 when the program should start, else its exit status.
    int preflight(int argc, char* argv[]);
    QStringList arguments() const { return m_arguments; }
    // After the application object exists.
    void setUp(QCoreApplication& app) const;
    bool debug() const { return m_debug; }

    // False when a window-system program would find no screen to open.
    static bool screenAvailable(int argc, char* argv[]);

private:
    QString m_program;
    QString m_description;
    Display m_display;
    bool m_debug = false;
    QStringList m_argumentSpec; // name, description, syntax; empty: no arguments
    int m_mostArguments = -1;
    QStringList m_arguments;
};
