// web-quadro GAME_DIR SCREEN [SCORE]: writes to stdout, as raw RGB rows, the frame the desktop
// game shows on a screen (instrucoes, identidade, contagem0..contagem3, fim with SCORE), drawn
// by the game's own code on the desktop's library without a window: what the browser's canvas
// must show pixel for pixel.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"
#include "tela_substituta.h"

namespace {
int falha(const std::string& o_que) {
  std::fprintf(stderr, "web-quadro: %s\n", o_que.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return falha("usage: web-quadro GAME_DIR SCREEN [SCORE]");
  const std::string tela = argv[2];
  TelaDoJogo semJanela(argv[1]);
  if (!semJanela.erro.empty()) return falha(semJanela.erro);
  Jogo j(semJanela.buffer);
  if (tela == "instrucoes") {
    j.jogando = INSTRUCOES;
  } else if (tela == "identidade") {
    j.jogando = IDENTIDADE;
  } else if (tela.rfind("contagem", 0) == 0 && tela.size() == 9) {
    j.jogando = CONTAGEM;
    tempoPause = tela[8] - '0';
  } else if (tela == "fim" && argc > 3) {
    j.jogando = JOGANDO;
    j.perdeu = true;
    j.score = std::atoi(argv[3]);
  } else {
    return falha("no such screen: " + tela);
  }
  passo(j, semJanela.r);
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      int c = getpixel(screen, x, y);
      std::putchar(getr(c));
      std::putchar(getg(c));
      std::putchar(getb(c));
    }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
END_OF_MAIN()
