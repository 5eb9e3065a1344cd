# The window following a DX cluster on 127.0.0.1 and its spot page
# (tests/sdl/spot_window_test.sh); the page's screenshot is kept as
# sdl_spot_window/spot-page.png. Skipped (77) where no X server starts.
add_test(NAME sdl_spot_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/spot_window_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_spot_window)
set_tests_properties(sdl_spot_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  set_property(TEST sdl_spot_window APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
