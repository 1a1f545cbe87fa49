/*
 * Registers itself as the Prompter instance for its lifetime and clears that on destruction, so
 * prompts reach it instead of real dialogs while it exists. File and directory prompts take queued
 * paths in order and get an empty string once the queue is empty.
 */
#pragma once

#include "platform/gui/Prompter.h"

#include <QDialog>
#include <QQueue>

// Answers every prompt at once: the queued path for file dialogs, Yes to questions.
class BenchPrompter : public Prompter {
public:
    BenchPrompter() { Prompter::setInstance(this); }
    ~BenchPrompter() override { Prompter::setInstance(nullptr); }

    // Filled before the run; each file or directory prompt takes one path from the front.
    QQueue<QString> paths;
    int messages = 0;

    QMessageBox::StandardButton message(QWidget*, Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override {
        ++messages;
        // Ok is returned whenever Yes is not offered, even if Ok is not among buttons either.
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return next(); }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return next(); }
    // The bulk preview is answered "Senden"; any other window is cancelled.
    int execDialog(QDialog* dialog) override {
        return dialog->objectName() == QLatin1String("frmBulkPreview") ? QDialog::Accepted
                                                                       : QDialog::Rejected;
    }

private:
    QString next() { return paths.isEmpty() ? QString() : paths.dequeue(); }
};
