/*
 * Builds the white header strip with fixed child geometries: a 13.5-point title, a line below it
 * and a 44-pixel picture placed at x 0, which frmHelp and frmNews move toward the strip's right
 * end.
 */
#include "ui/info/InfoHeader.h"

#include <QIcon>
#include <QLabel>

InfoHeader::InfoHeader(const QString& title, const QString& line, const QString& picture, QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_title = new QLabel(title, this);
    QFont font = m_title->font();
    font.setPointSizeF(13.5);
    m_title->setFont(font);
    m_title->setGeometry(12, 8, 300, 26);

    m_line = new QLabel(line, this);
    m_line->setGeometry(12, 36, 320, 18);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("pic"));
    m_picture->setPixmap(QIcon(picture).pixmap(44, 44));
    m_picture->setGeometry(0, 10, 44, 44);
}
