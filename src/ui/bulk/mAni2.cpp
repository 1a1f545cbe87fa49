/*
 * Plays looping GIF clips stored as Qt resources in a QLabel through QMovie, one clip per label,
 * replacing any clip already playing there.
 */
#include "ui/bulk/mAni2.h"

#include <QFile>
#include <QLabel>
#include <QMovie>

namespace mAni2 {

QString clipPath(int id) {
    // Clip 102, for instance, is looked for at ":/bulk/ani102.gif".
    const QString path = QStringLiteral(":/bulk/ani%1.gif").arg(id);
    return QFile::exists(path) ? path : QString();
}

void startAnimation(QLabel* ani, int id) {
    if (!ani)
        return;
    stopAnimation(ani);
    const QString path = clipPath(id);
    if (path.isEmpty())
        return;
    auto* movie = new QMovie(path, QByteArray(), ani);
    movie->setCacheMode(QMovie::CacheAll);
    ani->setMovie(movie);
    movie->start();
}

void stopAnimation(QLabel* ani) {
    if (!ani)
        return;
    QMovie* movie = ani->movie();
    if (!movie)
        return;
    movie->stop();
    ani->setMovie(nullptr);
    ani->clear();
    // Only a movie this code parented to the label is deleted; one set by other code is just
    // detached.
    if (movie->parent() == ani)
        movie->deleteLater();
}

bool isPlaying(const QLabel* ani) {
    return ani && ani->movie() && ani->movie()->state() == QMovie::Running;
}

} // namespace mAni2
