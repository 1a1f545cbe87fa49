#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// "Sperrliste": numbers that must never get a bulk SMS, whatever list they stand in. Kept as
// one number per line in a file beside the user's settings, in the form the run sends
// ("0049170..."), so a number matches however a list writes it.
class OptOutList {
public:
    // Beside the user's settings file.
    static QString defaultPath();

    explicit OptOutList(const QString& path = defaultPath());

    // A missing file is an empty list. False with a German message when it cannot be read.
    bool load(QString* error = nullptr);
    // Replaces the file as a whole (never half-written), readable by the user only.
    bool save(const QStringList& numbers, QString* error = nullptr);

    // number: as the run sends it.
    bool contains(const QString& number) const { return m_numbers.contains(number); }
    QStringList numbers() const { return m_list; }
    QString path() const { return m_path; }

    // A typed or imported number in the run's form; empty when it is none.
    static QString normalised(const QString& typed);
    // The bulk log's line for an entry that is not sent because of the list.
    static QString skippedText(const QString& name, const QString& number);
    static inline const QString kSkippedReason = QStringLiteral("steht auf der Sperrliste");

private:
    QString m_path;
    QStringList m_list;
    QSet<QString> m_numbers;
};
