# Fails unless the shared library LIB defines exactly the four JNI symbols.
execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" name "${line}")
  # Version nodes of the script itself are not functions.
  if(NOT line MATCHES " A ")
    list(APPEND names ${name})
  endif()
endforeach()
list(SORT names)
set(expected
  JNI_OnLoad
  Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeDestroy
  Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeInit
  Java_com_harbec_corvesta_ml_lingvane_translate_internal_TranslateJni_nativeTranslate)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "unexpected exports: ${names}")
endif()
message(STATUS "exports: ${names}")
