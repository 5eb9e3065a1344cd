# The window front end, driven end to end like a user on a virtual X display
# (Xvfb, xdotool, ImageMagick's import): menu, "kybd", letterboxing after a
# resize, a mouse click on the map, F10. Skipped (77) where no X server starts
# (in CI a failure: tests/support/test_env.sh). Every wait polls for its
# condition; the limit leaves room for starts of up to 180 s on a busy machine.
add_test(NAME sdl_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/window_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_window)
set_tests_properties(sdl_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  # The X11 and SDL libraries keep allocations until exit.
  set_property(TEST sdl_window APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
