# Keys for signed update descriptors.
#
# The program embeds the public key named by BV_UPDATE_PUBLIC_KEY. Without it, a throwaway
# pair is made here in the build folder (openssl), so that tests can sign descriptors; a real
# release names the publisher's public key and signs with scripts/publish_update.py, whose
# private key stays with the publisher.
find_program(BV_OPENSSL openssl REQUIRED)
set(BV_UPDATE_KEY_DIR ${CMAKE_BINARY_DIR}/update-keys)
file(MAKE_DIRECTORY ${BV_UPDATE_KEY_DIR})

# <dir>/<stem>_private.pem and <stem>_public.pem, made once.
function(bv_make_key_pair stem bits)
  set(private ${BV_UPDATE_KEY_DIR}/${stem}_private.pem)
  set(public ${BV_UPDATE_KEY_DIR}/${stem}_public.pem)
  if(NOT EXISTS ${private})
    execute_process(COMMAND ${BV_OPENSSL} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:${bits} -out ${private}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "openssl could not make the key ${private}")
    endif()
  endif()
  if(NOT EXISTS ${public})
    execute_process(COMMAND ${BV_OPENSSL} pkey -in ${private} -pubout -out ${public}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "openssl could not write ${public}")
    endif()
  endif()
endfunction()

# A file's bytes as the inside of a C string literal ("\x41\x42...").
function(bv_c_string_of_file file out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

bv_make_key_pair(test 2048)
bv_make_key_pair(other 2048)
bv_make_key_pair(short 1024)
set(BV_UPDATE_TEST_PRIVATE_KEY ${BV_UPDATE_KEY_DIR}/test_private.pem CACHE INTERNAL "Signs the descriptors of the tests")

if(BV_UPDATE_PUBLIC_KEY)
  set(BV_UPDATE_KEY_SOURCE ${BV_UPDATE_PUBLIC_KEY})
  set(BV_UPDATE_KEY_IS_TEST OFF CACHE INTERNAL "")
else()
  set(BV_UPDATE_KEY_SOURCE ${BV_UPDATE_KEY_DIR}/test_public.pem)
  set(BV_UPDATE_KEY_IS_TEST ON CACHE INTERNAL "")
endif()
file(READ ${BV_UPDATE_KEY_SOURCE} BV_UPDATE_PUBLIC_KEY_PEM)
if(NOT BV_UPDATE_PUBLIC_KEY_PEM MATCHES "-----BEGIN PUBLIC KEY-----")
  message(FATAL_ERROR "${BV_UPDATE_KEY_SOURCE} holds no PEM public key")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/update_public_key.h.in ${BV_GENERATED_DIR}/update_public_key.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BV_UPDATE_KEY_SOURCE})

# Test data of the signature check: one descriptor signed by each key.
set(BV_UPDATE_TEST_DATA_DIR ${CMAKE_CURRENT_BINARY_DIR}/test-data)
file(MAKE_DIRECTORY ${BV_UPDATE_TEST_DATA_DIR})
set(body ${CMAKE_CURRENT_LIST_DIR}/tests/signed_descriptor.ini)
foreach(stem test other short)
  set(sig ${BV_UPDATE_TEST_DATA_DIR}/signed_descriptor.${stem}.sig)
  execute_process(COMMAND ${BV_OPENSSL} dgst -sha256 -sign ${BV_UPDATE_KEY_DIR}/${stem}_private.pem -out ${sig} ${body}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "openssl could not sign ${body}")
  endif()
  string(TOUPPER ${stem} STEM)
  bv_c_string_of_file(${sig} SIG_${STEM})
  file(READ ${BV_UPDATE_KEY_DIR}/${stem}_public.pem ${STEM}_PUBLIC_PEM)
endforeach()
bv_c_string_of_file(${body} SIGNED_BODY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tests/signature_test_data.h.in ${BV_UPDATE_TEST_DATA_DIR}/signature_test_data.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${body})
