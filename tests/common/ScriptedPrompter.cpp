/*
 * Stands in for the prompt seam during tests. Each prompt is appended to one record list and then
 * answered from its own queue: buttons for message boxes, paths for file and folder choosers,
 * handlers for modal dialogs. An empty queue gives a fixed fallback, so a test scripts only the
 * answers it cares about. Construction installs this object as the seam's instance, and
 * destruction sets the instance to null.
 */
#include "ScriptedPrompter.h"

#include <QAbstractButton>
#include <QDialog>

ScriptedPrompter::ScriptedPrompter() {
    Prompter::setInstance(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    Prompter::setInstance(nullptr);
}

QList<ScriptedPrompter::Record> ScriptedPrompter::messages() const {
    QList<Record> out;
    for (const Record& r : m_records) {
        if (r.kind == QLatin1String("message"))
            out.append(r);
    }
    return out;
}

// The box is recorded before the while-open action runs, so that action and the test both see it
// already listed.
QMessageBox::StandardButton ScriptedPrompter::message(QWidget*, Icon icon, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton) {
    m_records.append({QStringLiteral("message"), icon, title, text, buttons});
    if (m_whileOpen)
        m_whileOpen();
    // The answer is the next queued button, else the caller's default, else Ok when the default is
    // NoButton.
    if (!m_buttons.isEmpty())
        return m_buttons.dequeue();
    return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
}

QString ScriptedPrompter::nextPath(const QString& kind, const QString& title, const QString& filter) {
    // The filter goes into the record's text field. An empty queue answers an empty path, which
    // callers read as cancelled.
    m_records.append({kind, Icon::NoIcon, title, filter, {}});
    return m_paths.isEmpty() ? QString() : m_paths.dequeue();
}

QString ScriptedPrompter::openFileName(QWidget*, const QString& title, const QString&,
                                       const QString& filter) {
    return nextPath(QStringLiteral("open"), title, filter);
}

QString ScriptedPrompter::saveFileName(QWidget*, const QString& title, const QString&,
                                       const QString& filter) {
    return nextPath(QStringLiteral("save"), title, filter);
}

QString ScriptedPrompter::existingDirectory(QWidget*, const QString& title, const QString&) {
    return nextPath(QStringLiteral("dir"), title, QString());
}

int ScriptedPrompter::execDialog(QDialog* dialog) {
    m_records.append(
        {QStringLiteral("dialog"), Icon::NoIcon, dialog->windowTitle(), dialog->objectName(), {}});
    // Without a queued handler the dialog is never shown and counts as rejected.
    if (m_dialogs.isEmpty())
        return QDialog::Rejected;
    auto handler = m_dialogs.dequeue();
    return handler(dialog);
}

void ScriptedPrompter::queuePress(const QString& buttonName) {
    // When no child button has that object name, nothing is clicked and the dialog's current
    // result is returned unchanged.
    queueDialog([buttonName](QDialog* dialog) {
        if (auto* button = dialog->findChild<QAbstractButton*>(buttonName))
            button->click();
        return dialog->result();
    });
}
