// What the game writes with its font, and the characters the font must hold for it: the loader
// refuses a font without one of them (Carga.cpp), and the build stops when a text here needs a
// character left out of the list.
#pragma once

#include "Regras.h"

// One a second, until the countdown ends.
constexpr const char* TEXTOS_CONTAGEM[FIM_CONTAGEM] = {"3", "2", "1", "GO"};
constexpr const char* FORMATO_SCORE = "SCORE: %d";  // during play
constexpr const char* FORMATO_PONTUACAO = "%d";     // on the game-over screen

constexpr const char* CARACTERES_DA_FONTE = "0123456789SCOREG: ";

namespace textos {

constexpr bool naFonte(char c) {
  for (const char* f = CARACTERES_DA_FONTE; *f; f++)
    if (*f == c) return true;
  return false;
}

// Every character of `texto` is in the font; %d stands for a score, never negative.
constexpr bool cabeNaFonte(const char* texto) {
  for (const char* t = texto; *t; t++) {
    if (t[0] == '%' && t[1] == 'd') {
      for (char d = '0'; d <= '9'; d++)
        if (!naFonte(d)) return false;
      t++;
    } else if (!naFonte(*t)) {
      return false;
    }
  }
  return true;
}

constexpr bool contagemCabe() {
  for (const char* t : TEXTOS_CONTAGEM)
    if (!cabeNaFonte(t)) return false;
  return true;
}

static_assert(contagemCabe() && cabeNaFonte(FORMATO_SCORE) && cabeNaFonte(FORMATO_PONTUACAO),
              "a text the game writes needs a character missing from CARACTERES_DA_FONTE");

}  // namespace textos
