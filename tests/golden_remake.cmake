# README's command for re-making the golden pictures, run in update mode on a
# folder of junk goldens (tests/support/golden_remake_test.sh): it must fail,
# and re-make every file of tests/golden, each equal to the committed one.
# It runs the golden tests again through ctest, hence the long limit.
add_test(NAME golden_remake
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/support/golden_remake_test.sh
          ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/golden_remake)
set_tests_properties(golden_remake PROPERTIES TIMEOUT 1800)
