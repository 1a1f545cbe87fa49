/*
 * Shared helpers for the fuzz targets. They make a process-wide Qt application only when none
 * exists, keep one temporary folder for the whole process, write an input's bytes into that
 * folder, and report a broken property by printing it and aborting. The Input cursor hands out
 * bytes, bounded numbers and length-prefixed pieces from one buffer. Reads past the end give zero
 * bytes and empty pieces instead of failing, so even a very short input yields a full set of
 * values.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void ensureApp() {
    if (QCoreApplication::instance())
        return;
    // These are static because QCoreApplication keeps references to argc and argv, so they must
    // outlive the application object.
    static int argc = 1;
    static char name[] = "velmora-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QString workDir() {
    // Static, so every call in the process returns the same folder, and its destructor removes the
    // folder when the process exits.
    static QTemporaryDir dir;
    if (!dir.isValid())
        fail("temporary folder", dir.errorString());
    return dir.path();
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = workDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("write input file", f.errorString());
    return path;
}

void fail(const char* property, const QString& detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

quint8 Input::byte() {
    // Past the end this gives 0 without moving, so callers never need to check the length
    // themselves.
    return atEnd() ? 0 : quint8(m_data[m_pos++]);
}

int Input::number(int lo, int hi) {
    // Two bytes, high then low: bytes 0x01 0x02 give 258, and number(0, 8) gives 258 % 9 = 6; with
    // one byte left, the missing low byte counts as 0.
    const quint32 raw = quint32(byte()) << 8 | byte();
    return lo + int(raw % quint32(hi - lo + 1));
}

QByteArray Input::piece() {
    const size_t want = byte();
    // The length byte is clamped to what remains: a length of 10 with 4 bytes left takes those 4.
    const size_t take = qMin(want, m_size - qMin(m_pos, m_size));
    const QByteArray out(m_data + m_pos, qsizetype(take));
    m_pos += take;
    return out;
}

QByteArray Input::rest() {
    const QByteArray out = atEnd() ? QByteArray() : QByteArray(m_data + m_pos, qsizetype(m_size - m_pos));
    m_pos = m_size;
    return out;
}

} // namespace fuzz
