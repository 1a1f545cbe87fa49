/*
 * Finds the fixed version block inside a program file's bytes and turns its words into the seven
 * texts of a FileVersionRecord. read loads the whole file, findBlock locates the block, wordAt
 * decodes it, and the helpers below give each field its text. The status tells which step failed
 * when no texts could be made.
 */
#include "platform/base/FileVersionRecord.h"

#include "platform/base/FixedFileInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// 13 words, since the block is 52 bytes.
constexpr qsizetype kWords = sizeof(FixedFileInfo) / sizeof(std::uint32_t);

// Decoded as little-endian whatever the host's byte order, matching how findBlock searches for the
// block.
std::uint32_t wordAt(const char* data, qsizetype index) {
    return qFromLittleEndian<std::uint32_t>(data + index * sizeof(std::uint32_t));
}

// High half, dot, low half: 0x00020003 gives "2.3".
QString highLow(std::uint32_t value) {
    return QString::number(value >> 16) + QLatin1Char('.') + QString::number(value & 0xFFFF);
}

QString fourParts(std::uint32_t ms, std::uint32_t ls) {
    return highLow(ms) + QLatin1Char('.') + highLow(ls);
}

QString flagNames(std::uint32_t flags) {
    // Each set bit among the lowest six adds its name with a leading blank, and mid(1) drops the
    // first blank. Flags 3 give "Debug PreRel" and flags 0 an empty text; higher bits are ignored.
    static const char* const names[] = {" Debug", " PreRel", " Patched", " Private", " Info", " Special"};
    QString out;
    for (int bit = 0; bit < 6; ++bit) {
        if (flags & (1u << bit))
            out += QLatin1String(names[bit]);
    }
    return out.mid(1);
}

QString osName(std::uint32_t os) {
    switch (os) {
    case 0x10001:
        return QStringLiteral("DOS-Win16");
    case 0x10004:
        return QStringLiteral("DOS-Win32");
    case 0x20002:
        return QStringLiteral("OS/2-16 PM-16");
    case 0x30003:
        return QStringLiteral("OS/2-16 PM-32");
    case 0x40004:
        return QStringLiteral("NT-Win32");
    default:
        return QStringLiteral("Unknown");
    }
}

QString typeName(std::uint32_t type) {
    switch (type) {
    case 1:
        return QStringLiteral("App");
    case 2:
        return QStringLiteral("DLL");
    case 3:
        return QStringLiteral("Driver");
    case 4:
        return QStringLiteral("Font");
    case 5:
        return QStringLiteral("VxD");
    case 7:
        return QStringLiteral("Lib");
    default:
        return QStringLiteral("Unknown");
    }
}

QString subtypeName(std::uint32_t type, std::uint32_t subtype) {
    if (type != 3)
        return QString();
    static const char* const names[] = {"Unknown",     "Printer drv", "Keyboard drv", "Language drv",
                                        "Display drv", "Mouse drv",   "Network drv",  "System drv",
                                        "Installable", "Sound drv",   "Comm drv"};
    // A subtype past the table's eleven names reads as "Unknown", like subtype 0.
    return QLatin1String(subtype < 11 ? names[subtype] : names[0]);
}

// Offset of the first signature that is followed by the structure version we know, or -1.
qsizetype findBlock(const QByteArray& bytes) {
    char pattern[8];
    // The signature and the structure version are searched together as eight bytes, so a signature
    // followed by any other version is not taken as a block.
    qToLittleEndian<std::uint32_t>(FixedFileInfo::Signature, pattern);
    qToLittleEndian<std::uint32_t>(FixedFileInfo::StrucVersion1, pattern + 4);
    return bytes.indexOf(QByteArray::fromRawData(pattern, sizeof pattern));
}

} // namespace

FileVersionRecord FileVersionRecord::read(const QString& path) {
    FileVersionRecord record;
    const QFileInfo info(path);
    // A missing path keeps the default NoVersionInfo status, as does a file without a block below.
    // Only a path that is no regular file, cannot be opened or fails while reading gives
    // VersionInfoError.
    if (!info.exists())
        return record; // no file, no version information
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        record.m_status = Status::VersionInfoError;
        return record;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        record.m_status = Status::VersionInfoError;
        return record;
    }
    const qsizetype at = findBlock(bytes);
    if (at < 0)
        return record;
    // A block found too near the end to hold all 52 bytes gives FixedInfoError instead of a read
    // past the data.
    if (bytes.size() - at < qsizetype(sizeof(FixedFileInfo))) {
        record.m_status = Status::FixedInfoError;
        return record;
    }
    std::uint32_t w[kWords];
    for (qsizetype i = 0; i < kWords; ++i)
        w[i] = wordAt(bytes.constData() + at, i);
    const FixedFileInfo fixed{w[0], w[1], w[2], w[3],  w[4],  w[5], w[6],
                              w[7], w[8], w[9], w[10], w[11], w[12]};

    record.m_status = Status::Ok;
    record.m_texts = {highLow(fixed.strucVersion),
                      fourParts(fixed.fileVersionMS, fixed.fileVersionLS),
                      fourParts(fixed.productVersionMS, fixed.productVersionLS),
                      flagNames(fixed.fileFlags),
                      osName(fixed.fileOS),
                      typeName(fixed.fileType),
                      subtypeName(fixed.fileType, fixed.fileSubtype)};
    return record;
}

QString FileVersionRecord::errorMessage() const {
    switch (m_status) {
    case Status::Ok:
        return QString();
    case Status::NoVersionInfo:
        return QStringLiteral("No version information available");
    case Status::VersionInfoError:
        return QStringLiteral("Error getting version information");
    case Status::FixedInfoError:
        return QStringLiteral("Error getting fixed file version information");
    }
    // Reached only by a Status value outside the four enumerators.
    return QString();
}
