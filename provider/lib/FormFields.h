#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Name/value pairs of a form body or a query string, read the way the provider's scripts read
// what the client sends: "&" separates fields, the first "=" ends the name (later "=" and "#"
// stay in the value), "%XX" is one byte, "+" is a plus sign, not a blank. The UTF-8 form is for
// the stand-in's own pages and admin calls, where "+" is a blank as browsers write it.
class FormFields {
public:
    // Auto: values a browser may have percent-encoded itself (UTF-8) or that came as Windows-1252.
    enum class Charset { Cp1252, Utf8, Auto };

    // False with a German message in error() when the text cannot be read.
    bool parse(const QByteArray& raw, Charset charset = Charset::Cp1252);
    QString error() const { return m_error; }

    bool contains(const QString& name) const;
    QString value(const QString& name, const QString& fallback = QString()) const;
    int count(const QString& name) const;
    QStringList names() const;
    const QList<QPair<QString, QString>>& pairs() const { return m_pairs; }

private:
    bool fail(const QString& text);
    static bool percentDecode(const QByteArray& in, QByteArray* out);

    QList<QPair<QString, QString>> m_pairs;
    QString m_error;
};
