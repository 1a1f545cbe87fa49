/*
 * Edits the opt-out list in a plain text box, one number per line, loaded from OptOutList when the
 * dialog opens. Numbers can be typed or appended from an import file read through ImportSource,
 * each in the form OptOutList::normalised gives. accept() refuses to save while any non-blank line
 * fails normalisation, and only a successful save closes the dialog. When loading fails, the error
 * text is shown read-only and saving and importing are disabled.
 */
#include "ui/bulk/frmOptOutList.h"

#include "bulk/ImportSource.h"
#include "core/Branding.h"
#include "platform/gui/Prompter.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every message of this dialog carries the product name as its title.
void tell(QWidget* parent, Prompter::Icon icon, const QString& text) {
    Prompter::instance().message(parent, icon, Branding::productName(), text);
}

} // namespace

frmOptOutList::frmOptOutList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptOutList"));
    setWindowTitle(QStringLiteral("Sperrliste"));
    auto* layout = new QVBoxLayout(this);
    lblIntro =
        new QLabel(QStringLiteral("An diese Rufnummern wird nie eine MassenSMS gesendet, auch wenn sie in "
                                  "einer Liste stehen. Eine Nummer je &Zeile:"),
                   this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    layout->addWidget(lblIntro);
    txtNumbers = new QPlainTextEdit(this);
    txtNumbers->setObjectName(QStringLiteral("txtNumbers"));
    txtNumbers->setTabChangesFocus(true);
    lblIntro->setBuddy(txtNumbers);
    layout->addWidget(txtNumbers, 1);

    auto* buttons = new QHBoxLayout;
    cmdImport = new QPushButton(QStringLiteral("&Importieren …"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setAutoDefault(false);
    buttons->addWidget(cmdImport);
    buttons->addStretch();
    cmdSave = new QPushButton(QStringLiteral("&Speichern"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdImport, &QPushButton::clicked, this, &frmOptOutList::importNumbers);
    connect(cmdSave, &QPushButton::clicked, this, &frmOptOutList::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    QString error;
    if (!m_list.load(&error)) {
        // Shown, but not offered for saving: an unreadable list must not be replaced by an empty one.
        txtNumbers->setPlainText(error);
        txtNumbers->setReadOnly(true);
        cmdSave->setEnabled(false);
        cmdImport->setEnabled(false);
    } else {
        txtNumbers->setPlainText(m_list.numbers().join(u'\n'));
    }
    resize(360, 420);
}

// Every line must be a number: a typo here would let a bulk SMS reach someone who said no.
void frmOptOutList::accept() {
    const QStringList lines = txtNumbers->toPlainText().split(u'\n');
    QStringList wrong;
    for (const QString& line : lines) {
        // Blank lines pass; any other line counts as wrong when normalisation leaves nothing of
        // it.
        if (!line.trimmed().isEmpty() && OptOutList::normalised(line).isEmpty())
            wrong << line.trimmed();
    }
    if (!wrong.isEmpty()) {
        // At most the first 20 wrong lines are listed, so 25 bad lines show 20; the text stays as
        // typed so they can be corrected.
        tell(this, Prompter::Icon::Warning,
             QStringLiteral(
                 "Diese Zeilen sind keine vollständigen Rufnummern (mit 0 oder Ländervorwahl):\r\n\r\n%1"
                 "\r\n\r\nBitte korrigieren Sie sie; die Sperrliste wurde nicht gespeichert.")
                 .arg(wrong.mid(0, 20).join(QStringLiteral("\r\n"))));
        return;
    }
    QString error;
    // The lines go to save as typed, blank ones included; on failure the error is shown and the
    // dialog stays open.
    if (!m_list.save(lines, &error)) {
        tell(this, Prompter::Icon::Critical, error);
        return;
    }
    QDialog::accept();
}

// Every number of the file, whatever kind: a contact who said no is blocked on each line.
void frmOptOutList::importNumbers() {
    const QString path = Prompter::instance().openFileName(this, QStringLiteral("Rufnummern importieren"),
                                                           QDir::homePath(), ImportSource::kFilter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    ImportSource source;
    QString error;
    if (!ImportSource::read(path, &source, &error)) {
        tell(this, Prompter::Icon::Critical, error);
        return;
    }
    // Set after reading and before records(), so every number of a contact is taken.
    source.numbers = VCardReader::NumberChoice::All;
    // A CSV file with no column mapped to numbers cannot give any; this is checked only after
    // read() has filled the mapping.
    if (source.kind == ImportSource::Kind::Csv && source.mapping.number < 0) {
        tell(this, Prompter::Icon::Critical, ImportSource::kNoNumberColumn);
        return;
    }
    QStringList added;
    for (const MultiSmsEntry& e : source.records()) {
        // Entries whose number does not normalise are skipped without notice; the rest are added
        // in normalised form, duplicates included.
        const QString number = OptOutList::normalised(e.number);
        if (!number.isEmpty())
            added << number;
    }
    if (added.isEmpty()) {
        tell(this, Prompter::Icon::Warning, QStringLiteral("Die Datei enthält keine Rufnummern."));
        return;
    }
    QString text = txtNumbers->toPlainText();
    // A newline is added only when missing: "0301" becomes "0301\n" before the new numbers, while
    // an empty box gets them from its first line.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    txtNumbers->setPlainText(text + added.join(u'\n'));
}
