#include "Recursos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Carga.h"
#include "Layout.h"

namespace {

// Release order: the backgrounds, doors, buttons and bar first, the five people last.
const CampoFigura LIBERACAO[] = {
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

constexpr int contaFiguras() {
  int n = 0;
  for (const ItemCatalogo& i : CATALOGO)
    if (i.tipo == TipoRecurso::FUNDO || i.tipo == TipoRecurso::FIGURA) n++;
  return n;
}
static_assert(sizeof LIBERACAO / sizeof LIBERACAO[0] == contaFiguras(),
              "every picture of the catalogue is released once");

// Each file goes through its format's reader before the library reads it.
bool carrega(BITMAP*& b, const char* arquivo, TipoRecurso tipo, char* motivo, int tamanhoMotivo) {
  bool fundo = tipo == TipoRecurso::FUNDO;
  return (b = carregaFigura(arquivo, fundo ? LARGURA_TELA : 0, fundo ? ALTURA_TELA : 0, motivo,
                            tamanhoMotivo));
}
bool carrega(MIDI*& m, const char* arquivo, TipoRecurso, char* motivo, int tamanhoMotivo) {
  return (m = carregaMusica(arquivo, motivo, tamanhoMotivo));
}
bool carrega(FONT*& f, const char* arquivo, TipoRecurso, char* motivo, int tamanhoMotivo) {
  return (f = carregaFonte(arquivo, motivo, tamanhoMotivo));
}

// How to start the game where its files are, as each platform ships it.
#ifdef _WIN32
const char* const DICA_FORA =
    " (start fila-banheiro.exe in the folder it came in, with the game's files beside it)";
#else
const char* const DICA_FORA =
    " (start the game with the fila-banheiro command, or scripts/play.sh in its source folder)";
#endif

// Says why `arquivo` could not be used: missing, unreadable, damaged or unusable.
bool falha(const char* arquivo, const char* motivo, char* erro, int tamanhoErro) {
  char pasta[4096];
  if (!getcwd(pasta, sizeof pasta)) std::snprintf(pasta, sizeof pasta, "the current folder");
  // Not even the first file: the game was started outside its folder.
  const char* dica = "";
  if (std::strcmp(arquivo, arquivoRecurso(0)) == 0 && access(arquivo, F_OK) != 0 && errno == ENOENT)
    dica = DICA_FORA;
  std::snprintf(erro, tamanhoErro, "cannot load \"%s\" from %s: %s%s", arquivo, pasta, motivo,
                dica);
  return false;
}

}  // namespace

const char* arquivoRecurso(int i) {
  return i >= 0 && i < TOTAL_RECURSOS ? CATALOGO[i].arquivo : nullptr;
}

bool carregaRecursos(Recursos& r, char* erro, int tamanhoErro) {
  char motivo[512];
// One load per catalogue line, in its order; the first failure releases what was loaded.
#define CARREGA(campo, nome, tipo)                                         \
  if (!carrega(r.campo, nome, TipoRecurso::tipo, motivo, sizeof motivo)) { \
    falha(nome, motivo, erro, tamanhoErro);                                \
    liberaRecursos(r);                                                     \
    return false;                                                          \
  }
  CATALOGO_RECURSOS(CARREGA)
#undef CARREGA
  return true;
}

void liberaRecursos(Recursos& r) {
  for (CampoFigura campo : LIBERACAO) {
    if (r.*campo) destroy_bitmap(r.*campo);
    r.*campo = nullptr;
  }
  if (r.gameMusic) destroy_midi(r.gameMusic);
  r.gameMusic = nullptr;
  if (r.fonte) destroy_font(r.fonte);
  r.fonte = nullptr;
}
