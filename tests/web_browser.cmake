# The browser build (web/build.sh) in Debian's headless Chromium: real key and
# mouse events, the canvas compared pixel for pixel with the headless
# runner's screenshots. Skipped (77) without Emscripten, Chromium or Node.js.
#
# Where emcc is found the page is a target of this build (quorvane_page, in
# build dir "web"; web/build.sh compiles only what changed), and the test
# opens it as built. Without emcc at configure time the test builds it itself
# in its own folder, once emcc is there.
if(QUORVANE_SANITIZE)
  set(web_native_sanitized 1)
else()
  set(web_native_sanitized 0)
endif()
find_program(QUORVANE_EMCC emcc)
set(_web_page_dir "")
if(QUORVANE_EMCC)
  set(_web_page_dir ${CMAKE_BINARY_DIR}/web)
  # The page's own build decides what to compile again (a CMake build of
  # its own), so it is asked at every build; its jobs are its own.
  add_custom_target(quorvane_page ALL
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL
            sh ${CMAKE_SOURCE_DIR}/web/build.sh ${_web_page_dir}
    COMMENT "The browser page (web/build.sh ${_web_page_dir})"
    VERBATIM)
endif()
add_test(NAME web_browser
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/web_browser ${web_native_sanitized}
          ${_web_page_dir})
set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
if(QUORVANE_SANITIZE)
  set_property(TEST web_browser APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
