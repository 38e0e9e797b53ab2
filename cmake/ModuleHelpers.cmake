# Module helpers used by every CMakeLists.txt of the tree.
#
#   add_module_library(<name> SRCS <files...> [DEPS <our targets...>]
#                      [LIBS <external targets...>])
#     A module of our own, built as an OBJECT library. DEPS are our own
#     modules, LIBS external targets (absl::, ICU::, ...). A module without
#     SRCS is header-only (an INTERFACE library).
#
#   add_module_test(<name> SRCS <files...> [DEPS ...] [LIBS ...] [ARGS ...])
#     A GoogleTest program (gtest_main and gmock linked in), registered with
#     CTest under its own name.
#
#   add_module_executable(<name> SRCS ... [DEPS ...] [LIBS ...])
#     A tool or demo program.
#
#   add_module_shared_library(<name> SRCS ... [DEPS ...] [LIBS ...])
#     A shared library (position-independent code is on for the whole tree).
#
# Every program and shared library receives the objects of ALL the modules it
# depends on, directly or not (finalize_module_links, called at the end of the
# top-level file, walks the DEPS graph). Objects are never picked from an
# archive, so a file that only registers something from a static initialiser
# is always linked in, and no module is linked twice.
#
# Include paths are rooted at the top of the tree and at the build folder
# (generated sources), so every header is included as "base/logging.h".

function(_lv_record_deps target)
  set_property(GLOBAL PROPERTY LV_DEPS_${target} ${ARGN})
endfunction()

function(add_module_library name)
  cmake_parse_arguments(M "" "" "SRCS;DEPS;LIBS" ${ARGN})
  if(M_SRCS)
    add_library(${name} OBJECT ${M_SRCS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_LIBS})
  endif()
  _lv_record_deps(${name} ${M_DEPS})
endfunction()

function(_lv_final_target name)
  cmake_parse_arguments(F "" "" "DEPS;LIBS" ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  _lv_record_deps(${name} ${F_DEPS})
  set_property(GLOBAL APPEND PROPERTY LV_FINAL_TARGETS ${name})
endfunction()

function(add_module_test name)
  cmake_parse_arguments(T "" "" "SRCS;DEPS;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SRCS})
  _lv_final_target(${name} DEPS ${T_DEPS}
    LIBS ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(add_module_executable name)
  cmake_parse_arguments(E "" "" "SRCS;DEPS;LIBS" ${ARGN})
  add_executable(${name} ${E_SRCS})
  _lv_final_target(${name} DEPS ${E_DEPS} LIBS ${E_LIBS})
endfunction()

function(add_module_shared_library name)
  cmake_parse_arguments(S "" "" "SRCS;DEPS;LIBS" ${ARGN})
  add_library(${name} SHARED ${S_SRCS})
  _lv_final_target(${name} DEPS ${S_DEPS} LIBS ${S_LIBS})
endfunction()

# Links every program and shared library with the objects of the whole
# closure of its DEPS.
function(finalize_module_links)
  get_property(finals GLOBAL PROPERTY LV_FINAL_TARGETS)
  foreach(final IN LISTS finals)
    get_property(todo GLOBAL PROPERTY LV_DEPS_${final})
    set(seen "")
    while(todo)
      list(POP_FRONT todo dep)
      if(dep IN_LIST seen)
        continue()
      endif()
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "${final} depends on unknown target ${dep}")
      endif()
      list(APPEND seen ${dep})
      get_property(more GLOBAL PROPERTY LV_DEPS_${dep})
      list(APPEND todo ${more})
    endwhile()
    if(seen)
      target_link_libraries(${final} PRIVATE ${seen})
    endif()
  endforeach()
endfunction()
