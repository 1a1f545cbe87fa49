/*
 * Strips blanks, "/" and "-", then accepts only "00", a nonzero digit and 5 to 17 more digits, so
 * "0049 170/123-4567" becomes "00491701234567".
 */
#include "PhoneNumber.h"

#include <QRegularExpression>

QString PhoneNumber::normalised(const QString& number) {
    QString n = number;
    n.remove(QLatin1Char(' '));
    n.remove(QLatin1Char('/'));
    n.remove(QLatin1Char('-'));
    static const QRegularExpression shape(QStringLiteral("^00[1-9][0-9]{5,17}$"));
    return shape.match(n).hasMatch() ? n : QString();
}
