# Finds every external dependency once, as imported targets that modules link:
#   absl::*           Abseil (CMake config from libabsl-dev)
#   re2::re2          RE2
#   ICU::uc ICU::i18n ICU::data
#   protobuf::libprotobuf-lite, protobuf::protoc
#   Eigen3::Eigen, gemmlowp::gemmlowp (headers only)
#   boringssl::crypto BoringSSL from android-libboringssl-dev (android/ prefix)
#   JNI::JNI          headers and libjvm of OpenJDK 17, Java_JAVAC_EXECUTABLE etc.
#   GTest::gtest GTest::gmock GTest::gtest_main, benchmark::benchmark
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(absl CONFIG REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
find_package(Protobuf REQUIRED)
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# Debian's OpenJDK 17 is the one we build and test against, whatever else the
# machine has on its PATH.
if(EXISTS /usr/lib/jvm/java-17-openjdk-amd64 AND NOT DEFINED ENV{LV_JAVA_HOME})
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
elseif(DEFINED ENV{LV_JAVA_HOME})
  set(JAVA_HOME $ENV{LV_JAVA_HOME})
endif()
set(ENV{JAVA_HOME} ${JAVA_HOME})
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)
find_package(JNI REQUIRED COMPONENTS JVM)

pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
if(NOT TARGET re2::re2)
  add_library(re2::re2 ALIAS PkgConfig::RE2)
endif()

find_path(GEMMLOWP_INCLUDE_DIR gemmlowp/public/gemmlowp.h REQUIRED)
add_library(gemmlowp_headers INTERFACE)
target_include_directories(gemmlowp_headers SYSTEM INTERFACE ${GEMMLOWP_INCLUDE_DIR}/gemmlowp)
add_library(gemmlowp::gemmlowp ALIAS gemmlowp_headers)

find_path(BORINGSSL_INCLUDE_DIR openssl/sha.h
          PATHS /usr/include/android NO_DEFAULT_PATH REQUIRED)
find_library(BORINGSSL_CRYPTO_LIBRARY crypto
             PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android NO_DEFAULT_PATH REQUIRED)
add_library(boringssl_crypto INTERFACE)
target_include_directories(boringssl_crypto SYSTEM INTERFACE ${BORINGSSL_INCLUDE_DIR})
target_link_libraries(boringssl_crypto INTERFACE ${BORINGSSL_CRYPTO_LIBRARY})
get_filename_component(_bssl_dir ${BORINGSSL_CRYPTO_LIBRARY} DIRECTORY)
target_link_options(boringssl_crypto INTERFACE "LINKER:-rpath,${_bssl_dir}")
add_library(boringssl::crypto ALIAS boringssl_crypto)

find_program(PROTOC_EXECUTABLE protoc REQUIRED)
find_program(GENNORM2_EXECUTABLE gennorm2 PATHS /usr/sbin /usr/bin)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
