#include "Recursos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Release order: the backgrounds, doors, buttons and bar first, the five people last.
BITMAP* Recursos::*const LIBERACAO[] = {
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

// What a file of this kind must be, for the message when it is not.
const char* formato(TipoRecurso tipo) {
  switch (tipo) {
    case TipoRecurso::MUSICA: return "not a readable MIDI file";
    case TipoRecurso::FONTE: return "not a readable PCX font image";
    default: return "not a readable BMP picture";
  }
}

bool carrega(BITMAP*& b, const char* arquivo) { return (b = load_bitmap(arquivo, nullptr)); }
bool carrega(MIDI*& m, const char* arquivo) { return (m = load_midi(arquivo)); }
bool carrega(FONT*& f, const char* arquivo) { return (f = load_font(arquivo, nullptr, nullptr)); }

// How to start the game where its files are, as each platform ships it.
#ifdef _WIN32
const char* const DICA_FORA =
    " (start fila-banheiro.exe in the folder it came in, with the game's files beside it)";
#else
const char* const DICA_FORA =
    " (start the game with the fila-banheiro command, or scripts/play.sh in its source folder)";
#endif

// Says why `arquivo` could not be used: missing, unreadable, or not in the expected format.
bool falha(const char* arquivo, const char* formato, char* erro, int tamanhoErro) {
  char pasta[4096];
  if (!getcwd(pasta, sizeof pasta)) std::snprintf(pasta, sizeof pasta, "the current folder");
  const char* motivo = formato;
  char motivoSistema[256];
  const char* dica = "";
  if (access(arquivo, R_OK) != 0) {
    int falta = errno;
    std::snprintf(motivoSistema, sizeof motivoSistema, "%s", std::strerror(falta));
    motivo = motivoSistema;
    // Not even the first file: the game was started outside its folder.
    if (falta == ENOENT && std::strcmp(arquivo, arquivoRecurso(0)) == 0) dica = DICA_FORA;
  }
  std::snprintf(erro, tamanhoErro, "cannot load \"%s\" from %s: %s%s", arquivo, pasta, motivo,
                dica);
  return false;
}

}  // namespace

const char* arquivoRecurso(int i) {
  return i >= 0 && i < TOTAL_RECURSOS ? CATALOGO[i].arquivo : nullptr;
}

bool carregaRecursos(Recursos& r, char* erro, int tamanhoErro) {
// One load per catalogue line, in its order; the first failure releases what was loaded.
#define CARREGA(campo, nome, tipo)                              \
  if (!carrega(r.campo, nome)) {                                \
    falha(nome, formato(TipoRecurso::tipo), erro, tamanhoErro); \
    liberaRecursos(r);                                          \
    return false;                                               \
  }
  CATALOGO_RECURSOS(CARREGA)
#undef CARREGA
  return true;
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
