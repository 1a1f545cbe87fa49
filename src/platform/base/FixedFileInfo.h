#pragma once

#include <cstdint>

// Layout of the fixed version block a program file carries. The client embeds one
// (see src/app/EmbeddedVersion.cpp) so that the updater can read the installed
// version from the file alone, as it would from a version resource.
struct FixedFileInfo {
    static constexpr std::uint32_t Signature = 0xFEEF04BD;
    static constexpr std::uint32_t StrucVersion1 = 0x00010000;

    std::uint32_t signature;
    std::uint32_t strucVersion;
    std::uint32_t fileVersionMS;
    std::uint32_t fileVersionLS;
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52, "the block is 13 little-endian 32-bit words");
