# Helpers shared by the folders' CMakeLists.

# Under the fuzz preset every library of the program carries libFuzzer's
# coverage instrumentation, so that a fuzz target is steered by all the code
# it reaches, not only by its own harness.
if(TESS_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A folder joins the build once it has a CMakeLists.txt of its own.
macro(tess_add_folder dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# tess_add_test(NAME name LABEL unit|gui|interop SOURCES ... LIBS ...)
# One GoogleTest executable; every test in it becomes a ctest test with the
# label, run headless.
# With POSTGRES the tests use the PostgreSQL server ctest starts for them
# (tests/support/postgresserver.h, the fixture "postgres").
function(tess_add_test)
  cmake_parse_arguments(T "POSTGRES" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock tess_testmain)
  set(fixture)
  if(T_POSTGRES)
    set(fixture FIXTURES_REQUIRED postgres)
    target_compile_definitions(${T_NAME} PRIVATE TESS_PG_SERVER_FILE="${TESS_PG_SERVER_FILE}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ${fixture})
  # Paths a test needs are compiled in: a list in ENVIRONMENT would be split
  # into separate properties on its way through test discovery.
  target_compile_definitions(${T_NAME} PRIVATE TESS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               TESS_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# tess_add_locale_run(TARGET LOCALE)
# A test program run once more, whole, as one test, with the user's locale
# LOCALE (such as pt_BR): the program's texts do not change with the user's
# language while the toolkit's dialogs follow it. The machine needs the
# locale generated (scripts/install-deps test does it).
function(tess_add_locale_run target locale)
  add_test(NAME ${target}.${locale} COMMAND ${target})
  set_tests_properties(${target}.${locale} PROPERTIES
    LABELS gui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=${locale}.UTF-8;LANGUAGE=${locale}")
endfunction()

# tess_add_fuzz_target(NAME name SOURCE file.cpp LIBS ...)
# The source defines LLVMFuzzerTestOneInput. Every build makes name_replay,
# which feeds each file of fuzz/corpus/name/ to it, and a ctest that runs it;
# the fuzz preset also builds the libFuzzer binary `name`.
function(tess_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  add_executable(${F_NAME}_replay ${F_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/replaymain.cpp)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${F_NAME}_corpus
           COMMAND ${F_NAME}_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  set_tests_properties(${F_NAME}_corpus PROPERTIES LABELS unit ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(TESS_FUZZ)
    add_executable(${F_NAME} ${F_SOURCE})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  endif()
endfunction()

# tess_find_optional(VAR Package what)
# VAR is ON, OFF or AUTO. ON requires Package; AUTO takes it when it is
# installed and says so when it is not. Afterwards VAR reads ON or OFF; the
# cached AUTO stays, so a later configuration finds a package installed since.
macro(tess_find_optional var package what)
  if("${${var}}" STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(${var} ON)
    else()
      set(${var} OFF)
      message(STATUS "${package} is not installed: ${what} are not built (`make test` installs it)")
    endif()
  elseif(${var})
    find_package(${package} REQUIRED)
  endif()
endmacro()
