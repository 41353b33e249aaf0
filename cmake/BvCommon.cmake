# Compiler settings and the test helper shared by every folder.

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  add_compile_options(-Wall -Wextra)
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--nxcompat,--dynamicbase)
  set(ZLIB_USE_STATIC_LIBS ON)
  # Runs Windows test programs under Wine in a prefix of this build folder.
  set(BV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(BV_WINE_DATA_HOME "${CMAKE_BINARY_DIR}/wine-data")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  set(BV_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
else()
  add_compile_options(-Wall -Wextra)
  if(BV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

find_package(ZLIB REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/Libdeflate.cmake)

if(BV_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# bv_add_test(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest program, one ctest entry; under a Windows build it runs through Wine.
function(bv_add_test name)
  if(NOT BV_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
