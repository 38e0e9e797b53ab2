# Fails unless the AVX2 copy of gemmlowp (OBJECT, quantized_matmul_avx2.cc's
# object file) keeps to itself: every global or weak symbol it defines must
# be one of the functions HEADER (quantized_matmul_avx2.h) declares in
# nlp::nmt or a member of a type it declares there, or carry the namespace
# gemmlowp_avx2 or the file's unnamed namespace in its name (template
# instances over those types included: no other object can define the same
# name). Anything else, such as an
# out-of-line copy of std::min compiled with AVX2 instructions, could be
# picked by the linker for every caller of that name.
#   cmake -DNM=nm -DOBJECT=quantized_matmul_avx2.cc.o -DHEADER=quantized_matmul_avx2.h
#         -P check_avx2_symbols.cmake
execute_process(COMMAND ${NM} --defined-only --extern-only ${OBJECT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${OBJECT}: ${err}")
endif()

# The entry points: the functions the header declares, and the members of
# the types it declares (defined in this file only).
file(STRINGS ${HEADER} header_lines REGEX "^[^/#].*\\(|^(struct|class) ")
set(entry_points "")
foreach(line IN LISTS header_lines)
  if(line MATCHES "^(struct|class) ([A-Za-z_][A-Za-z0-9_]*)")
    string(LENGTH "${CMAKE_MATCH_2}" length)
    list(APPEND entry_points "_ZN3nlp3nmt${length}${CMAKE_MATCH_2}")
  elseif(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
    string(LENGTH "${CMAKE_MATCH_1}" length)
    list(APPEND entry_points "_ZN3nlp3nmt${length}${CMAKE_MATCH_1}E")
  endif()
endforeach()
if(NOT entry_points)
  message(FATAL_ERROR "no function declarations found in ${HEADER}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(strays "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" name "${line}")
  # The compiler's reference to the C++ personality routine, the same in
  # every object file.
  if(name STREQUAL "DW.ref.__gxx_personality_v0" OR name MATCHES "13gemmlowp_avx2|12_GLOBAL__N_1")
    continue()
  endif()
  set(entry FALSE)
  foreach(prefix IN LISTS entry_points)
    string(FIND "${name}" "${prefix}" at)
    if(at EQUAL 0)
      set(entry TRUE)
    endif()
  endforeach()
  if(NOT entry)
    list(APPEND strays "${name}")
  endif()
endforeach()
if(strays)
  list(JOIN strays "\n  " listed)
  message(FATAL_ERROR "${OBJECT} defines symbols outside gemmlowp_avx2, its unnamed namespace "
                      "and the entry points of ${HEADER} (is it compiled without optimisation?):\n"
                      "  ${listed}")
endif()
