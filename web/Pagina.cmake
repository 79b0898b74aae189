# cmake -DMODELO=index.html -DSITE=folder -DLAYOUT=src/Layout.h -P Pagina.cmake: writes
# SITE/index.html from the page, with the size and SHA-256 of the .wasm and .data the game was
# just linked into, and the game's screen size as the game declares it.
foreach(parte wasm data)
  string(TOUPPER ${parte} P)
  file(SIZE ${SITE}/fila-banheiro.${parte} TAMANHO_${P})
  file(SHA256 ${SITE}/fila-banheiro.${parte} SHA_${P})
endforeach()
file(STRINGS ${LAYOUT} tela REGEX "LARGURA_TELA = [0-9]+, ALTURA_TELA = [0-9]+")
if(NOT tela MATCHES "LARGURA_TELA = ([0-9]+), ALTURA_TELA = ([0-9]+)")
  message(FATAL_ERROR "${LAYOUT} does not declare LARGURA_TELA and ALTURA_TELA")
endif()
set(LARGURA_TELA ${CMAKE_MATCH_1})
set(ALTURA_TELA ${CMAKE_MATCH_2})
configure_file(${MODELO} ${SITE}/index.html @ONLY)
