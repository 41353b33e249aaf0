# libdeflate: whole-buffer deflate, inflate and CRC-32 for the archive engine.
# Natively Debian's libdeflate-dev; for Windows its source, fetched from Debian by
# scripts/fetch_libdeflate.sh into a folder beside the build folders, compiled here statically.
# Both give the target bv_libdeflate.

set(BV_LIBDEFLATE_VERSION 1.14)

if(WIN32)
  get_filename_component(bv_build_root "${CMAKE_BINARY_DIR}" DIRECTORY)
  set(BV_THIRD_PARTY_DIR "${bv_build_root}/third_party" CACHE PATH
      "Where the source of libraries built for Windows is fetched and unpacked")
  set(bv_libdeflate_src "${BV_THIRD_PARTY_DIR}/libdeflate-${BV_LIBDEFLATE_VERSION}")
  if(NOT EXISTS "${bv_libdeflate_src}/lib/deflate_compress.c")
    execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/fetch_libdeflate.sh" "${BV_THIRD_PARTY_DIR}"
                    RESULT_VARIABLE bv_fetch_result)
    if(NOT bv_fetch_result EQUAL 0)
      message(FATAL_ERROR "Could not fetch the source of libdeflate ${BV_LIBDEFLATE_VERSION} (scripts/fetch_libdeflate.sh)")
    endif()
  endif()
  add_library(bv_libdeflate STATIC
    ${bv_libdeflate_src}/lib/deflate_compress.c
    ${bv_libdeflate_src}/lib/deflate_decompress.c
    ${bv_libdeflate_src}/lib/crc32.c
    ${bv_libdeflate_src}/lib/utils.c
    ${bv_libdeflate_src}/lib/x86/cpu_features.c
    ${bv_libdeflate_src}/lib/arm/cpu_features.c
  )
  target_include_directories(bv_libdeflate SYSTEM PUBLIC ${bv_libdeflate_src})
  target_include_directories(bv_libdeflate PRIVATE ${bv_libdeflate_src})
  # Its own flags: optimised in every build type, its warnings are not ours.
  target_compile_options(bv_libdeflate PRIVATE -O2 -std=c99 -w)
else()
  find_path(BV_LIBDEFLATE_INCLUDE libdeflate.h REQUIRED)
  find_library(BV_LIBDEFLATE_LIBRARY deflate REQUIRED)
  add_library(bv_libdeflate INTERFACE)
  target_include_directories(bv_libdeflate INTERFACE ${BV_LIBDEFLATE_INCLUDE})
  target_link_libraries(bv_libdeflate INTERFACE ${BV_LIBDEFLATE_LIBRARY})
endif()
