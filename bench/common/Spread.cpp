/*
 * Summarises the samples gathered with add; median sorts a copy, so the stored order stays as
 * added, and every figure, text included, has a fixed answer when there are no samples.
 */
#include "Spread.h"

#include <algorithm>

double Spread::median() const {
    if (m_values.isEmpty())
        return 0;
    QList<double> v = m_values;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    // An odd count takes the middle value; four values [1, 2, 3, 9] give (2 + 3) / 2 = 2.5.
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

double Spread::min() const {
    return m_values.isEmpty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double Spread::max() const {
    return m_values.isEmpty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

QString Spread::text(const char* unit, int decimals) const {
    if (m_values.isEmpty())
        return QStringLiteral("n/a");
    return QStringLiteral("%1 %2 [%3..%4] (n=%5)")
        .arg(median(), 0, 'f', decimals)
        .arg(QString::fromLatin1(unit))
        .arg(min(), 0, 'f', decimals)
        .arg(max(), 0, 'f', decimals)
        .arg(count());
}
