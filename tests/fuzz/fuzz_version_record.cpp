// The client file's version record, found by its signature anywhere in the file.
#include "FuzzSupport.h"

#include "platform/base/FileVersionRecord.h"
#include "platform/base/FixedFileInfo.h"

#include <QtEndian>

namespace {

// Splits a 32-bit word into its high and low 16-bit halves, for example 0x00010002 gives "1.2".
QString highLow(quint32 v) {
    return QStringLiteral("%1.%2").arg(v >> 16).arg(v & 0xFFFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const FileVersionRecord r = FileVersionRecord::read(fuzz::writeFile(QStringLiteral("client"), bytes));

    char pattern[8];
    // The search pattern is the signature followed by structure version 1, both as little-endian
    // words. Only the first match anywhere in the bytes counts.
    qToLittleEndian<quint32>(FixedFileInfo::Signature, pattern);
    qToLittleEndian<quint32>(FixedFileInfo::StrucVersion1, pattern + 4);
    const qsizetype at = bytes.indexOf(QByteArray(pattern, 8));
    if (at < 0) {
        FUZZ_CHECK(r.status() == FileVersionRecord::Status::NoVersionInfo, QString());
    } else if (bytes.size() - at < qsizetype(sizeof(FixedFileInfo))) {
        FUZZ_CHECK(r.status() == FileVersionRecord::Status::FixedInfoError, QString());
    } else {
        FUZZ_CHECK(r.isValid() && r.texts().size() == 7, QString());
        // Reads the i-th little-endian 32-bit word from the match. Words 2 and 3 give the file
        // version, and words 4 and 5 give the product version.
        const auto word = [&](int i) { return qFromLittleEndian<quint32>(bytes.constData() + at + 4 * i); };
        FUZZ_CHECK(r.structureVersion() == QStringLiteral("1.0"), r.structureVersion());
        FUZZ_CHECK(r.fileVersion() == highLow(word(2)) + QLatin1Char('.') + highLow(word(3)),
                   r.fileVersion());
        FUZZ_CHECK(r.productVersion() == highLow(word(4)) + QLatin1Char('.') + highLow(word(5)),
                   r.productVersion());
    }
    // A record is valid exactly when it has no error message. An invalid record carries no texts.
    FUZZ_CHECK(r.isValid() == r.errorMessage().isEmpty(), r.errorMessage());
    if (!r.isValid())
        FUZZ_CHECK(r.texts().isEmpty(), QString());
    return 0;
}
