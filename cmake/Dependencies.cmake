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

find_library(MINIZIP_LIBRARY minizip REQUIRED)

# Linked PRIVATE to platform: app code sees our types only.
set(HARVEST_THIRD_PARTY
  CURL::libcurl OpenSSL::SSL OpenSSL::Crypto SQLite::SQLite3 ZLIB::ZLIB
  PNG::PNG JPEG::JPEG ${MINIZIP_LIBRARY}
  PkgConfig::JSC PkgConfig::PANGO PkgConfig::QRZBAR PkgConfig::PCRE2)
