/*
 * Declares the prompter that the base class's instance() falls back to when no other prompter has
 * been installed. Each override shows a real Qt dialog and blocks until it closes.
 */
#pragma once

#include "platform/gui/Prompter.h"

// The production prompter: real message boxes, file dialogs and modal windows.
class WidgetPrompter : public Prompter {
public:
    // Returns the standard button the user pressed.
    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& dir) override;
    // Returns the dialog's exec() result.
    int execDialog(QDialog* dialog) override;
};
