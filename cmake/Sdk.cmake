# The development part of an installation, for module authors: the public headers, the data
# library's development link, the module kit's static archives, the CMake package (find_package
# (Velkora) with the imported targets Velkora::velkoradata and Velkora::kit) and the pkg-config
# file velkora.pc. `cmake --install build --component dev` installs it; the Debian packaging
# makes the package velkora-dev of it. The shared libraries themselves belong to the program.

include(CMakePackageConfigHelpers)

# The shared libraries a module links (they go with the program) and the static parts of the
# kit (built into each module, so only the development part holds them), in link order: a part
# before what it needs.
set(VELKORA_SDK_SHARED velkoradata)
set(VELKORA_SDK_STATIC velkorakit velkorakitcolonne velkorakitavanzamento)
foreach(target IN LISTS VELKORA_SDK_SHARED)
  if(NOT TARGET ${target})
    list(REMOVE_ITEM VELKORA_SDK_SHARED ${target})
  endif()
endforeach()

set(VELKORA_SDK_LIBDIR ${VELKORA_INSTALL_DIR})
set(VELKORA_SDK_CMAKEDIR lib/cmake/Velkora)

# The targets point at the headers of the source tree; installed, at those of the prefix. Every
# folder of the source or build tree is kept for the build only.
function(velkora_sdk_interface_only_in_build target)
  get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT folders)
    return()
  endif()
  set(kept "")
  foreach(folder IN LISTS folders)
    if(folder MATCHES "^(${CMAKE_SOURCE_DIR}|${CMAKE_BINARY_DIR})(/|$)")
      list(APPEND kept "$<BUILD_INTERFACE:${folder}>")
    else()
      list(APPEND kept "${folder}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${kept}")
endfunction()

foreach(target IN LISTS VELKORA_SDK_SHARED VELKORA_SDK_STATIC)
  velkora_sdk_interface_only_in_build(${target})
endforeach()
# Velkora::kit, Velkora::kitcolonne, Velkora::kitavanzamento; the shared libraries keep their names.
foreach(target IN LISTS VELKORA_SDK_STATIC)
  string(REGEX REPLACE "^velkora" "" name ${target})
  set_property(TARGET ${target} PROPERTY EXPORT_NAME ${name})
endforeach()

install(TARGETS ${VELKORA_SDK_SHARED} EXPORT VelkoraTargets
  LIBRARY DESTINATION ${VELKORA_SDK_LIBDIR} COMPONENT program NAMELINK_COMPONENT dev
  INCLUDES DESTINATION include)
install(TARGETS ${VELKORA_SDK_STATIC} EXPORT VelkoraTargets
  ARCHIVE DESTINATION ${VELKORA_SDK_LIBDIR} COMPONENT dev
  INCLUDES DESTINATION include)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/velkora DESTINATION include COMPONENT dev
  FILES_MATCHING PATTERN "*.h")
install(EXPORT VelkoraTargets NAMESPACE Velkora:: DESTINATION ${VELKORA_SDK_CMAKEDIR}
  COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelkoraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/VelkoraConfig.cmake
  INSTALL_DESTINATION ${VELKORA_SDK_CMAKEDIR})
# Modules built for one version load into the program of any later release of the same major
# version (the data library's ABI promise, docs/moduli.md).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/VelkoraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/sdk/VelkoraConfig.cmake
  ${CMAKE_BINARY_DIR}/sdk/VelkoraConfigVersion.cmake
  DESTINATION ${VELKORA_SDK_CMAKEDIR} COMPONENT dev)

# The pkg-config file names the prefix it is installed into: it is written at install time, so
# that `cmake --install --prefix` and the Debian package (DESTDIR below /usr) both get their own.
# The Qt modules the headers use come with Qt's own .pc files; the kit's spreadsheet export
# needs libxlsxwriter.
set(VELKORA_PC_LIBS "")
foreach(target IN LISTS VELKORA_SDK_STATIC VELKORA_SDK_SHARED)
  string(APPEND VELKORA_PC_LIBS " -l${target}")
endforeach()
set(VELKORA_PC_PREFIX "@VELKORA_PC_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/velkora.pc.in ${CMAKE_BINARY_DIR}/sdk/velkora.pc.in @ONLY)
install(CODE "
  set(VELKORA_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/sdk/velkora.pc.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/velkora.pc\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/velkora.pc\")"
  COMPONENT dev)
