#include "platform/base/EmbeddedVersion.h"

#include "core/VelmoraVersion.h"
#include "platform/base/FixedFileInfo.h"

// Kept in its own section and marked used so the linker never drops it; the updater
// finds it by its signature.
extern "C" __attribute__((used, section(".velmora_version"))) const FixedFileInfo velmora_fixed_file_info = {
    FixedFileInfo::Signature,
    FixedFileInfo::StrucVersion1,
    (std::uint32_t(VelmoraVersion::Major) << 16) | std::uint32_t(VelmoraVersion::Minor),
    (std::uint32_t(VelmoraVersion::Build) << 16) | std::uint32_t(VelmoraVersion::Revision),
    (std::uint32_t(VelmoraVersion::Major) << 16) | std::uint32_t(VelmoraVersion::Minor),
    (std::uint32_t(VelmoraVersion::Build) << 16) | std::uint32_t(VelmoraVersion::Revision),
    0x3F,
    0,
    0x00040004, // the OS value of a 32-bit windowed program, kept for the record's sake
    1,          // application
    0,
    0,
    0,
};

namespace {
// Read from memory every time: the file may have been rewritten after linking (a release
// or an update raises the revision), so the compiler must not fold in the initial values.
std::uint32_t fileVersionWord(bool mostSignificant) {
    const volatile FixedFileInfo* record = &velmora_fixed_file_info;
    return mostSignificant ? record->fileVersionMS : record->fileVersionLS;
}
} // namespace

int EmbeddedVersion::major() {
    return int(fileVersionWord(true) >> 16);
}

int EmbeddedVersion::minor() {
    return int(fileVersionWord(true) & 0xFFFF);
}

int EmbeddedVersion::build() {
    return int(fileVersionWord(false) >> 16);
}

int EmbeddedVersion::revision() {
    return int(fileVersionWord(false) & 0xFFFF);
}

QString EmbeddedVersion::text() {
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}
