# The Debian package made, checked and run from its unpacked tree
# (tests/package/package_test.sh). Needs dpkg-dev, lintian,
# desktop-file-utils, man-db and imagemagick (tools/install-deps test).
add_test(NAME debian_package
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
          ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/debian_package $<TARGET_FILE:quorvane>
          $<TARGET_FILE:tests_installed>)
# Alone: its build would slow the timed window test beside it.
set_tests_properties(debian_package PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
