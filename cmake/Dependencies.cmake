find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangofc fontconfig cairo)
pkg_check_modules(QRZBAR REQUIRED IMPORTED_TARGET libqrencode zbar)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The web engine shares the script engine above (same 4.1 series).
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(WEBEXT REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)

find_library(MINIZIP_LIBRARY minizip REQUIRED)
# The window's first picture is its background on the X display.
find_package(X11 REQUIRED)

# Linked PRIVATE to platform: app code sees our types only.
set(HARVEST_THIRD_PARTY JPEG::JPEG)
# What the stand-in's listeners link (the server library and OpenSSL).
set(HARVEST_SERVER_LIBS)

# The script engine (with ICU), the text and drawing stack, libcurl and the QR
# libraries (zbar brings X11, D-Bus and video4linux) are the heaviest to load,
# and none is needed before the first script, text, picture, request or scan:
# they load on first use (stubs in platform). So do SQLite (bound at load, a
# symbol lookup for each of its imports) and X11 with its five libraries, which
# only the notice store and the desktop window call. OpenSSL and the stand-in's
# server library (with brotli) too: mapping and relocating them, and the
# library's constructor setting up OpenSSL, were a third of a start's page
# faults, --help's included, though nothing needs them before the stand-in's
# first connection, a request or a key. And the PNG, zip, zlib and regular
# expression libraries, each a mapping and its relocations at every start for
# what only pictures, script packages and some checks use (libjpeg has
# thread-local data, which a library loaded later may not find room for).
include(cmake/LazyLibraries.cmake)
set(HARVEST_LAZY_STUBS)
if(HARVEST_LAZY_LIBS)
  # The library file of an imported target.
  function(_harvest_imported_file out target)
    get_target_property(file ${target} IMPORTED_LOCATION)
    if(NOT file)
      get_target_property(file ${target} IMPORTED_LOCATION_RELEASE)
    endif()
    set(${out} ${file} PARENT_SCOPE)
  endfunction()
  _harvest_imported_file(_curl_file CURL::libcurl)
  _harvest_imported_file(_sqlite_file SQLite::SQLite3)
  _harvest_imported_file(_png_file PNG::PNG)
  _harvest_imported_file(_zlib_file ZLIB::ZLIB)
  set(_lazy_files ${JSC_LINK_LIBRARIES} ${PANGO_LINK_LIBRARIES} ${_curl_file} ${QRZBAR_LINK_LIBRARIES}
                  ${WEBKIT_LINK_LIBRARIES} ${_sqlite_file} ${X11_X11_LIB}
                  ${OPENSSL_SSL_LIBRARY} ${OPENSSL_CRYPTO_LIBRARY} ${HTTPLIB_LINK_LIBRARIES}
                  ${_png_file} ${_zlib_file} ${MINIZIP_LIBRARY} ${PCRE2_LINK_LIBRARIES})
  set(_lazy_targets PkgConfig::JSC PkgConfig::PANGO CURL::libcurl PkgConfig::QRZBAR PkgConfig::WEBKIT
                    SQLite::SQLite3 X11::X11 OpenSSL::SSL PkgConfig::HTTPLIB PNG::PNG ZLIB::ZLIB PkgConfig::PCRE2)
  if(HARVEST_SANITIZE OR HARVEST_FUZZ)
    # LeakSanitizer (GCC 12) crashes scanning the dynamic TLS of a library
    # loaded after start, which the script engine has: link it as usual.
    list(REMOVE_ITEM _lazy_files ${JSC_LINK_LIBRARIES} ${WEBKIT_LINK_LIBRARIES})
    list(REMOVE_ITEM _lazy_targets PkgConfig::JSC PkgConfig::WEBKIT)
    list(APPEND HARVEST_THIRD_PARTY PkgConfig::JSC PkgConfig::WEBKIT)
  endif()
  list(REMOVE_DUPLICATES _lazy_files)
  harvest_lazy_stubs(HARVEST_LAZY_STUBS ${_lazy_files})
  add_library(harvest_lazy_headers INTERFACE)
  foreach(_t ${_lazy_targets})
    target_include_directories(harvest_lazy_headers INTERFACE $<TARGET_PROPERTY:${_t},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(harvest_lazy_headers INTERFACE $<TARGET_PROPERTY:${_t},INTERFACE_COMPILE_OPTIONS>)
    target_compile_definitions(harvest_lazy_headers INTERFACE $<TARGET_PROPERTY:${_t},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  list(APPEND HARVEST_THIRD_PARTY harvest_lazy_headers ${CMAKE_DL_LIBS})
  set(HARVEST_SERVER_LIBS harvest_lazy_headers)
else()
  list(APPEND HARVEST_THIRD_PARTY CURL::libcurl PkgConfig::JSC PkgConfig::PANGO PkgConfig::QRZBAR PkgConfig::WEBKIT
              SQLite::SQLite3 X11::X11 OpenSSL::SSL OpenSSL::Crypto PNG::PNG ZLIB::ZLIB ${MINIZIP_LIBRARY}
              PkgConfig::PCRE2)
  set(HARVEST_SERVER_LIBS PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()
