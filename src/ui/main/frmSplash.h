#pragma once

#include <QWidget>

class QLabel;

// The small white window shown while the client loads; each load step reports itself in the
// status line through info().
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the text in the status line at once. The load leaves it there for pauseMs() (window
    // events run meanwhile) so each step can be read.
    void info(const QString& text);

    // The pause after each status text, for every splash of the process.
    static void setPauseMs(int ms);
    static int pauseMs();

    QString infoText() const;

signals:
    // Each status text as it is shown (start-up measurements and tests follow the steps).
    void infoShown(const QString& text);

private:
    QLabel* imgIcon = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* imgLogo = nullptr;
};
