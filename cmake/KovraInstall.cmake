# Installs the public header and libkovra_shared, with a CMake package
# (find_package(kovra) gives kovra::kovra_shared) and a pkg-config file (kovra.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(kovra_shared PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(kovra::kovra_shared ALIAS kovra_shared)

install(TARGETS kovra_shared EXPORT kovraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/api/kovra.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(kovra_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kovra)
install(EXPORT kovraTargets NAMESPACE kovra:: DESTINATION ${kovra_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kovraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kovraConfig.cmake
  INSTALL_DESTINATION ${kovra_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kovraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kovraConfig.cmake ${PROJECT_BINARY_DIR}/kovraConfigVersion.cmake
  DESTINATION ${kovra_package_dir})

# The pkg-config file finds the prefix from its own place, so the installed tree
# may be moved.
set(kovra_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH kovra_pkgconfig_to_prefix /${kovra_pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" kovra_pkgconfig_to_prefix "${kovra_pkgconfig_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kovra.pc.in ${PROJECT_BINARY_DIR}/kovra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kovra.pc DESTINATION ${kovra_pkgconfig_dir})
