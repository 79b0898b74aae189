# Installs the game as Debian lays games out: the program apart from its data, a launcher on
# the PATH that starts it inside its data folder (the game reads its files from the folder it
# runs in), a desktop entry and the icons.
# Folders as Debian wants them whatever the umask of whoever builds (0002 for users on Debian 13).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(FILA_BINDIR games)
set(FILA_LIBDIR lib/games/fila-banheiro)
set(FILA_DATADIR share/games/fila-banheiro)

install(TARGETS fila-banheiro RUNTIME DESTINATION ${FILA_LIBDIR})
# The MIDI player looks for its patches beside the executable.
install(FILES ${GAME_DIR}/patches.dat DESTINATION ${FILA_LIBDIR})

# Every file the game loads; the package test compares the list with the game's own.
list(TRANSFORM ASSET_FILES PREPEND ${GAME_DIR}/ OUTPUT_VARIABLE FILA_ASSETS)
install(FILES ${FILA_ASSETS} DESTINATION ${FILA_DATADIR})

file(RELATIVE_PATH FILA_PREFIX_REL /prefixo/${FILA_BINDIR} /prefixo)
configure_file(${PROJECT_SOURCE_DIR}/packaging/fila-banheiro.in
               ${CMAKE_BINARY_DIR}/packaging/fila-banheiro @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/fila-banheiro DESTINATION ${FILA_BINDIR})

# The menu starts the launcher by its full path, which only install time knows (cpack installs
# under /usr, a player may choose ~/.local). One staging file per destination, so installs
# running side by side do not take each other's entry.
install(CODE "set(FILA_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/packaging/fila-banheiro.desktop.in\")
set(FILA_STAGING \"${CMAKE_BINARY_DIR}/packaging/entries\")
set(FILA_BINDIR \"${FILA_BINDIR}\")")
install(CODE [[
  set(FILA_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${FILA_BINDIR}/fila-banheiro")
  string(MD5 destino "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  configure_file("${FILA_DESKTOP_IN}" "${FILA_STAGING}/${destino}/fila-banheiro.desktop" @ONLY)
  file(INSTALL "${FILA_STAGING}/${destino}/fila-banheiro.desktop"
       DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
]])

# Drawn by the asset generator in the usual sizes.
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons
        FILES_MATCHING PATTERN fila-banheiro.png)

# The licence of every shipped file, the changelog and the manual page, where Debian keeps them;
# made with the game, so that any built game can be installed.
set(FILA_DOC_DIR ${CMAKE_BINARY_DIR}/packaging/doc)
add_custom_command(
  OUTPUT ${FILA_DOC_DIR}/changelog.gz ${FILA_DOC_DIR}/fila-banheiro.6.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FILA_DOC_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
                                   ${PROJECT_SOURCE_DIR}/packaging/fila-banheiro.6 ${FILA_DOC_DIR}
  COMMAND gzip -9nf ${FILA_DOC_DIR}/changelog ${FILA_DOC_DIR}/fila-banheiro.6
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/packaging/fila-banheiro.6
  VERBATIM)
add_custom_target(documentos DEPENDS ${FILA_DOC_DIR}/changelog.gz ${FILA_DOC_DIR}/fila-banheiro.6.gz)
add_dependencies(fila-banheiro documentos)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${FILA_DOC_DIR}/changelog.gz
        DESTINATION share/doc/fila-banheiro)
install(FILES ${FILA_DOC_DIR}/fila-banheiro.6.gz DESTINATION share/man/man6)
