# The transfer benchmark runs its own local server and compares with libcurl's easy interface.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
if(NOT TARGET tessel_test_support OR NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/support/HttpServer.cpp)
  target_sources(${_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/HttpServer.cpp)
endif()
target_link_libraries(${_target} PRIVATE CURL::libcurl PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
