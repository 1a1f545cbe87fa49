// The updater's manifest: strict parsing, nothing half-taken from a refused file.
#include "FuzzSupport.h"

#include "logic/UpdateManifest.h"

namespace {

// Writes a parsed manifest back as text: the tag line, then each field on its own "name: value"
// line. The hash is hex and the expiry is in ISO form.
QByteArray written(const UpdateManifest& m) {
    return QByteArray(UpdateManifest::Tag) + "\nproduct: " + m.product().toLatin1() +
           "\nfile: " + m.fileName().toLatin1() + "\nversion: " + m.version().toLatin1() +
           "\nsha256: " + m.sha256().toHex() + "\nlength: " + QByteArray::number(m.length()) +
           "\nexpires: " + m.expires().toString(Qt::ISODate).toLatin1() + "\n";
}

// Two manifests count as the same when all six fields match.
bool same(const UpdateManifest& a, const UpdateManifest& b) {
    return a.product() == b.product() && a.fileName() == b.fileName() && a.version() == b.version() &&
           a.sha256() == b.sha256() && a.length() == b.length() && a.expires() == b.expires();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    UpdateManifest m;
    const UpdateManifest empty;
    if (!m.parse(bytes)) {
        // A refused file must leave the manifest equal to a default-built one, with no field
        // half-filled.
        FUZZ_CHECK(same(m, empty), QString::fromLatin1(bytes));
        return 0;
    }
    // An accepted manifest has a 32-byte hash, a positive length, a valid UTC expiry and non-empty
    // names.
    FUZZ_CHECK(m.sha256().size() == 32 && m.length() > 0, QString::fromLatin1(bytes));
    FUZZ_CHECK(m.expires().isValid() && m.expires().timeSpec() == Qt::UTC, QString::fromLatin1(bytes));
    FUZZ_CHECK(!m.version().isEmpty() && !m.fileName().isEmpty() && !m.product().isEmpty(),
               QString::fromLatin1(bytes));

    UpdateManifest again;
    // Writing the parsed values back out must parse again and give the same fields.
    FUZZ_CHECK(again.parse(written(m)), QString::fromLatin1(written(m)));
    FUZZ_CHECK(same(again, m), QString::fromLatin1(written(m)));
    // A refused file leaves a parsed manifest as it was.
    FUZZ_CHECK(!again.parse(bytes + "x"), QString::fromLatin1(bytes));
    FUZZ_CHECK(same(again, m), QString::fromLatin1(bytes));
    return 0;
}
