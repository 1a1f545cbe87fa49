#pragma once

#include "platform/gui/Prompter.h"

#include <QList>
#include <QQueue>
#include <functional>

class QDialog;

// The test form of the prompt seam: records every prompt and answers from a script.
// Installs itself on construction and restores the production form on destruction.
class ScriptedPrompter : public Prompter {
public:
    struct Record {
        QString kind; // "message", "open", "save", "dir", "dialog"
        Icon icon = Icon::NoIcon;
        QString title;
        QString text; // message text, or the dialog's objectName
        QMessageBox::StandardButtons buttons;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for the next message boxes, in order; without one the default button (or Ok) is taken.
    void queueButton(QMessageBox::StandardButton button) { m_buttons.enqueue(button); }
    // Answer for the next file or folder dialog ("" = cancelled).
    void queuePath(const QString& path) { m_paths.enqueue(path); }
    // Handler for the next modal window: it may fill controls, and returns the result code.
    void queueDialog(std::function<int(QDialog*)> handler) { m_dialogs.enqueue(std::move(handler)); }
    // Handler for the next modal window that presses its button of this object name (for
    // example the bulk preview's "cmdSend") and returns the window's result.
    void queuePress(const QString& buttonName);

    // Runs while each message box is open, before it is answered: a real box runs the event
    // loop meanwhile, and a test can do the same to catch handlers that run in between.
    void setWhileOpen(std::function<void()> action) { m_whileOpen = std::move(action); }

    const QList<Record>& records() const { return m_records; }
    QList<Record> messages() const;
    void clear() { m_records.clear(); }

    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& dir) override;
    int execDialog(QDialog* dialog) override;

private:
    QString nextPath(const QString& kind, const QString& title, const QString& filter);

    QList<Record> m_records;
    QQueue<QMessageBox::StandardButton> m_buttons;
    QQueue<QString> m_paths;
    QQueue<std::function<int(QDialog*)>> m_dialogs;
    std::function<void()> m_whileOpen;
};
