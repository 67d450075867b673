# Authenticode signing of the executables the installer writes (VynPack.exe,
# its payload-free copy, the graphics probes) with osslsigncode: SHA-256, and
# an RFC 3161 timestamp when a time-stamping address is configured. Carried
# third-party programs (7za.exe) stay as their makers ship them.
#
# The certificate is a build setting and never lives in the repository:
#   VYN_SIGN_PKCS12        a PKCS#12 file (certificate chain and key); its
#                          password is read from the environment variable
#                          VYN_SIGN_PASSWORD when the signing step runs
#   VYN_SIGN_PKCS11_MODULE a PKCS#11 module, with VYN_SIGN_PKCS11_KEY (the
#                          key's pkcs11: URI), VYN_SIGN_PKCS11_CERT (the
#                          certificate's pkcs11: URI or a PEM file) and the
#                          token PIN in VYN_SIGN_PASSWORD
# With neither, configuring makes a throw-away test CA and code-signing
# certificate in <build>/signing (scripts/make-test-signing), so every build
# and test signs exactly as a release does. The generated <build>/sign FILE
# signs one file in place; the environment variable VYN_TIMESTAMP_URL, when
# set, overrides the configured address for that run.
option(VYN_SIGN "Authenticode-sign the executables the installer writes" ON)
set(VYN_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 code-signing certificate (password from $VYN_SIGN_PASSWORD)")
set(VYN_SIGN_PKCS11_MODULE "" CACHE FILEPATH "PKCS#11 module of the token that holds the signing key")
set(VYN_SIGN_PKCS11_KEY "" CACHE STRING "pkcs11: URI of the signing key on the token")
set(VYN_SIGN_PKCS11_CERT "" CACHE STRING "pkcs11: URI or PEM file of the signing certificate")
set(VYN_SIGN_PKCS11_ENGINE "" CACHE FILEPATH "OpenSSL engine for PKCS#11 (default: libengine-pkcs11-openssl's)")
set(VYN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping address; empty: no timestamp")
set(VYN_SIGN_URL "https://www.vynplayer.example/" CACHE STRING "Address shown with the signature")

set(VYN_SIGN_COMMAND "")
if(VYN_SIGN)
  find_program(VYN_OSSLSIGNCODE osslsigncode REQUIRED)
  set(VYN_TEST_SIGNING_DIR "")
  if(VYN_SIGN_PKCS12)
    set(sign_mode pkcs12)
  elseif(VYN_SIGN_PKCS11_MODULE)
    set(sign_mode pkcs11)
    if(NOT VYN_SIGN_PKCS11_KEY OR NOT VYN_SIGN_PKCS11_CERT)
      message(FATAL_ERROR "VYN_SIGN_PKCS11_MODULE needs VYN_SIGN_PKCS11_KEY and VYN_SIGN_PKCS11_CERT")
    endif()
  else()
    set(sign_mode test)
    set(VYN_TEST_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-test-signing ${VYN_TEST_SIGNING_DIR}
                    RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "Could not make the test signing certificate in ${VYN_TEST_SIGNING_DIR}")
    endif()
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/sign.in ${CMAKE_BINARY_DIR}/sign @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(VYN_SIGN_COMMAND ${CMAKE_BINARY_DIR}/sign)
endif()

# vyn_sign_executable(target): signs |target| after it is built. Call it after
# vyn_split_debug_info: the signature covers the stripped file.
function(vyn_sign_executable target)
  if(VYN_SIGN_COMMAND)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${VYN_SIGN_COMMAND} $<TARGET_FILE:${target}>
      COMMENT "Signing ${target}"
      VERBATIM)
  endif()
endfunction()
