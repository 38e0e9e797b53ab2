# add_proto_library(<name> PROTOS <a.proto...> [DEPS <other proto libraries...>])
#
# Compiles .proto files of this folder with protoc into C++ for the lite
# runtime (each file must say `option optimize_for = LITE_RUNTIME;`). Imports
# are rooted at the top of the tree, so a file imports
# "translating/offline/translate.proto" and code includes
# "translating/offline/translate.pb.h". The generated sources land in the
# build folder under the same relative path.
function(add_proto_library name)
  cmake_parse_arguments(P "" "" "PROTOS;DEPS" ${ARGN})
  set(srcs "")
  set(hdrs "")
  foreach(proto IN LISTS P_PROTOS)
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    file(STRINGS ${abs} lite REGEX "optimize_for[ ]*=[ ]*LITE_RUNTIME")
    if(NOT lite)
      message(FATAL_ERROR "${rel}: protos must use option optimize_for = LITE_RUNTIME")
    endif()
    set(out_cc ${CMAKE_BINARY_DIR}/${stem}.pb.cc)
    set(out_h ${CMAKE_BINARY_DIR}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${out_cc} ${out_h}
      COMMAND ${PROTOC_EXECUTABLE} --proto_path=${CMAKE_SOURCE_DIR}
              --cpp_out=${CMAKE_BINARY_DIR} ${rel}
      DEPENDS ${abs} ${PROTOC_EXECUTABLE}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      COMMENT "protoc ${rel}"
      VERBATIM)
    list(APPEND srcs ${out_cc})
    list(APPEND hdrs ${out_h})
  endforeach()
  add_library(${name} OBJECT ${srcs} ${hdrs})
  # Generated code is not ours to warn about.
  target_compile_options(${name} PRIVATE -w)
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf-lite)
  target_link_libraries(${name} PUBLIC ${P_DEPS})
  _lv_record_deps(${name} ${P_DEPS})
endfunction()
