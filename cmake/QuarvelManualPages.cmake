# quarvel_manual_page(<page.1> [ALIASES <name> ...]): the page compressed as
# Debian installs manual pages, installed into section 1, with each alias
# (the checked build of the same program) a link to it.
function(quarvel_manual_page source)
  cmake_parse_arguments(ARG "" "" "ALIASES" ${ARGN})
  get_filename_component(page ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    VERBATIM)
  set(installed ${compressed})
  foreach(alias IN LISTS ARG_ALIASES)
    set(link ${CMAKE_CURRENT_BINARY_DIR}/${alias}.1.gz)
    add_custom_command(
      OUTPUT ${link}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${page}.gz ${link}
      VERBATIM)
    list(APPEND installed ${link})
  endforeach()
  add_custom_target(${page}-manual ALL DEPENDS ${installed})
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
