# Run by CPack on its staging folder, before the package is made (CPACK_PRE_BUILD_SCRIPTS):
# the pieces only the Debian package has, which "cmake --install" must not lay out.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
# The programs see that they belong to the package: updates come through the package manager
# (whoever runs them), and the reseller's file is read from /etc.
file(WRITE "${staging}/usr/lib/velmora/installed-by-package"
     "velmora wurde als Debian-Paket installiert; Updates kommen über die Paketverwaltung.\n")
# The reseller's file as a conffile: a local edit survives upgrades, purge removes it.
file(COPY "${CPACK_VELMORA_PACKAGING_DIR}/oem.inf" DESTINATION "${staging}/etc/velmora")
# The staging copy takes the date of the last commit, as every other file of the package does.
foreach(f "${staging}/usr/lib/velmora/installed-by-package" "${staging}/etc/velmora/oem.inf")
    file(CHMOD "${f}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
