#pragma once

#include <QWidget>

class QLabel;

// The white strip at the top of the news, help and connection windows: a title, one line
// below it and a picture at its right end.
class InfoHeader : public QWidget {
    Q_OBJECT
public:
    InfoHeader(const QString& title, const QString& line, const QString& picture, QWidget* parent);

    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    QLabel* picture() const { return m_picture; }

    static constexpr int kHeight = 64;

private:
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_picture = nullptr;
};
