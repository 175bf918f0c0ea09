# Client code for Wayland protocols, made by wayland-scanner at build time: for each XML file a
# header (NAME-client-protocol.h) and its interfaces (NAME-protocol.c) in `folder`, their paths
# added to the list `sources`.
find_package(PkgConfig REQUIRED)
pkg_check_modules(wayland REQUIRED IMPORTED_TARGET wayland-client wayland-egl)
pkg_get_variable(wayland_protocols_dir wayland-protocols pkgdatadir)
pkg_get_variable(wayland_scanner wayland-scanner wayland_scanner)
if(NOT wayland_protocols_dir OR NOT wayland_scanner)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner (libwayland-dev) are needed")
endif()

function(kordava_wayland_protocols sources folder)
  file(MAKE_DIRECTORY ${folder})
  set(made)
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${folder}/${name}-client-protocol.h ${folder}/${name}-protocol.c
      COMMAND ${wayland_scanner} client-header ${xml} ${folder}/${name}-client-protocol.h
      COMMAND ${wayland_scanner} private-code ${xml} ${folder}/${name}-protocol.c
      DEPENDS ${xml} VERBATIM)
    list(APPEND made ${folder}/${name}-client-protocol.h ${folder}/${name}-protocol.c)
  endforeach()
  set(${sources} ${made} PARENT_SCOPE)
endfunction()
