# System DLLs loaded from the system folder only.
#
# A program that may be started from a folder others can write (a download folder, a user's
# temporary folder) must not let the loader look for DLLs beside it. The loader takes Known
# DLLs from the system folder whatever the search order; every other system DLL is linked
# through a delay-load import library instead, so it is loaded at its first use, after
# SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) has limited the search to the system
# folder. scripts/check_imports.sh checks the result.
#
# bv_load_from_system_folder(<target> <dll names...>): for each name (as it is linked, e.g.
# comctl32), makes lib<name>.a, a delay-load library covering every export of the toolchain's
# import library, in a folder searched before the toolchain's own.

# The system DLLs the programs use that are not Known DLLs (Windows 10's list: advapi32,
# comdlg32, gdi32, kernel32, msvcrt, ole32, oleaut32, shell32, shlwapi, user32, ws2_32 and a
# few more; bcrypt, comctl32, crypt32, dwmapi, msimg32, uxtheme, version and wininet are not among them).
set(BV_DELAY_LOADED_DLLS bcrypt comctl32 crypt32 dwmapi msimg32 uxtheme version wininet)

find_program(BV_NM NAMES ${BV_MINGW_TRIPLE}-nm REQUIRED)
find_program(BV_DLLTOOL NAMES ${BV_MINGW_TRIPLE}-dlltool REQUIRED)

function(bv_load_from_system_folder target)
  set(dir ${CMAKE_BINARY_DIR}/system-folder-dlls)
  file(MAKE_DIRECTORY ${dir})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(imp_prefix "__imp__")  # i686 symbols carry a leading underscore and their @N
    set(kill_at -k)
  else()
    set(imp_prefix "__imp_")
    set(kill_at "")
  endif()
  string(LENGTH "${imp_prefix}" prefix_length)
  foreach(dll IN LISTS ARGN)
    string(TOLOWER ${dll} dll)
    set(delay_lib ${dir}/lib${dll}.a)
    if(EXISTS ${delay_lib})
      continue()
    endif()
    find_file(import_lib_${dll} NAMES lib${dll}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH REQUIRED)
    execute_process(COMMAND ${BV_NM} -g --defined-only ${import_lib_${dll}}
      OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" symbols "${symbols}")
    set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
    set(seen "")
    foreach(line IN LISTS symbols)
      if(line MATCHES " I (.+)$")
        set(symbol ${CMAKE_MATCH_1})
        string(FIND "${symbol}" "${imp_prefix}" at)
        if(at EQUAL 0)
          string(SUBSTRING "${symbol}" ${prefix_length} -1 name)
          if(NOT name IN_LIST seen)
            list(APPEND seen ${name})
            string(APPEND def "${name}\n")
          endif()
        endif()
      endif()
    endforeach()
    file(WRITE ${dir}/${dll}.def "${def}")
    execute_process(COMMAND ${BV_DLLTOOL} ${kill_at} --input-def ${dir}/${dll}.def
      --output-delaylib ${delay_lib} --dllname ${dll}.dll
      WORKING_DIRECTORY ${dir} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${dir})
endfunction()
