// The rules' numbers, each written once. The unit tests write them out again on purpose, so a
// changed rule shows there; the benchmark and the Python tests that must predict the game read
// them from here (tests/lib/regras.py).
#pragma once
#include <allegro.h>

#include "Categoria.h"

// The two timers: tempoPause counts seconds (the countdown), tempoFase the phase's ticks.
constexpr long PERIODO_CONTAGEM = SECS_TO_TIMER(1);
constexpr long PERIODO_FASE = MSEC_TO_TIMER(150);

// The countdown shows one text a second and hands over to the phase at this count.
constexpr int FIM_CONTAGEM = 4;
// A phase is lost at this many ticks of tempoFase (about 12 s), or at this many errors.
constexpr int LIMITE_TEMPO = 81;
constexpr int LIMITE_ERROS = 3;
// Points for each person sent through a right door.
constexpr int PONTOS = 10;
// Phase n queues PESSOAS_POR_FASE * n people; the queue holds at most CAPACIDADE_FILA.
constexpr int PESSOAS_POR_FASE = 5;
constexpr int CAPACIDADE_FILA = 50;

// Door kinds, as Banheiro holds them; a routing rule may accept either door.
constexpr int PORTA_MULHERES = 0;
constexpr int PORTA_HOMENS = 1;
constexpr int QUALQUER_PORTA = -1;

// The door each category must take.
struct RegraPorta {
  Categoria categoria;
  int porta;
};
constexpr RegraPorta REGRAS_PORTA[] = {
    {Categoria::MULHER, PORTA_MULHERES},       {Categoria::HOMEM, PORTA_HOMENS},
    {Categoria::MULHER_TRANS, PORTA_MULHERES}, {Categoria::HOMEM_TRANS, PORTA_HOMENS},
    {Categoria::GENDERQUEER, QUALQUER_PORTA},
};
