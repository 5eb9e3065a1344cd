# The Debian package made, checked and run from its unpacked tree
# (tests/package/package_test.sh). Needs dpkg-dev, lintian,
# desktop-file-utils, man-db and imagemagick (tools/install-deps test).
#
# The package holds a Release program, not this build's (which may carry the
# sanitizers and their runtimes): ./package.sh makes it in a Release build of
# its own. With QUORVANE_PACKAGE_IN_BUILD (./test.sh turns it on) that is a
# part of this build, in build dir "package": made again only when a file it
# is made from has changed, and then incrementally (CMake's dependencies, and
# ccache where installed), so the test only checks it. Without it the test
# runs ./package.sh itself, in a folder of its own.
option(QUORVANE_PACKAGE_IN_BUILD "Make the Debian package (./package.sh, a Release build of its own) as a part of this build, for the test debian_package" OFF)
set(_package_dir "")
if(QUORVANE_PACKAGE_IN_BUILD)
  set(_package_dir ${CMAKE_BINARY_DIR}/package)
  # What the package is made from: the layers, the build files, the data,
  # the tools it builds and the files it installs.
  set(_package_globs CMakeLists.txt package.sh README.md tools/install-deps tools/psf2font.cpp tools/icons/*
      cmake/* data/*)
  foreach(_layer ${QUORVANE_LAYER_NAMES})
    list(APPEND _package_globs ${QUORVANE_LAYER_${_layer}_FOLDER}/*)
  endforeach()
  list(TRANSFORM _package_globs PREPEND ${CMAKE_SOURCE_DIR}/)
  file(GLOB _package_inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS ${_package_globs})
  add_custom_command(
    OUTPUT ${_package_dir}/package.stamp
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL
            sh ${CMAKE_SOURCE_DIR}/package.sh ${_package_dir} > ${CMAKE_BINARY_DIR}/package.log 2>&1
            || (cat ${CMAKE_BINARY_DIR}/package.log && false)
    COMMAND ${CMAKE_COMMAND} -E touch ${_package_dir}/package.stamp
    DEPENDS ${_package_inputs}
    COMMENT "Making the Debian package (./package.sh ${_package_dir}, log in package.log)")
  add_custom_target(quorvane_debian_package ALL DEPENDS ${_package_dir}/package.stamp)
endif()

add_test(NAME debian_package
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
          ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/debian_package $<TARGET_FILE:quorvane>
          $<TARGET_FILE:tests_installed> ${_package_dir})
# Alone: a build of its own (without QUORVANE_PACKAGE_IN_BUILD) would slow
# the timed window test beside it.
set_tests_properties(debian_package PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
