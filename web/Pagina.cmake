# cmake -DWEB=web -DJOGO=folder -DSITE=folder -P Pagina.cmake
# Writes the site in SITE from the game just linked in JOGO (with icones.cmake, the icons'
# sizes web/CMakeLists.txt gives the site): its .js, its .wasm and .data gzipped (a host that
# compresses nothing still sends them small), and from the templates in WEB the page, told the
# size and SHA-256 of each file as the game reads it and the game's screen size, the manifest
# and the service worker. Run again over a changed JOGO, it writes the next build.
set(COR_FUNDO "#202020")
set(NOME_CURTO "Fila")
# The name and the Portuguese description the desktop menu gives the game.
file(STRINGS ${WEB}/../packaging/fila-banheiro.desktop.in entrada REGEX "^(Name|Comment\\[pt_BR\\])=")
foreach(linha ${entrada})
  if(linha MATCHES "^Name=(.*)")
    set(NOME "${CMAKE_MATCH_1}")
  elseif(linha MATCHES "^Comment\\[pt_BR\\]=(.*)")
    set(DESCRICAO "${CMAKE_MATCH_1}")
  endif()
endforeach()
include(${JOGO}/icones.cmake)
# The game's screen size, as the game declares it.
file(STRINGS ${WEB}/../src/Layout.h tela REGEX "LARGURA_TELA = [0-9]+, ALTURA_TELA = [0-9]+")
if(NOT tela MATCHES "LARGURA_TELA = ([0-9]+), ALTURA_TELA = ([0-9]+)")
  message(FATAL_ERROR "src/Layout.h does not declare LARGURA_TELA and ALTURA_TELA")
endif()
set(LARGURA_TELA ${CMAKE_MATCH_1})
set(ALTURA_TELA ${CMAKE_MATCH_2})
# The keys the game reads (key[KEY_...] in src/), by the page's names for them.
file(GLOB fontes ${WEB}/../src/*.cpp)
set(teclas)
foreach(fonte ${fontes})
  file(STRINGS ${fonte} linhas REGEX "key\\[KEY_[A-Z0-9]+\\]")
  string(REGEX MATCHALL "key\\[KEY_[A-Z0-9]+\\]" lidas "${linhas}")
  foreach(tecla ${lidas})
    string(REGEX REPLACE "key\\[KEY_([A-Z0-9]+)\\]" "\\1" tecla ${tecla})
    if(tecla STREQUAL "ESC")
      set(tecla "Escape")
    elseif(tecla MATCHES "^[A-Z]$")
      set(tecla "Key${tecla}")
    else()
      message(FATAL_ERROR "the game reads KEY_${tecla}, which the page does not name")
    endif()
    list(APPEND teclas "'${tecla}'")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES teclas)
list(SORT teclas)
list(JOIN teclas ", " TECLAS_DO_JOGO)

# The names earlier builds wrote the .wasm and .data under are not left beside the new ones.
file(REMOVE ${SITE}/fila-banheiro.wasm ${SITE}/fila-banheiro.data)
configure_file(${JOGO}/fila-banheiro.js ${SITE}/fila-banheiro.js COPYONLY)
set(versao)
foreach(parte js wasm data)
  string(TOUPPER ${parte} P)
  set(arquivo ${JOGO}/fila-banheiro.${parte})
  file(SIZE ${arquivo} TAMANHO_${P})
  file(SHA256 ${arquivo} SHA_${P})
  string(APPEND versao ${SHA_${P}})
  if(NOT parte STREQUAL js)
    # -n: no name or time in the header, so the same build gives the same bytes.
    execute_process(COMMAND gzip -9 -n -c ${arquivo} OUTPUT_FILE ${SITE}/fila-banheiro.${parte}.gz
                    RESULT_VARIABLE falhou)
    if(falhou)
      message(FATAL_ERROR "gzip failed on ${arquivo}")
    endif()
    file(SIZE ${SITE}/fila-banheiro.${parte}.gz ENVIADO_${P})
  endif()
endforeach()
set(ENVIADO_JS ${TAMANHO_JS})
# The build's name for its cache: any file changed makes a new one.
string(SHA256 VERSAO "${versao}")
string(SUBSTRING ${VERSAO} 0 16 VERSAO)

set(icones)
foreach(n ${ICONES_MANIFESTO})
  foreach(tipo "icone;any" "icone-mascaravel;maskable")
    list(GET tipo 0 nome)
    list(GET tipo 1 uso)
    list(APPEND icones
      "    { \"src\": \"${nome}-${n}.png\", \"sizes\": \"${n}x${n}\", \"type\": \"image/png\", \"purpose\": \"${uso}\" }")
  endforeach()
endforeach()
list(JOIN icones ",\n" ICONES)

configure_file(${WEB}/index.html ${SITE}/index.html @ONLY)
configure_file(${WEB}/manifest.webmanifest ${SITE}/manifest.webmanifest @ONLY)
configure_file(${WEB}/sw.js ${SITE}/sw.js COPYONLY)
