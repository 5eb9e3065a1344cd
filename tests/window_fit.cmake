# The window's first size on a 1024 x 600 screen under a window manager that
# decorates it (Openbox on Xvfb; tests/sdl/window_fit_test.sh): the window
# with its title bar lies on the screen and the menu's bottom row is seen.
# Skipped (77) where no X server starts.
add_test(NAME sdl_window_fit
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/window_fit_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_window_fit)
set_tests_properties(sdl_window_fit PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  # The X11 and SDL libraries keep allocations until exit.
  set_property(TEST sdl_window_fit APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
