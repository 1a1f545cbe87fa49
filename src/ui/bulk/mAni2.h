#pragma once

#include <QString>

class QLabel;

// The progress clips the client carries: 101 bulk run, 102 group download, 103 web pages of
// the settings dialog, 104 waiting box of the first start. Each plays in a loop.
namespace mAni2 {

// Address of clip id under qrc:/, or "" when there is no such clip.
QString clipPath(int id);
// Plays clip id in ani, from its first frame, looping; an unknown id shows nothing.
void startAnimation(QLabel* ani, int id);
// Stops and removes the clip ani plays; nothing happens when none plays.
void stopAnimation(QLabel* ani);
bool isPlaying(const QLabel* ani);

} // namespace mAni2
