/*
 * Checks that Teclado::situacao() answers true once and then false until naoPressionado() is
 * called. Each case plays its steps on a fresh Teclado, gathers the answers as 'T' and 'F', and
 * compares them with the expected string, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "Teclado.h"

// Each step is 's' (ask situacao, expecting the next char of `respostas`) or 'n' (naoPressionado).
struct Sequencia {
  const char* nome;
  const char* passos;
  const char* respostas;
};

void PrintTo(const Sequencia& s, std::ostream* os) { *os << s.nome; }

class TecladoSequencia : public ::testing::TestWithParam<Sequencia> {};

TEST_P(TecladoSequencia, RespondeUmaVezPorArmacao) {
  const Sequencia& s = GetParam();
  Teclado t;
  std::string obtidas;
  for (const char* p = s.passos; *p; p++) {
    if (*p == 's') obtidas += t.situacao() ? 'T' : 'F';
    // This step adds no letter, so "snnss" gives "TTF": two re-arms in a row earn only one true
    // answer.
    if (*p == 'n') t.naoPressionado();
  }
  EXPECT_EQ(obtidas, s.respostas);
}

INSTANTIATE_TEST_SUITE_P(Latch, TecladoSequencia,
                         ::testing::Values(Sequencia{"nova_responde_sim", "s", "T"},
                                           Sequencia{"segunda_pergunta_nao", "sss", "TFF"},
                                           Sequencia{"rearmada_responde_de_novo", "snsns", "TTT"},
                                           Sequencia{"rearmar_duas_vezes_e_uma_so", "snnss", "TTF"},
                                           Sequencia{"rearmar_antes_de_perguntar", "nss", "TF"}),
                         [](const auto& info) { return std::string(info.param.nome); });
