# The browser build (web/build.sh) in Debian's headless Chromium: real key and
# mouse events, the canvas compared pixel for pixel with the headless
# runner's screenshots. Skipped (77) without Emscripten, Chromium or Node.js.
if(QUORVANE_SANITIZE)
  set(web_native_sanitized 1)
else()
  set(web_native_sanitized 0)
endif()
add_test(NAME web_browser
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/web_browser ${web_native_sanitized})
set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
if(QUORVANE_SANITIZE)
  set_property(TEST web_browser APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
