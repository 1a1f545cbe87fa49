#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

// The one seam every message box, question, file dialog and modal window goes through.
// The production form shows the real thing; tests install a scripted form that records
// each prompt and answers it, so no test ever waits for a modal box.
class Prompter {
public:
    enum class Icon { NoIcon, Information, Warning, Critical, Question };

    virtual ~Prompter() = default;

    virtual QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& dir) = 0;
    // Runs a modal window of our own (password prompt, scheduling dialog, ...) and returns
    // its result code.
    virtual int execDialog(QDialog* dialog) = 0;

    // The process-wide prompter; the production form unless a test installed another.
    static Prompter& instance();
    // Installs a prompter (not owned); nullptr restores the production form.
    static void setInstance(Prompter* prompter);
};
