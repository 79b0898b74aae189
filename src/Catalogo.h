// Every file the game loads, in load order: its handle in Recursos, its file name, its kind.
// The only place a file name is written: the game, the generator, the build, the installer and
// the tests all read this list (CMake and Python parse the RECURSO lines, one a line).
#pragma once

// FUNDO: a background filling the 800x600 window; FIGURA: any other picture.
enum class TipoRecurso { FUNDO, FIGURA, MUSICA, FONTE };

// clang-format off
#define CATALOGO_RECURSOS(RECURSO)                           \
  RECURSO(telaTransicao, "telaTransicao.bmp", FUNDO)         \
  RECURSO(telaGameOver, "telaGameOver.bmp", FUNDO)           \
  RECURSO(telaJogo, "telaJogo.bmp", FUNDO)                   \
  RECURSO(telaInstrucoes, "telaInstrucoes.bmp", FUNDO)       \
  RECURSO(telaIdentidade, "telaIdentidade.bmp", FUNDO)       \
  RECURSO(homem, "homem.bmp", FIGURA)                        \
  RECURSO(mulher, "mulher.bmp", FIGURA)                      \
  RECURSO(genderqueer, "genderqueer.bmp", FIGURA)            \
  RECURSO(homemTrans, "homemTrans.bmp", FIGURA)              \
  RECURSO(mulherTrans, "mulherTrans.bmp", FIGURA)            \
  RECURSO(cor1, "cor1.bmp", FIGURA)                          \
  RECURSO(cor2, "cor2.bmp", FIGURA)                          \
  RECURSO(cor3, "cor3.bmp", FIGURA)                          \
  RECURSO(placaH1, "placaH1.bmp", FIGURA)                    \
  RECURSO(placaH2, "placaH2.bmp", FIGURA)                    \
  RECURSO(placaH3, "placaH3.bmp", FIGURA)                    \
  RECURSO(placaM1, "placaM1.bmp", FIGURA)                    \
  RECURSO(placaM2, "placaM2.bmp", FIGURA)                    \
  RECURSO(placaM3, "placaM3.bmp", FIGURA)                    \
  RECURSO(botao, "botao.bmp", FIGURA)                        \
  RECURSO(botao2, "botao2.bmp", FIGURA)                      \
  RECURSO(erro, "erro.bmp", FIGURA)                          \
  RECURSO(quadrado, "quadrado.bmp", FIGURA)                  \
  RECURSO(barra, "barra.bmp", FIGURA)                        \
  RECURSO(barraTempo, "barraTempo.bmp", FIGURA)              \
  RECURSO(gameMusic, "endless-mine-zone.mid", MUSICA)        \
  RECURSO(fonte, "timesNewRoman20.pcx", FONTE)
// clang-format on

struct ItemCatalogo {
  const char* arquivo;
  TipoRecurso tipo;
};

// The file of each handle, for code that needs one by name: arquivo::telaJogo.
namespace arquivo {
#define ARQUIVO_DO_RECURSO(campo, nome, tipo) constexpr const char* campo = nome;
CATALOGO_RECURSOS(ARQUIVO_DO_RECURSO)
#undef ARQUIVO_DO_RECURSO
}  // namespace arquivo

constexpr ItemCatalogo CATALOGO[] = {
#define ITEM_DO_RECURSO(campo, nome, tipo) {nome, TipoRecurso::tipo},
    CATALOGO_RECURSOS(ITEM_DO_RECURSO)
#undef ITEM_DO_RECURSO
};
constexpr int TOTAL_RECURSOS = sizeof CATALOGO / sizeof CATALOGO[0];
