# cmake -DMODELO=index.html -DSITE=folder -P Pagina.cmake: writes SITE/index.html from the
# page, with the size and SHA-256 of the .wasm and .data the game was just linked into.
foreach(parte wasm data)
  string(TOUPPER ${parte} P)
  file(SIZE ${SITE}/fila-banheiro.${parte} TAMANHO_${P})
  file(SHA256 ${SITE}/fila-banheiro.${parte} SHA_${P})
endforeach()
configure_file(${MODELO} ${SITE}/index.html @ONLY)
