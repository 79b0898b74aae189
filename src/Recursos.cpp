#include "Recursos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Carga.h"
#include "Layout.h"

namespace {

// Each place in the catalogue's release order is taken by one file.
constexpr bool ordemDeLiberacaoCompleta() {
  for (int ordem = 1; ordem <= TOTAL_RECURSOS; ordem++) {
    int vezes = 0;
    for (const ItemCatalogo& i : CATALOGO) vezes += i.liberacao == ordem;
    if (vezes != 1) return false;
  }
  return true;
}
static_assert(ordemDeLiberacaoCompleta(),
              "release order: the numbers 1 to TOTAL_RECURSOS, once each");

void libera(BITMAP*& b) {
  if (b) destroy_bitmap(b);
  b = nullptr;
}
void libera(MIDI*& m) {
  if (m) destroy_midi(m);
  m = nullptr;
}
void libera(FONT*& f) {
  if (f) destroy_font(f);
  f = nullptr;
}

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
#define CARREGA(campo, nome, tipo, ordem)                                  \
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
  for (int vez = 1; vez <= TOTAL_RECURSOS; vez++) {
#define LIBERA(campo, nome, tipo, ordem) \
  if (ordem == vez) libera(r.campo);
    CATALOGO_RECURSOS(LIBERA)
#undef LIBERA
  }
}
