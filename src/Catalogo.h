// Every file the game loads, in load order: its handle in Recursos, its file name, its kind, and
// its place in the release order (1 first: the backgrounds, the other pictures, the five people,
// then the music and the font).
// The only place a file name is written: the game, the generator, the build, the installer and
// the tests all read this list (CMake and Python parse the RECURSO lines, one a line).
#pragma once

// FUNDO: a background filling the 800x600 window; FIGURA: any other picture.
enum class TipoRecurso { FUNDO, FIGURA, MUSICA, FONTE };

// clang-format off
#define CATALOGO_RECURSOS(RECURSO)                          \
  RECURSO(telaTransicao, "telaTransicao.bmp", FUNDO, 1)     \
  RECURSO(telaGameOver, "telaGameOver.bmp", FUNDO, 4)       \
  RECURSO(telaJogo, "telaJogo.bmp", FUNDO, 2)               \
  RECURSO(telaInstrucoes, "telaInstrucoes.bmp", FUNDO, 3)   \
  RECURSO(telaIdentidade, "telaIdentidade.bmp", FUNDO, 5)   \
  RECURSO(homem, "homem.bmp", FIGURA, 21)                   \
  RECURSO(mulher, "mulher.bmp", FIGURA, 22)                 \
  RECURSO(genderqueer, "genderqueer.bmp", FIGURA, 23)       \
  RECURSO(homemTrans, "homemTrans.bmp", FIGURA, 24)         \
  RECURSO(mulherTrans, "mulherTrans.bmp", FIGURA, 25)       \
  RECURSO(cor1, "cor1.bmp", FIGURA, 6)                      \
  RECURSO(cor2, "cor2.bmp", FIGURA, 7)                      \
  RECURSO(cor3, "cor3.bmp", FIGURA, 8)                      \
  RECURSO(placaH1, "placaH1.bmp", FIGURA, 9)                \
  RECURSO(placaH2, "placaH2.bmp", FIGURA, 10)               \
  RECURSO(placaH3, "placaH3.bmp", FIGURA, 11)               \
  RECURSO(placaM1, "placaM1.bmp", FIGURA, 12)               \
  RECURSO(placaM2, "placaM2.bmp", FIGURA, 13)               \
  RECURSO(placaM3, "placaM3.bmp", FIGURA, 14)               \
  RECURSO(botao, "botao.bmp", FIGURA, 15)                   \
  RECURSO(botao2, "botao2.bmp", FIGURA, 16)                 \
  RECURSO(erro, "erro.bmp", FIGURA, 17)                     \
  RECURSO(quadrado, "quadrado.bmp", FIGURA, 18)             \
  RECURSO(barra, "barra.bmp", FIGURA, 19)                   \
  RECURSO(barraTempo, "barraTempo.bmp", FIGURA, 20)         \
  RECURSO(gameMusic, "endless-mine-zone.mid", MUSICA, 26)   \
  RECURSO(fonte, "timesNewRoman20.pcx", FONTE, 27)
// clang-format on

struct ItemCatalogo {
  const char* arquivo;
  TipoRecurso tipo;
  int liberacao;  // place in the release order, 1 first
};

// The file of each handle, for code that needs one by name: arquivo::telaJogo.
namespace arquivo {
#define ARQUIVO_DO_RECURSO(campo, nome, tipo, ordem) constexpr const char* campo = nome;
CATALOGO_RECURSOS(ARQUIVO_DO_RECURSO)
#undef ARQUIVO_DO_RECURSO
}  // namespace arquivo

constexpr ItemCatalogo CATALOGO[] = {
#define ITEM_DO_RECURSO(campo, nome, tipo, ordem) {nome, TipoRecurso::tipo, ordem},
    CATALOGO_RECURSOS(ITEM_DO_RECURSO)
#undef ITEM_DO_RECURSO
};
constexpr int TOTAL_RECURSOS = sizeof CATALOGO / sizeof CATALOGO[0];
