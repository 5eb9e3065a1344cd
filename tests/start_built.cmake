# ./run.sh's start (tools/start-built) with this build, without a display and
# with a script: its files land in the Pictures folder, never in the source
# tree (tests/shell/start_built_test.sh).
add_test(NAME start_built
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/shell/start_built_test.sh
          ${CMAKE_SOURCE_DIR} $<TARGET_FILE_DIR:quorvane> ${CMAKE_CURRENT_BINARY_DIR}/start_built)
set_tests_properties(start_built PROPERTIES TIMEOUT 900)
