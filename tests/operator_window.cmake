# An operator's evening in the window (tests/sdl/operator_window_test.sh):
# F11, keyboard zoom and pan, live mode, the rotator through a real rotctld
# with an offset (S, P), the K-index from a server on 127.0.0.1, closing
# through Openbox and a second run with the remembered settings. Skipped (77)
# where no X server starts.
add_test(NAME sdl_operator_window
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/operator_window_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_operator_window)
set_tests_properties(sdl_operator_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  # The X11 and SDL libraries keep allocations until exit.
  set_property(TEST sdl_operator_window APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
