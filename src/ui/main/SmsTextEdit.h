#pragma once

#include <QPlainTextEdit>

// The message field: at most 1500 characters (a line break counts as CR LF), and five
// characters the gateway cannot take are refused at the keyboard (text that arrives by
// pasting, dropping or from the program is not filtered). Dropped text goes to the caret.
class SmsTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SmsTextEdit(QWidget* parent = nullptr);

    static constexpr int kMaxLength = 1500;

    // The text with CR LF line breaks.
    QString text() const;
    void setText(const QString& text);
    // Replaces the selection, or inserts at the caret.
    void insertAtCaret(const QString& text);

    static bool isRefusedKey(const QString& typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void enforceMaxLength();
    int room() const;
    bool m_enforcing = false;
};
