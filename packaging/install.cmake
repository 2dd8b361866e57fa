# Where an installed program's files go (Debian's layout through GNUInstallDirs),
# and the .deb that carries them (scripts/package.sh builds it).

# Installing (and so packaging) builds what it installs, not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS tamvira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tamvira/db
        FILES_MATCHING PATTERN "*.sql")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/id.tamvira.Tamvira.desktop
              ${CMAKE_SOURCE_DIR}/packaging/id.tamvira.Tamvira.Station.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/id.tamvira.Tamvira.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tamvira.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME id.tamvira.Tamvira.svg)
# The installation file's template (no secret in it yet); the package's
# postinst makes it root:tamvira 0640 before anyone fills it in.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tamvira.ini DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tamvira)

# Debian wants the man page and the changelog compressed, reproducibly.
find_program(GZIP gzip REQUIRED)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${packaging_out}/tamvira.1.gz ${packaging_out}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/tamvira.1 > ${packaging_out}/tamvira.1.gz
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${packaging_out}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/tamvira.1 ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(packaging_docs ALL DEPENDS ${packaging_out}/tamvira.1.gz ${packaging_out}/changelog.gz)
install(FILES ${packaging_out}/tamvira.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamvira)
set(CPACK_PACKAGE_VERSION ${TAMVIRA_VERSION})
set(CPACK_PACKAGE_CONTACT "TAMVIRA IT <it@tamvira.co.id>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "branch office application of a vehicle-loan finance company")
set(CPACK_PACKAGE_DESCRIPTION "The fingerprint attendance station, the login gate to the consumer photo
and BPKB release modules, the employee master and the attendance recap of
a branch office, on SQL Server or PostgreSQL through ODBC, or on an
embedded demo database.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "tamvira_${TAMVIRA_VERSION}_amd64")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tamvira.co.id/")
# The libraries the program links are found by dpkg-shlibdeps; the Qt plugins
# it loads at run time (SQL drivers, platform) are not, and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-odbc, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc | odbc-postgresql, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
