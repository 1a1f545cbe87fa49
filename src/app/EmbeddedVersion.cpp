#include "core/VelmoraVersion.h"
#include "platform/base/FixedFileInfo.h"

// Kept in its own section and marked used so the linker never drops it; the updater
// finds it by its signature.
extern "C" __attribute__((used, section(".velmora_version")))
const FixedFileInfo velmora_fixed_file_info = {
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
