# trovella_add_whole_test(<program> [LABELS ...] [ENVIRONMENT ...] [ENVIRONMENT_MODIFICATION ...]):
# registers WholeProgram.<program>, the whole test program run as one process
# with its tests in an order shuffled anew on each run (the seed is printed at
# the top of the output; --gtest_random_seed=<seed> repeats that order). A test
# that leaves something behind for the next one fails it here, where running
# each test in a process of its own hides it. Labelled "whole", so
# `ctest -L whole` runs these alone and `ctest -LE whole` leaves them out.
function(trovella_add_whole_test program)
  cmake_parse_arguments(WHOLE "" "" "LABELS;ENVIRONMENT;ENVIRONMENT_MODIFICATION" ${ARGN})
  set(test WholeProgram.${program})
  add_test(NAME ${test} COMMAND ${program} --gtest_shuffle)
  set_tests_properties(${test} PROPERTIES LABELS "whole;${WHOLE_LABELS}" TIMEOUT 1800)
  foreach(property ENVIRONMENT ENVIRONMENT_MODIFICATION)
    if(WHOLE_${property})
      set_tests_properties(${test} PROPERTIES ${property} "${WHOLE_${property}}")
    endif()
  endforeach()
endfunction()
