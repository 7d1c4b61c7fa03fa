# Install rules: the layers' headers under <prefix>/include/tessel/ (folders kept, so that
# users write #include <tessel/html/HTMLDecoder.h>), the libraries, the CMake package
# (lib/cmake/Tessel) and the pkg-config file tessel.pc.
include(CMakePackageConfigHelpers)

set(_tessel_layers tessel_rtl tessel_wininet tessel_inet tessel_html)
set(TESSEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessel)

install(TARGETS ${_tessel_layers} EXPORT TesselTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(_dir platform/rtl platform/wininet inet html)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessel/${_dir}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${TESSEL_BUILD_INCLUDE_DIR}/tessel/Version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessel)

install(EXPORT TesselTargets NAMESPACE Tessel:: FILE TesselTargets.cmake DESTINATION ${TESSEL_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TesselConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TesselConfig.cmake INSTALL_DESTINATION ${TESSEL_CMAKE_DIR})
# Before 1.0 a new minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TesselConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TesselConfig.cmake ${PROJECT_BINARY_DIR}/TesselConfigVersion.cmake
        DESTINATION ${TESSEL_CMAKE_DIR})

# tessel.pc finds the prefix from its own place, so it holds wherever --prefix puts it. Static
# libraries need libcurl, OpenSSL, libpsl and the thread library on every link line; shared
# ones carry them themselves.
file(RELATIVE_PATH TESSEL_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" TESSEL_PC_PREFIX_FROM_PCDIR "${TESSEL_PC_PREFIX_FROM_PCDIR}")
list(JOIN TESSEL_SANITIZE_LINK_FLAGS " " _sanitize)
if(BUILD_SHARED_LIBS)
  set(TESSEL_PC_REQUIRES "Requires.private")
  set(TESSEL_PC_LIBS "${_sanitize}")
  set(TESSEL_PC_LIBS_PRIVATE "Libs.private: -pthread")
else()
  set(TESSEL_PC_REQUIRES "Requires")
  set(TESSEL_PC_LIBS "-pthread ${_sanitize}")
  set(TESSEL_PC_LIBS_PRIVATE "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessel.pc.in ${PROJECT_BINARY_DIR}/tessel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tessel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
