// Apart from tela_substituta.cpp: the tests built without the game's loader (the fuzz
// executable) start the library and save frames all the same.
#include <unistd.h>

#include "Layout.h"
#include "tela_substituta.h"

TelaDoJogo::TelaDoJogo(const std::string& pasta) {
  if (!iniciaSemJanela()) {
    erro = "cannot start Allegro";
    return;
  }
  screen = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  buffer = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  clear_bitmap(screen);
  clear_bitmap(buffer);
  if (chdir(pasta.c_str()) != 0) {
    erro = "cannot enter " + pasta;
    return;
  }
  char motivo[4608];
  carregou = carregaRecursos(r, motivo, sizeof motivo);
  if (!carregou) erro = motivo;
}

TelaDoJogo::~TelaDoJogo() {
  if (carregou) liberaRecursos(r);
  if (buffer) destroy_bitmap(buffer);
  if (screen) destroy_bitmap(screen);
  screen = nullptr;
}
