/*
 * Provides the process-wide prompter lookup and the prompter that shows real modal Qt dialogs.
 * Prompter::instance() returns the prompter installed with setInstance() if there is one,
 * otherwise a function-local WidgetPrompter. Each WidgetPrompter method builds a dialog, runs it
 * modally in a nested event loop and turns the outcome into its return value. Message boxes get
 * fixed German button labels.
 */
#include "platform/gui/WidgetPrompter.h"

#include "platform/gui/FileDialogFilters.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>

namespace {
// The installed override; null means instance() returns the built-in prompter. setInstance() only
// stores the pointer, so the caller must keep the object alive until it resets this to nullptr.
Prompter* g_installed = nullptr;

// Maps Prompter's icon enum onto QMessageBox's. NoIcon, and any value not listed, falls through to
// QMessageBox::NoIcon.
QMessageBox::Icon boxIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Prompter& Prompter::instance() {
    // It is constructed on the first call, even when an override is installed.
    static WidgetPrompter production;
    return g_installed ? *g_installed : production;
}

// Passing nullptr restores the built-in prompter.
void Prompter::setInstance(Prompter* prompter) {
    g_installed = prompter;
}

QMessageBox::StandardButton WidgetPrompter::message(QWidget* parent, Icon icon, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
    QMessageBox box(boxIcon(icon), title, text, buttons, parent);
    // NoButton leaves the default choice to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // German button texts whatever the system's translation.
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Yes, "Ja"},           {QMessageBox::No, "Nein"},
        {QMessageBox::Cancel, "Abbrechen"}, {QMessageBox::Retry, "Wiederholen"},
        {QMessageBox::Abort, "Abbrechen"},  {QMessageBox::Ignore, "Ignorieren"}};
    for (const auto& [button, label] : labels) {
        // button() is null for buttons not in `buttons`, so only the buttons the box shows are
        // relabelled. Abort and Cancel get the same text.
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(label));
    }
    // exec() returns the value of the pressed standard button, and the cast turns it back into the
    // enum.
    return static_cast<QMessageBox::StandardButton>(box.exec()); // nested loop: a modal box
}

QString WidgetPrompter::openFileName(QWidget* parent, const QString& title, const QString& dir,
                                     const QString& filter) {
    QFileDialog dialog(parent, title, dir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    FileDialogFilters::apply(dialog, filter);
    // Cancel or close yields an empty string.
    if (dialog.exec() != QDialog::Accepted) // nested loop: a modal window
        return QString();
    // value(0) gives an empty string if nothing was selected.
    return dialog.selectedFiles().value(0);
}

QString WidgetPrompter::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                     const QString& filter) {
    // The callers ask about overwriting themselves, in their own words.
    return QFileDialog::getSaveFileName(parent, title, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetPrompter::existingDirectory(QWidget* parent, const QString& title, const QString& dir) {
    // Empty when the user cancels.
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

int WidgetPrompter::execDialog(QDialog* dialog) {
    // The dialog is neither owned nor deleted here. The result is the value exec() returns.
    return dialog->exec(); // nested loop: a modal window
}
