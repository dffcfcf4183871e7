# Every library and program is built twice from the same sources: the plain
# variant and a "_checked" variant with AddressSanitizer and
# UndefinedBehaviorSanitizer, which stands in for a checking memory manager.

set(QUARVEL_WARNINGS -Wall -Wextra)
if(QUARVEL_WERROR)
  list(APPEND QUARVEL_WARNINGS -Werror)
endif()
# Line tables only: sanitizer reports still name file and line, and the
# second build of every file stays short.
set(QUARVEL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g1)

set(QUARVEL_VARIANTS "" "_checked")

# -DQUARVEL_TSAN=ON builds the plain variant with ThreadSanitizer instead, to
# check the validation workers for data races (a build of its own: it cannot
# be combined with the address sanitizer of the checked variant).
option(QUARVEL_TSAN "Build the plain variant with ThreadSanitizer" OFF)
set(QUARVEL_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -g1)

function(_quarvel_configure target variant)
  target_compile_options(${target} PRIVATE ${QUARVEL_WARNINGS})
  if(variant STREQUAL "_checked")
    target_compile_options(${target} PRIVATE ${QUARVEL_SANITIZE_FLAGS})
    target_compile_definitions(${target} PRIVATE QUARVEL_CHECKED_BUILD)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(QUARVEL_TSAN)
    target_compile_options(${target} PRIVATE ${QUARVEL_TSAN_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# quarvel_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Internal libraries named in the LIBS lists get the same variant suffix.
function(quarvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;EXTERNAL_LIBS" ${ARGN})
  foreach(variant IN LISTS QUARVEL_VARIANTS)
    set(target ${name}${variant})
    add_library(${target} STATIC ${ARG_SOURCES})
    # One translation unit per library: the system's and Qt's headers are
    # parsed once. Not for the candidates, whose files carry their own
    # placement flags and whose machine code must stay as it is.
    if(NOT name STREQUAL "quarvel_candidates")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    _quarvel_configure(${target} "${variant}")
    foreach(lib IN LISTS ARG_PUBLIC_LIBS)
      target_link_libraries(${target} PUBLIC ${lib}${variant})
    endforeach()
    foreach(lib IN LISTS ARG_PRIVATE_LIBS)
      target_link_libraries(${target} PRIVATE ${lib}${variant})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_EXTERNAL_LIBS})
  endforeach()
endfunction()

# quarvel_executable(<name> SOURCES ... [LIBS ...] [EXTERNAL_LIBS ...])
# Creates <name> and <name>-checked.
function(quarvel_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;EXTERNAL_LIBS" ${ARGN})
  foreach(variant IN LISTS QUARVEL_VARIANTS)
    if(variant STREQUAL "_checked")
      set(target ${name}-checked)
    else()
      set(target ${name})
    endif()
    add_executable(${target} ${ARG_SOURCES})
    _quarvel_configure(${target} "${variant}")
    foreach(lib IN LISTS ARG_LIBS)
      target_link_libraries(${target} PRIVATE ${lib}${variant})
    endforeach()
    target_link_libraries(${target} PRIVATE ${ARG_EXTERNAL_LIBS})
  endforeach()
endfunction()

# quarvel_test_suite(<name> SOURCES ... LIBS ... [TEST_PROPERTIES ...])
# A GoogleTest program in both variants; every test case becomes a CTest test,
# labelled "plain" or "checked", with the further TEST_PROPERTIES given.
function(quarvel_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;EXTERNAL_LIBS;TEST_PROPERTIES" ${ARGN})
  quarvel_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS}
    EXTERNAL_LIBS GTest::gtest GTest::gmock GTest::gtest_main ${ARG_EXTERNAL_LIBS})
  # The test bodies only arrange cases and compare results; the code under
  # test and the support libraries keep the build type's optimisation. Less
  # optimisation, and one translation unit per program (GoogleTest's headers
  # parsed once, not once a file), cut the suite's compile time about
  # eightfold. Helpers local to a test file therefore need names of their own.
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Og>)
  target_compile_options(${name}-checked PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
  set_target_properties(${name} ${name}-checked PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # A candidate that loops forever fails its test instead of hanging the run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS plain TIMEOUT 600 ${ARG_TEST_PROPERTIES})
  gtest_discover_tests(${name}-checked DISCOVERY_MODE PRE_TEST TEST_PREFIX "checked."
    PROPERTIES LABELS checked TIMEOUT 600 ${ARG_TEST_PROPERTIES}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Candidate sources written in C++ are compiled without loop, jump or label
# alignment and without block partitioning, so that the four placement copies
# of one algorithm come out byte for byte the same. They are never
# instrumented: a sanitizer's calls would make the copies differ, and the
# candidates are the code under test, not the harness.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUARVEL_CANDIDATE_CXX_FLAGS -falign-loops=1 -falign-jumps=1 -falign-labels=1
      -fno-reorder-blocks-and-partition)
else()
  set(QUARVEL_CANDIDATE_CXX_FLAGS -falign-loops=1)
endif()
list(APPEND QUARVEL_CANDIDATE_CXX_FLAGS -fno-sanitize=all -fno-stack-protector)

function(quarvel_candidate_cxx_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${QUARVEL_CANDIDATE_CXX_FLAGS}")
endfunction()
