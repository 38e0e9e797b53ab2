# Fuzz targets. Each fuzzed reader has one entry point,
# LLVMFuzzerTestOneInput(const uint8_t*, size_t); the shared pieces live in
# util/fuzzing (the start-up hook that quiets the log, the replay driver,
# the seed-writer helpers).
#
#   add_reader_fuzzer(<name> SRCS ... [DEPS ...] [LIBS ...]
#                     [SEED_WRITER <program>] [SEED_FILES <files...>]
#                     [MAX_LEN <bytes>])
#     A fuzz target plus a CTest run of it over the seed corpus
#     ${LV_FUZZ_SEED_DIR}/<name> (label "fuzz"). With SEED_WRITER, the fixture
#     test "<name>_seeds" runs `<program> ${LV_FUZZ_SEED_DIR}/<name>` first,
#     and the program writes its writer-made seeds into that folder (creating
#     it); without it the shared fixture test "fuzz_seeds" writes them.
#     SEED_FILES are checked-in inputs (regressions) copied into the corpus
#     after the writer ran. MAX_LEN bounds the inputs scripts/fuzz.sh lets
#     libFuzzer make (-max_len; seeds are cut to it), for a target whose
#     cost grows with the input or whose largest seed would set the bound.
#     With clang it is a libFuzzer program; otherwise a small driver
#     (util_fuzz_driver) runs it over the files.
#
#   add_libfuzzer_program(<name> SRCS ... [DEPS ...] [LIBS ...])
#     The program alone (no CTest run): with clang a libFuzzer program, with
#     other compilers nothing.
#
# -DLV_FUZZ=ON (clang only; scripts/fuzz.sh uses it in build/fuzz) compiles
# every file of the tree with -fsanitize=fuzzer-no-link plus ASan and UBSan,
# so the fuzzer sees coverage in the readers, not only in the entry file.
# The configured targets are listed in ${CMAKE_BINARY_DIR}/fuzz_targets.txt
# ("<name> <program> <seed dir> <seed writer target> [<max len>]" per
# line).
set(LV_FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz_seeds)

option(LV_FUZZ "Compile the whole tree for coverage-guided fuzzing (clang)" OFF)
if(LV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

function(add_libfuzzer_program name)
  cmake_parse_arguments(F "" "" "SRCS;DEPS;LIBS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_module_executable(${name} SRCS ${F_SRCS} DEPS ${F_DEPS} util_fuzzing_init
                          LIBS ${F_LIBS})
    if(NOT LV_FUZZ)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    endif()
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

function(add_reader_fuzzer name)
  cmake_parse_arguments(F "" "SEED_WRITER;MAX_LEN" "SRCS;DEPS;LIBS;SEED_FILES" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_libfuzzer_program(${name} SRCS ${F_SRCS} DEPS ${F_DEPS} LIBS ${F_LIBS})
  else()
    add_module_executable(${name} SRCS ${F_SRCS}
                          DEPS ${F_DEPS} util_fuzzing_init util_fuzz_driver LIBS ${F_LIBS})
  endif()
  set(seeds ${LV_FUZZ_SEED_DIR}/${name})
  add_test(NAME ${name} COMMAND ${name} -runs=0 ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
  if(F_SEED_WRITER)
    add_test(NAME ${name}_seeds COMMAND ${F_SEED_WRITER} ${seeds})
    set_tests_properties(${name}_seeds PROPERTIES FIXTURES_SETUP ${name}_seeds LABELS fuzz)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
    set(fixture ${name}_seeds)
  else()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED fuzz_seeds)
    set(fixture fuzz_seeds)
  endif()
  if(F_SEED_FILES)
    list(TRANSFORM F_SEED_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    add_test(NAME ${name}_seed_files
             COMMAND ${CMAKE_COMMAND} -E copy ${F_SEED_FILES} ${seeds})
    # The writer test (named as its fixture) makes the folder first.
    set_tests_properties(${name}_seed_files PROPERTIES
      FIXTURES_SETUP ${fixture} DEPENDS ${fixture} LABELS fuzz)
  endif()
  if(F_SEED_WRITER)
    set(writer ${F_SEED_WRITER})
  else()
    set(writer write_fuzz_seeds)  # the program of the "fuzz_seeds" fixture
  endif()
  set_property(GLOBAL APPEND PROPERTY LV_FUZZ_TARGET_LINES
               "${name} $<TARGET_FILE:${name}> ${seeds} ${writer} ${F_MAX_LEN}\n")
endfunction()

function(_lv_write_fuzz_target_list)
  get_property(lines GLOBAL PROPERTY LV_FUZZ_TARGET_LINES)
  string(JOIN "" content ${lines})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _lv_write_fuzz_target_list)
