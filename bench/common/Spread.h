#pragma once

#include <QList>
#include <QString>

// Repeated samples of one figure, printed as "median [min..max]".
class Spread {
public:
    void add(double v) { m_values.append(v); }
    int count() const { return int(m_values.size()); }
    double median() const;
    double min() const;
    double max() const;
    // e.g. "212.0 ms [198.4..240.1] (n=5)"; decimals for all three numbers.
    QString text(const char* unit, int decimals = 1) const;

private:
    QList<double> m_values;
};
