# Module helpers used by every CMakeLists.txt of the tree.
#
#   add_module_library(<name> SRCS <files...> [DEPS <our targets...>]
#                      [LIBS <external targets...>])
#     A static library of our own. DEPS are our own module libraries: they are
#     linked whole-archive, so objects that only register something from a
#     static initialiser are never dropped, whether the consumer is a test,
#     a tool or the shared library. LIBS are external (absl::, ICU::, ...).
#     A header-only module may give no SRCS; it becomes an INTERFACE library.
#
#   add_module_test(<name> SRCS <files...> [DEPS ...] [LIBS ...] [ARGS ...])
#     A GoogleTest program (gtest_main and gmock linked in), registered with
#     CTest under its own name and run from the build folder.
#
#   add_module_executable(<name> SRCS ... [DEPS ...] [LIBS ...])
#     A tool or demo program.
#
# Include paths are rooted at the top of the tree and at the build folder
# (generated sources), so every header is included as "base/logging.h".

# Links to our own targets are recorded and made once every folder has been
# read (finalize_module_links, called at the end of the top-level file): only
# then is it known which of them are header-only INTERFACE libraries, which
# cannot be linked whole-archive.
function(_lv_link target scope)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  foreach(dep IN LISTS L_DEPS)
    set_property(GLOBAL APPEND PROPERTY LV_PENDING_LINKS "${target}|${scope}|${dep}")
  endforeach()
  if(L_LIBS)
    target_link_libraries(${target} ${scope} ${L_LIBS})
  endif()
endfunction()

function(finalize_module_links)
  get_property(links GLOBAL PROPERTY LV_PENDING_LINKS)
  foreach(link IN LISTS links)
    string(REPLACE "|" ";" parts "${link}")
    list(GET parts 0 target)
    list(GET parts 1 scope)
    list(GET parts 2 dep)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} depends on unknown target ${dep}")
    endif()
    get_target_property(type ${dep} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} ${scope} ${dep})
    else()
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    endif()
  endforeach()
endfunction()

function(add_module_library name)
  cmake_parse_arguments(M "" "" "SRCS;DEPS;LIBS" ${ARGN})
  if(M_SRCS)
    add_library(${name} STATIC ${M_SRCS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    _lv_link(${name} PUBLIC DEPS ${M_DEPS} LIBS ${M_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    _lv_link(${name} INTERFACE DEPS ${M_DEPS} LIBS ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY LV_MODULE_LIBRARIES ${name})
endfunction()

function(add_module_test name)
  cmake_parse_arguments(T "" "" "SRCS;DEPS;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SRCS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  _lv_link(${name} PRIVATE DEPS ${T_DEPS}
           LIBS ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(add_module_executable name)
  cmake_parse_arguments(E "" "" "SRCS;DEPS;LIBS" ${ARGN})
  add_executable(${name} ${E_SRCS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  _lv_link(${name} PRIVATE DEPS ${E_DEPS} LIBS ${E_LIBS})
endfunction()
