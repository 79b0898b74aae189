#pragma once
#include <allegro.h>

#include "Banheiro.h"
#include "Fila.h"
#include "Globais.h"
#include "Recursos.h"
#include "Teclado.h"

// Values of Jogo::jogando: which block of the pass runs. PREPARA_FASE draws nothing (it sets
// the phase up and hands over to JOGANDO in the same pass). `perdeu` stands apart from
// jogando: while it is set the play block stands aside and the game-over screen shows, until
// the restart button clears it and returns to INSTRUCOES. A game is usually lost in play, with
// jogando at JOGANDO; when the last person leaves in the pass the time runs out, jogando is
// already CONTAGEM, and the countdown runs on under the game-over screen to a set-up that
// leaves it at JOGANDO.
enum {
  INSTRUCOES = -1,
  CONTAGEM = 0,
  PREPARA_FASE = 1,
  JOGANDO = 2,
  IDENTIDADE = 3,
};

// The whole game state; `buffer` is the 800x600 back buffer every screen is composed in.
struct Jogo {
  explicit Jogo(BITMAP* buffer) : buffer(buffer) {}

  BITMAP* buffer;
  Fila f1;
  Banheiro b1;
  Teclado t1;
  int jogando = INSTRUCOES;
  int fase = 1;
  int aux = 0;
  int errou = 0;
  bool perdeu = false;
  int score = 0;
  bool verifica = false;
};

// The blocks of one pass; each reads key[], mouse_x/y/b and the counters afresh.
void blocoInstrucoes(Jogo& j, const Recursos& r);
void blocoContagem(Jogo& j, const Recursos& r);
void blocoPreparaFase(Jogo& j);
void blocoJogo(Jogo& j, const Recursos& r);
void blocoGameOver(Jogo& j, const Recursos& r);
void blocoIdentidade(Jogo& j, const Recursos& r);

// One pass of the frame loop: Esc, then the blocks in their fixed order, each seeing what the
// earlier ones changed.
void passo(Jogo& j, const Recursos& r);
