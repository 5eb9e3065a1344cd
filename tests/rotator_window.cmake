# The window with a rotator peer that reports an azimuth range no rotator
# has, ended by SIGTERM and SIGINT (tests/sdl/rotator_window_test.sh).
# Skipped (77) where no X server starts.
add_test(NAME sdl_rotator_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/rotator_window_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_rotator_window)
set_tests_properties(sdl_rotator_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  set_property(TEST sdl_rotator_window APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
