/*
 * A plain-text message field that measures its content with every line break counted as two
 * characters (CR LF) and keeps it within kMaxLength. Typed keys are checked against room() before
 * the base class sees them, pasted and dropped text goes through insertAtCaret, which cuts it to
 * what still fits, and textChanged runs enforceMaxLength as the last guard, cutting whatever
 * arrived by any other path. m_enforcing keeps that handler from re-entering while it edits the
 * document itself. text() and setText() convert between the editor's LF breaks and CR LF.
 */
#include "ui/main/SmsTextEdit.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace {
// Counts a line break as two characters, the way the message is measured and sent.
int crlfLength(const QString& plain) {
    // Example: "ab\ncd" has size 5 and one '\n', so it measures 6.
    return int(plain.size() + plain.count(QLatin1Char('\n')));
}
} // namespace

SmsTextEdit::SmsTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setAcceptDrops(true);
    // Catches every change, including setText and undo, which bypass the key and paste checks.
    connect(this, &QPlainTextEdit::textChanged, this, &SmsTextEdit::enforceMaxLength);
}

QString SmsTextEdit::text() const {
    QString t = toPlainText();
    // toPlainText always uses '\n', so each break becomes CR LF here.
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void SmsTextEdit::setText(const QString& text) {
    QString t = text;
    // Turns CR LF back into '\n' so the editor holds no '\r' characters; a lone '\r' is left as it
    // is.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(t);
    moveCursor(QTextCursor::End);
}

int SmsTextEdit::room() const {
    // selectedText() reports line breaks as U+2029; mapping them to '\n' lets crlfLength count
    // them as two, as it does for toPlainText.
    const QString selected =
        textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // The selection is left out because what is typed replaces it. Example: 1490 measured
    // characters with 4 selected leaves 1500 - (1490 - 4) = 14.
    return kMaxLength - (crlfLength(toPlainText()) - crlfLength(selected));
}

void SmsTextEdit::insertAtCaret(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only as much as still fits.
    int left = room();
    int take = 0;
    while (take < t.size()) {
        const int add = t.at(take) == QLatin1Char('\n') ? 2 : 1;
        if (add > left)
            break;
        left -= add;
        ++take;
    }
    // The cursor copy edits the same document, replacing any selection with the part that fits.
    textCursor().insertText(t.left(take));
}

bool SmsTextEdit::isRefusedKey(const QString& typed) {
    // Only single-character key text is checked; longer text, as from an input method, passes.
    if (typed.size() != 1)
        return false;
    switch (typed.at(0).unicode()) {
    case 0x27: // '
    case 0x22: // "
    case 0x60: // `
    case 0xB4: // ´
    case 0x5C: // backslash
        return true;
    default:
        return false;
    }
}

void SmsTextEdit::keyPressEvent(QKeyEvent* event) {
    // Accepting the event without passing it on means the character is never inserted.
    if (isRefusedKey(event->text())) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Return and Enter deliver "\r", which isPrint rejects, so it is named explicitly; it becomes
    // a line break that counts as two.
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r'));
    // Ctrl combinations pass so shortcuts keep working; a paste comes back through
    // insertFromMimeData and is cut there. Example: with room 1, Return is refused because it
    // needs 2.
    if (printable && !(event->modifiers() & Qt::ControlModifier) &&
        room() < (typed.at(0) == QLatin1Char('\r') ? 2 : int(typed.size()))) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SmsTextEdit::dropEvent(QDropEvent* event) {
    // Text drops skip the base class and insert at the caret, not at the drop point; focus follows
    // so typing can go on. Anything else goes to the base class.
    if (event->mimeData()->hasText()) {
        insertAtCaret(event->mimeData()->text());
        event->acceptProposedAction();
        setFocus();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void SmsTextEdit::insertFromMimeData(const QMimeData* source) {
    // Non-text data is ignored and never reaches the base class.
    if (source->hasText())
        insertAtCaret(source->text());
}

void SmsTextEdit::enforceMaxLength() {
    // removeSelectedText below emits textChanged again; this flag ends that nested call at once.
    if (m_enforcing)
        return;
    const QString plain = toPlainText();
    if (crlfLength(plain) <= kMaxLength)
        return;
    // Cut what went beyond the limit, keeping the caret where it was when possible.
    m_enforcing = true;
    // keep counts the characters that fit. Example: 1499 characters followed by a '\n' gives keep
    // 1499, because the break would make 1501.
    int keep = 0;
    int len = 0;
    while (keep < plain.size()) {
        const int add = plain.at(keep) == QLatin1Char('\n') ? 2 : 1;
        if (len + add > kMaxLength)
            break;
        len += add;
        ++keep;
    }
    QTextCursor c = textCursor();
    // A caret beyond the cut is moved to the new end.
    const int pos = qMin(c.position(), keep);
    // The edit block makes the cut a single undo step.
    c.beginEditBlock();
    c.setPosition(keep);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
    c.setPosition(pos);
    setTextCursor(c);
    m_enforcing = false;
}
