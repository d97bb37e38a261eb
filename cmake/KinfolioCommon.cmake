# Shared build settings: output layout of the application folder, warnings,
# and the helpers that register tests with their deliverable's label.

# The runnable application folder. Programs sit at its top, shared libraries
# in lib/, the GStreamer plugin in lib/gstreamer-1.0/.
set(KF_APP_DIR ${CMAKE_BINARY_DIR}/AppFolder)
set(KF_APP_LIB_DIR ${KF_APP_DIR}/lib)
set(KF_APP_PLUGIN_DIR ${KF_APP_LIB_DIR}/gstreamer-1.0)
file(MAKE_DIRECTORY ${KF_APP_DIR} ${KF_APP_LIB_DIR} ${KF_APP_PLUGIN_DIR})

# Install layout: the application folder lives below <prefix>/lib/kinfolio.
set(KF_INSTALL_APP_DIR ${CMAKE_INSTALL_LIBDIR}/kinfolio)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Sanitized build: every target, tests included, with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the program with an error.
if(KINFOLIO_SANITIZE OR KINFOLIO_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow warnings misfire on code instrumented for ASan (bounds already
  # checked are reported as overruns); the ordinary build keeps them as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-maybe-uninitialized)
  endif()
endif()
if(KINFOLIO_FUZZ)
  # Coverage instrumentation for libFuzzer in every library the targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(kf_warnings INTERFACE)
target_compile_options(kf_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

# Programs placed in the application folder find their libraries in lib/.
# A program left out of the default build (EXCLUDE_FROM_ALL, a developer's
# tool) is no part of the product and is not installed.
function(kf_app_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${KF_APP_DIR}
    BUILD_RPATH "$ORIGIN/lib"
    INSTALL_RPATH "$ORIGIN/lib")
  get_target_property(_kf_excluded ${target} EXCLUDE_FROM_ALL)
  if(NOT _kf_excluded)
    install(TARGETS ${target} RUNTIME DESTINATION ${KF_INSTALL_APP_DIR})
  endif()
endfunction()

# Shared libraries of the deliverables go to AppFolder/lib.
function(kf_app_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${KF_APP_LIB_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${KF_INSTALL_APP_DIR}/lib)
endfunction()

# Environment every test runs in: no display needed, a private GStreamer
# registry (a plugin that failed once stays blacklisted in a shared cache),
# the application folder's plugin directory.
set(KF_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${KF_TEST_RUNTIME_DIR})
file(CHMOD ${KF_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(KF_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "XDG_RUNTIME_DIR=${KF_TEST_RUNTIME_DIR}"
  "GST_REGISTRY=${CMAKE_BINARY_DIR}/gst-registry.bin"
  "GST_PLUGIN_PATH=${KF_APP_PLUGIN_DIR}"
  "KF_APP_DIR=${KF_APP_DIR}"
  "KF_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
if(KINFOLIO_SANITIZE)
  # Leak checking on; the suppressions name third-party libraries only.
  # GLib's slice allocator hides leaks from the checker unless it uses malloc;
  # the plugin scanner is an uninstrumented program that cannot load an
  # instrumented plugin, so plugins are loaded in the test process itself.
  list(APPEND KF_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=0:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "G_SLICE=always-malloc"
    "G_DEBUG=gc-friendly"
    "GST_REGISTRY_FORK=no")
endif()

# kf_add_test(<name> LABEL <deliverable> SOURCES ... [LIBS ...] [ENV ...]
#             [GTEST] [TIMEOUT s])
# One CTest test per executable, labelled with its deliverable
# (kinfolio, capture, grab, renovo, sheen, service). GTEST links gtest_main (a test source with its own main() takes precedence).
function(kf_add_test name)
  cmake_parse_arguments(T "GTEST" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT KINFOLIO_BUILD_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    message(FATAL_ERROR "kf_add_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kf_warnings ${T_LIBS})
  if(T_GTEST)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${KF_APP_LIB_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${KF_TEST_ENV};${T_ENV}")
endfunction()

# kf_add_bench(<name> SOURCES ... [LIBS ...]) -- Google Benchmark executable in bench/.
function(kf_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KINFOLIO_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE kf_warnings benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${KF_APP_LIB_DIR}")
endfunction()
