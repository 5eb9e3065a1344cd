# The helper of the feeds' memory tests (tests/support/read_feed.cpp): the
# feed readers built without the sanitizers, whose shadow memory would make
# a limit on the address space meaningless. tests_spaceweather runs it under
# `ulimit -v`; bench/feed_memory.sh measures with it.
file(GLOB _read_feed_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/spaceweather/*.cpp ${CMAKE_SOURCE_DIR}/base/*.cpp)
add_executable(quorvane_read_feed ${CMAKE_CURRENT_SOURCE_DIR}/support/read_feed.cpp ${_read_feed_sources})
target_include_directories(quorvane_read_feed PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(quorvane_read_feed PRIVATE nlohmann_json::nlohmann_json)
if(QUORVANE_SANITIZE)
  target_compile_options(quorvane_read_feed PRIVATE -fno-sanitize=all)
  target_link_options(quorvane_read_feed PRIVATE -fno-sanitize=all)
endif()
target_compile_definitions(tests_spaceweather PRIVATE QUORVANE_READ_FEED="$<TARGET_FILE:quorvane_read_feed>")
add_dependencies(tests_spaceweather quorvane_read_feed)
