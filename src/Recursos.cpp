#include "Recursos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct Figura {
  const char* arquivo;
  BITMAP* Recursos::*campo;
};

// Load order.
const Figura FIGURAS[25] = {
    {"telaTransicao.bmp", &Recursos::telaTransicao},
    {"telaGameOver.bmp", &Recursos::telaGameOver},
    {"telaJogo.bmp", &Recursos::telaJogo},
    {"telaInstrucoes.bmp", &Recursos::telaInstrucoes},
    {"telaIdentidade.bmp", &Recursos::telaIdentidade},
    {"homem.bmp", &Recursos::homem},
    {"mulher.bmp", &Recursos::mulher},
    {"genderqueer.bmp", &Recursos::genderqueer},
    {"homemTrans.bmp", &Recursos::homemTrans},
    {"mulherTrans.bmp", &Recursos::mulherTrans},
    {"cor1.bmp", &Recursos::cor1},
    {"cor2.bmp", &Recursos::cor2},
    {"cor3.bmp", &Recursos::cor3},
    {"placaH1.bmp", &Recursos::placaH1},
    {"placaH2.bmp", &Recursos::placaH2},
    {"placaH3.bmp", &Recursos::placaH3},
    {"placaM1.bmp", &Recursos::placaM1},
    {"placaM2.bmp", &Recursos::placaM2},
    {"placaM3.bmp", &Recursos::placaM3},
    {"botao.bmp", &Recursos::botao},
    {"botao2.bmp", &Recursos::botao2},
    {"erro.bmp", &Recursos::erro},
    {"quadrado.bmp", &Recursos::quadrado},
    {"barra.bmp", &Recursos::barra},
    {"barraTempo.bmp", &Recursos::barraTempo},
};
const char* const MUSICA = "endless-mine-zone.mid";
const char* const FONTE = "timesNewRoman20.pcx";

// Release order: the backgrounds, doors, buttons and bar first, the five people last.
BITMAP* Recursos::*const LIBERACAO[25] = {
    &Recursos::telaTransicao, &Recursos::telaJogo,       &Recursos::telaInstrucoes,
    &Recursos::telaGameOver,  &Recursos::telaIdentidade, &Recursos::cor1,
    &Recursos::cor2,          &Recursos::cor3,           &Recursos::placaH1,
    &Recursos::placaH2,       &Recursos::placaH3,        &Recursos::placaM1,
    &Recursos::placaM2,       &Recursos::placaM3,        &Recursos::botao,
    &Recursos::botao2,        &Recursos::erro,           &Recursos::quadrado,
    &Recursos::barra,         &Recursos::barraTempo,     &Recursos::homem,
    &Recursos::mulher,        &Recursos::genderqueer,    &Recursos::homemTrans,
    &Recursos::mulherTrans,
};

// Says why `arquivo` could not be used: missing, unreadable, or not in the expected format.
bool falha(const char* arquivo, const char* formato, char* erro, int tamanhoErro) {
  char pasta[4096];
  if (!getcwd(pasta, sizeof pasta)) std::snprintf(pasta, sizeof pasta, "the current folder");
  const char* motivo = formato;
  char motivoSistema[256];
  if (access(arquivo, R_OK) != 0) {
    std::snprintf(motivoSistema, sizeof motivoSistema, "%s", std::strerror(errno));
    motivo = motivoSistema;
  }
  std::snprintf(erro, tamanhoErro, "cannot load \"%s\" from %s: %s", arquivo, pasta, motivo);
  return false;
}

}  // namespace

const int TOTAL_FIGURAS = sizeof FIGURAS / sizeof FIGURAS[0];
static_assert(TOTAL_FIGURAS + 2 == TOTAL_RECURSOS, "the pictures, the music and the font");

const char* arquivoRecurso(int i) {
  if (i >= 0 && i < TOTAL_FIGURAS) return FIGURAS[i].arquivo;
  if (i == TOTAL_FIGURAS) return MUSICA;
  if (i == TOTAL_FIGURAS + 1) return FONTE;
  return nullptr;
}

bool carregaRecursos(Recursos& r, char* erro, int tamanhoErro) {
  bool ok = true;
  for (const Figura& f : FIGURAS) {
    r.*f.campo = load_bitmap(f.arquivo, nullptr);
    if (!(r.*f.campo)) {
      ok = falha(f.arquivo, "not a readable BMP picture", erro, tamanhoErro);
      break;
    }
  }
  if (ok && !(r.gameMusic = load_midi(MUSICA)))
    ok = falha(MUSICA, "not a readable MIDI file", erro, tamanhoErro);
  if (ok && !(r.fonte = load_font(FONTE, nullptr, nullptr)))
    ok = falha(FONTE, "not a readable PCX font image", erro, tamanhoErro);
  if (!ok) liberaRecursos(r);
  return ok;
}

void liberaRecursos(Recursos& r) {
  for (BITMAP* Recursos::*campo : LIBERACAO) {
    if (r.*campo) destroy_bitmap(r.*campo);
    r.*campo = nullptr;
  }
  if (r.gameMusic) destroy_midi(r.gameMusic);
  r.gameMusic = nullptr;
  if (r.fonte) destroy_font(r.fonte);
  r.fonte = nullptr;
}
