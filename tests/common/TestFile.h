#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A file with these bytes in the test's folder; its path, or empty when it cannot be written.
inline QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}
