# The update check, and the updater that Brimvault carries as its resource UPDATER.
target_sources(bv_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp)
target_link_libraries(bv_shell PUBLIC bv_update_check)

# resources/update_check.rc includes this file; it names the updater's program file.
set(BV_UPDATER_RC ${BV_GENERATED_DIR}/updater_resource.rc)
set(BV_UPDATER_FILE "")
if(TARGET Brimvault_updater)
  # A plain path: the file-level dependency below cannot take a generator expression.
  get_target_property(updater_dir Brimvault_updater RUNTIME_OUTPUT_DIRECTORY)
  if(NOT updater_dir)
    get_target_property(updater_dir Brimvault_updater BINARY_DIR)
  endif()
  set(BV_UPDATER_FILE ${updater_dir}/Brimvault_updater${CMAKE_EXECUTABLE_SUFFIX})
  file(GENERATE OUTPUT ${BV_UPDATER_RC} CONTENT "UPDATER RCDATA \"${BV_UPDATER_FILE}\"\n")
  add_dependencies(Brimvault Brimvault_updater)
else()
  file(GENERATE OUTPUT ${BV_UPDATER_RC} CONTENT "// This build has no updater to carry.\n")
endif()
# Brimvault relinks when the updater changes.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/brimvault.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/update_check.rc ${CMAKE_SOURCE_DIR}/update/update_msg.h ${BV_UPDATER_RC}
  ${BV_UPDATER_FILE})

# For the end-to-end test of an update: the same program with the next build number, which
# the test serves as the new release (newer/Brimvault.exe).
if(BV_TESTS AND TARGET Brimvault_updater)
  function(bv_add_newer_brimvault build)
    set(BV_VERSION_BUILD ${build})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/newer)
    configure_file(${CMAKE_SOURCE_DIR}/resources/build_config.h.in ${dir}/build_config.h @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/resources/brimvault.manifest.in ${dir}/brimvault.manifest @ONLY)
    add_executable(Brimvault_newer WIN32 main.cpp ${CMAKE_SOURCE_DIR}/resources/brimvault.rc)
    target_link_libraries(Brimvault_newer PRIVATE bv_shell)
    target_link_options(Brimvault_newer PRIVATE -municode -mwindows)
    bv_load_from_system_folder(Brimvault_newer ${BV_DELAY_LOADED_DLLS})
    target_include_directories(Brimvault_newer BEFORE PRIVATE ${dir} ${CMAKE_SOURCE_DIR}/resources)
    set_target_properties(Brimvault_newer PROPERTIES OUTPUT_NAME Brimvault RUNTIME_OUTPUT_DIRECTORY ${dir})
    add_dependencies(Brimvault_newer Brimvault_updater)
  endfunction()
  bv_add_newer_brimvault(22)
endif()
