# The window's feeds read again at the refresh, from a server on 127.0.0.1
# (tests/sdl/sky_refresh_test.sh). Skipped (77) where no X server starts.
add_test(NAME sdl_sky_refresh
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/sdl/sky_refresh_test.sh
          $<TARGET_FILE:quorvane> ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/sdl_sky_refresh)
set_tests_properties(sdl_sky_refresh PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
if(QUORVANE_SANITIZE)
  set_property(TEST sdl_sky_refresh APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()
