# Fuzz targets. Each fuzzed reader has one entry point,
# LLVMFuzzerTestOneInput(const uint8_t*, size_t).
#
#   add_libfuzzer_program(<name> SRCS ... [DEPS ...] [LIBS ...])
#     With clang: a libFuzzer program over the entry point, for fuzzing by
#     hand. With other compilers: nothing (the entry point is still run by
#     the sanitizer tests).
#
#   add_reader_fuzzer(<name> SRCS ... [DEPS ...] [LIBS ...] [SEED_WRITER <program>])
#     A fuzz target plus a CTest run of it over the seed corpus
#     ${LV_FUZZ_SEED_DIR}/<name>. With SEED_WRITER, the fixture test
#     "<name>_seeds" runs `<program> ${LV_FUZZ_SEED_DIR}/<name>` first, and the
#     program writes its writer-made seeds into that folder (creating it);
#     without it the shared fixture test "fuzz_seeds" writes them.
#     With clang it is a libFuzzer program; otherwise a small driver
#     (translating_fuzz_driver) runs it over the files.
set(LV_FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz_seeds)

function(add_libfuzzer_program name)
  cmake_parse_arguments(F "" "" "SRCS;DEPS;LIBS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_module_executable(${name} SRCS ${F_SRCS} DEPS ${F_DEPS} LIBS ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

function(add_reader_fuzzer name)
  cmake_parse_arguments(F "" "SEED_WRITER" "SRCS;DEPS;LIBS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_libfuzzer_program(${name} SRCS ${F_SRCS} DEPS ${F_DEPS} LIBS ${F_LIBS})
  else()
    add_module_executable(${name} SRCS ${F_SRCS} DEPS ${F_DEPS} translating_fuzz_driver
                          LIBS ${F_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name} -runs=0 ${LV_FUZZ_SEED_DIR}/${name})
  if(F_SEED_WRITER)
    add_test(NAME ${name}_seeds COMMAND ${F_SEED_WRITER} ${LV_FUZZ_SEED_DIR}/${name})
    set_tests_properties(${name}_seeds PROPERTIES FIXTURES_SETUP ${name}_seeds)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
  else()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED fuzz_seeds)
  endif()
endfunction()
