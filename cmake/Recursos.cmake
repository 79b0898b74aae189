# The game's files as every build makes them, from the catalogue (Catalogo.cmake, included here):
#
#   gera_recursos(TARGET name GERADOR program DESTINO folder ICONES folder
#                 [OPCOES arguments...] [SAIDAS files...] [DEPENDS files...])
# The target `name` runs the asset generator (built for this machine: the same program and so
# the same bytes in every build) into DESTINO, with the icon in every size under ICONES
# (ICONES/<n>x<n>/apps/fila-banheiro.png, n in ICONE_TAMANHOS), then packs the instruments the
# tune uses from the soundfont into DESTINO/patches.dat. OPCOES and SAIDAS are the generator's
# further arguments and what they write.
#
#   escreve_licenca_instrumentos(file [CRLF])
# Writes patches.dat's licence text, for builds that ship it beside the game.
include(${CMAKE_CURRENT_LIST_DIR}/Catalogo.cmake)
set(ICONE_TAMANHOS 16 32 48 64 128 256)

function(gera_recursos)
  cmake_parse_arguments(R "" "TARGET;GERADOR;DESTINO;ICONES" "OPCOES;SAIDAS;DEPENDS" ${ARGN})
  list(TRANSFORM ASSET_FILES PREPEND ${R_DESTINO}/ OUTPUT_VARIABLE arquivos)
  set(icones)
  foreach(n ${ICONE_TAMANHOS})
    list(APPEND icones ${R_ICONES}/${n}x${n}/apps/fila-banheiro.png)
  endforeach()
  file(MAKE_DIRECTORY ${R_DESTINO})
  add_custom_command(
    OUTPUT ${arquivos} ${icones} ${R_SAIDAS}
    COMMAND ${R_GERADOR} ${R_DESTINO} --icones ${R_ICONES} ${R_OPCOES}
    DEPENDS ${R_GERADOR} ${R_DEPENDS}
    COMMENT "Drawing the game's pictures, font, tune and icon"
    VERBATIM)
  add_custom_command(
    OUTPUT ${R_DESTINO}/patches.dat
    COMMAND pat2dat -o ${R_DESTINO}/patches.dat ${SOUNDFONT} ${R_DESTINO}/${ASSET_MUSIC}
    DEPENDS ${R_DESTINO}/${ASSET_MUSIC}
    COMMENT "Packing the tune's instruments into patches.dat"
    VERBATIM)
  add_custom_target(${R_TARGET} ALL DEPENDS ${arquivos} ${icones} ${R_SAIDAS}
                                            ${R_DESTINO}/patches.dat)
endfunction()

function(escreve_licenca_instrumentos arquivo)
  file(READ ${SOUNDFONT_COPYRIGHT} copyright)
  file(READ /usr/share/common-licenses/GPL-2 gpl2)
  set(texto "patches.dat: the instruments the tune uses, packed from TimGM6mb.sf2 \
(Debian package timgm6mb-soundfont; its source: apt-get source timgm6mb-soundfont). \
Its copyright and licence follow.\n\n${copyright}\n\n${gpl2}")
  if("CRLF" IN_LIST ARGN)
    string(REPLACE "\n" "\r\n" texto "${texto}")
  endif()
  file(WRITE ${arquivo} "${texto}")
endfunction()
