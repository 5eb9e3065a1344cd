# The window while a download hangs: a silent server on 127.0.0.1 as the
# K-index source (tests/sdl/sky_window_test.sh). Skipped (77) where no X
# server starts.
add_test(NAME sdl_sky_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/sky_window_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_sky_window)
set_tests_properties(sdl_sky_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  set_property(TEST sdl_sky_window APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
