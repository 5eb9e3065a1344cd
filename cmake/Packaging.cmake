# The program as users get it: its version, the install tree (cmake --install)
# and the Debian package (cpack). The program finds its data in
# share/quorvane beside its bin/ folder, so the tree works wherever it lands.
include(GNUInstallDirs)

target_compile_definitions(quorvane PRIVATE QUORVANE_VERSION="${PROJECT_VERSION}")
target_compile_definitions(quorvane-full PRIVATE QUORVANE_VERSION="${PROJECT_VERSION}")

# The icon is drawn by running a program of this build: not possible when the
# build makes programs for another machine (a browser build, for one).
if(CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
  return()
endif()

# Relocations read-only and bound at start, as Debian builds its programs.
target_link_options(quorvane PRIVATE -Wl,-z,relro,-z,now)
target_link_options(quorvane-full PRIVATE -Wl,-z,relro,-z,now)

set(QUORVANE_MAINTAINER "Quorvane developers <quorvane@example.org>" CACHE STRING
    "Maintainer named in the Debian package and its changelog")
set(QUORVANE_DATA_FILES
    data/map.esp data/east.esp data/west.esp data/europe.esp data/australia.esp
    data/magdipv2.dat data/world.atlas data/demo.qvs)
# The icon sizes of the hicolor theme that desktops ask for.
set(QUORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
# Where the package puts them; the manual page names them.
set(QUORVANE_INSTALLED_DATADIR /usr/share/quorvane)
set(QUORVANE_INSTALLED_DOCDIR /usr/share/doc/quorvane)

# The manual page and the changelog, compressed as Debian wants them
# (gzip -n: no name or time stamp, so the bytes do not change between builds).
configure_file(${CMAKE_SOURCE_DIR}/app/quorvane.1 ${packaging_dir}/quorvane.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/app/changelog.in ${packaging_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${packaging_dir}/quorvane.1.gz ${packaging_dir}/changelog.gz
  COMMAND gzip -9nkf quorvane.1 changelog
  DEPENDS ${packaging_dir}/quorvane.1 ${packaging_dir}/changelog
  WORKING_DIRECTORY ${packaging_dir}
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)

# The icon: the program draws the F2 picture of the bundled map in-process
# and a square of it is scaled to each size.
add_executable(quorvane-icons tools/icons/MakeIcons.cpp)
target_link_libraries(quorvane-icons PRIVATE quorvane_core)
set(icon_files)
foreach(size ${QUORVANE_ICON_SIZES})
  list(APPEND icon_files ${packaging_dir}/icons/${size}x${size}/apps/quorvane.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:quorvane-icons> ${CMAKE_SOURCE_DIR}/data ${packaging_dir}/icons ${QUORVANE_ICON_SIZES}
  DEPENDS quorvane-icons ${CMAKE_SOURCE_DIR}/data/map.esp ${CMAKE_SOURCE_DIR}/data/magdipv2.dat
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(quorvane_packaging_files ALL
  DEPENDS ${icon_files} ${packaging_dir}/quorvane.1.gz ${packaging_dir}/changelog.gz)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The whole program, which the command starts (app/CommandMain.cpp): in
# libexec, a sibling of bin, so that it finds share/quorvane as the command
# would (the literal folder, not CMAKE_INSTALL_LIBEXECDIR, which may be set
# deeper).
install(TARGETS quorvane-full RUNTIME DESTINATION libexec)
install(FILES ${QUORVANE_DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane)
install(FILES app/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${packaging_dir}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${packaging_dir}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md app/copyright ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

# cpack -G DEB: quorvane_<version>_amd64.deb, its dependencies read from the
# binary by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT ${QUORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "map program for VHF ionospheric scatter (FAI and AU)")
set(CPACK_PACKAGE_DESCRIPTION
"Quorvane is a map program for radio amateurs who work the VHF bands by
ionospheric scatter. Stations are named by Maidenhead grid square, typed or
clicked on the map, and the program shows where field-aligned irregularities
of the E layer can link them (FAI scatter), and how far a station can work
through the auroral zone (AU scatter) for a given K-index. Results are drawn
on the map with bearing, elevation and distance, and the map can be saved as
a PCX picture. Maps of North America, its east and west, Europe and Australia
are included, and maps of any other region are made from the world atlas
that comes with it.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
