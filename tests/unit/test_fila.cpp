#include <gtest/gtest.h>

#include <vector>

#include "Categoria.h"
#include "Fila.h"
#include "headless.h"

// The capacity (50) and the code ranges are written out here rather than read from Regras.h and
// Categoria.h, so that a change to them shows in a test.
namespace {

Fila filaCom(const std::vector<int>& codigos) {
  Fila f;
  for (int c : codigos) f.insere_elemento(c);
  return f;
}

}  // namespace

TEST(Fila, NovaEstaVaziaComCapacidade50) {
  Fila f;
  EXPECT_EQ(f.get_tamanho(), 50);
  EXPECT_EQ(f.get_tamanhoAtual(), 0);
}

TEST(Fila, RetiraNaOrdemEmQueEntraram) {
  const std::vector<int> codigos = {24, 3, 17, 21};
  Fila f = filaCom(codigos);
  for (size_t i = 0; i < codigos.size(); i++) {
    EXPECT_EQ(f.get_primeiroDaFila(), codigos[i]);
    EXPECT_EQ(f.retira_elemento(), codigos[i]);
    EXPECT_EQ(f.get_tamanhoAtual(), int(codigos.size() - i - 1));
  }
}

TEST(Fila, CheiaIgnoraInsercoes) {
  Fila f;
  for (int i = 0; i < 60; i++) f.insere_elemento(i % 25);
  EXPECT_EQ(f.get_tamanhoAtual(), 50);
  // The 50 kept are the first 50 inserted: the back is code 49 % 25.
  for (int i = 0; i < 49; i++) f.retira_elemento();
  EXPECT_EQ(f.get_primeiroDaFila(), 49 % 25);
  EXPECT_EQ(f.retira_elemento(), 49 % 25);
  EXPECT_EQ(f.get_tamanhoAtual(), 0);
}

TEST(Fila, VaziaRetiraCincoSemMudarNada) {
  Fila f;
  EXPECT_EQ(f.retira_elemento(), 5);
  EXPECT_EQ(f.retira_elemento(), 5);
  EXPECT_EQ(f.get_tamanhoAtual(), 0);
  // And it still takes people afterwards, from slot 0.
  f.insere_elemento(12);
  EXPECT_EQ(f.get_primeiroDaFila(), 12);
  EXPECT_EQ(f.get_tamanhoAtual(), 1);
}

TEST(Fila, PrimeiroContinuaLegivelDepoisDeRetirarOUltimo) {
  Fila f = filaCom({22});
  EXPECT_EQ(f.retira_elemento(), 22);
  EXPECT_EQ(f.get_tamanhoAtual(), 0);
  EXPECT_EQ(f.get_primeiroDaFila(), 22);
  EXPECT_EQ(f.retira_elemento(), 5);
  EXPECT_EQ(f.get_primeiroDaFila(), 22);
}

TEST(Fila, ImprimirEscreveUmCodigoPorLinhaDaFrenteParaTras) {
  struct Caso {
    std::vector<int> codigos;
    const char* saida;
  } casos[] = {{{}, ""}, {{7}, "7\n"}, {{24, 0, 13}, "24\n0\n13\n"}};
  for (const Caso& c : casos) {
    Fila f = filaCom(c.codigos);
    ::testing::internal::CaptureStdout();
    f.imprimir();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.saida);
  }
}

// The ranges both the drawing and the routing rules read, at every boundary.
TEST(Categoria, CadaFaixaDeCodigoESeusLimites) {
  using C = Categoria;
  const struct {
    int codigo;
    Categoria esperada;
  } casos[] = {{-1, C::NENHUMA},      {0, C::MULHER},       {9, C::MULHER},
               {10, C::HOMEM},        {19, C::HOMEM},       {20, C::MULHER_TRANS},
               {21, C::MULHER_TRANS}, {22, C::HOMEM_TRANS}, {23, C::HOMEM_TRANS},
               {24, C::GENDERQUEER},  {25, C::NENHUMA}};
  for (const auto& c : casos)
    EXPECT_EQ(static_cast<int>(categoria(c.codigo)), static_cast<int>(c.esperada)) << c.codigo;
}

// Drawing with the real library: each picture is a 30x60 block of its own colour,
// with a mask-coloured column at x 0..4 that must stay transparent.
class FilaDesenho : public ::testing::Test {
 protected:
  static const int L = 30, A = 60;
  BITMAP* buffer = nullptr;
  BITMAP* fotos[5] = {};
  const teste::Rgb cores[5] = {teste::rgb(200, 0, 0), teste::rgb(0, 200, 0), teste::rgb(0, 0, 200),
                               teste::rgb(200, 200, 0), teste::rgb(0, 200, 200)};
  const teste::Rgb fundo = teste::rgb(10, 20, 30);

  void SetUp() override {
    teste::iniciaAllegro();
    buffer = teste::bitmapCheio(800, 600, fundo.r, fundo.g, fundo.b);
    for (int i = 0; i < 5; i++) {
      fotos[i] = teste::bitmapCheio(L, A, cores[i].r, cores[i].g, cores[i].b);
      rectfill(fotos[i], 0, 0, 4, A - 1, makecol(255, 0, 255));
    }
  }
  void TearDown() override {
    teste::salvaSeFalhou(buffer);
    destroy_bitmap(buffer);
    for (BITMAP* b : fotos) destroy_bitmap(b);
  }
  void desenha(Fila& f) {
    f.desenha_pessoa(buffer, fotos[0], fotos[1], fotos[2], fotos[3], fotos[4]);
  }
  int contaPixelsDiferentesDoFundo() {
    int n = 0;
    for (int y = 0; y < buffer->h; y++)
      for (int x = 0; x < buffer->w; x++) n += !(teste::pixel(buffer, x, y) == fundo);
    return n;
  }
};

// At each edge between two code ranges, a person is drawn with their own picture and no other:
// the pictures here are opaque only in a stripe of their own, so a picture drawn under
// another still shows, and a pixel's colour tells which picture put it there.
TEST_F(FilaDesenho, CadaFaixaDeCodigoUsaSuaFiguraESoEla) {
  BITMAP* listras[5];
  for (int k = 0; k < 5; k++) {
    listras[k] = create_bitmap(L, A);
    clear_to_color(listras[k], makecol(255, 0, 255));
    rectfill(listras[k], 6 * k, 0, 6 * k + 5, A - 1, makecol(cores[k].r, cores[k].g, cores[k].b));
  }
  // woman 0..9, man 10..19, trans woman 20..21, trans man 22..23, genderqueer 24
  const struct {
    int codigo, figura;
  } casos[] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {21, 2}, {22, 3}, {23, 3}, {24, 4}};
  for (const auto& c : casos) {
    clear_to_color(buffer, makecol(fundo.r, fundo.g, fundo.b));
    Fila f = filaCom({c.codigo});
    f.desenha_pessoa(buffer, listras[0], listras[1], listras[2], listras[3], listras[4]);
    int certos = 0, outros = 0;
    for (int y = 0; y < buffer->h; y++)
      for (int x = 0; x < buffer->w; x++) {
        teste::Rgb p = teste::pixel(buffer, x, y);
        if (p == fundo) continue;
        bool naListra =
            x >= 350 + 6 * c.figura && x < 350 + 6 * c.figura + 6 && y >= 300 && y < 300 + A;
        if (p == cores[c.figura] && naListra) certos++;
        else outros++;
      }
    EXPECT_EQ(certos, 6 * A) << "code " << c.codigo << ": its own picture, whole, at (350, 300)";
    EXPECT_EQ(outros, 0) << "code " << c.codigo << ": pixels of another picture";
    if (HasFailure()) break;
  }
  for (BITMAP* b : listras) destroy_bitmap(b);
}

TEST_F(FilaDesenho, ColunaDeTrasParaFrenteComAMascaraTransparente) {
  Fila f = filaCom({0, 10, 24});  // front woman, then man, then genderqueer
  desenha(f);
  // Each person stands 40 px above the one in front; the nearer one covers the overlap.
  EXPECT_EQ(teste::pixel(buffer, 360, 300), cores[0]);
  EXPECT_EQ(teste::pixel(buffer, 360, 359), cores[0]);
  EXPECT_EQ(teste::pixel(buffer, 360, 299), cores[1]);
  EXPECT_EQ(teste::pixel(buffer, 360, 260), cores[1]);
  EXPECT_EQ(teste::pixel(buffer, 360, 259), cores[4]);
  EXPECT_EQ(teste::pixel(buffer, 360, 220), cores[4]);
  EXPECT_EQ(teste::pixel(buffer, 360, 219), fundo);
  EXPECT_EQ(teste::pixel(buffer, 350 + L, 300), fundo);
  EXPECT_EQ(teste::pixel(buffer, 349, 300), fundo);
  // The mask column shows what is behind it: the background, never pink.
  for (int y : {230, 280, 330}) EXPECT_EQ(teste::pixel(buffer, 352, y), fundo) << "y " << y;
}

TEST_F(FilaDesenho, CodigoForaDaFaixaEFilaVaziaNaoDesenhamNada) {
  Fila vazia;
  desenha(vazia);
  Fila foraDaFaixa = filaCom({25, -1, 100});
  desenha(foraDaFaixa);
  EXPECT_EQ(contaPixelsDiferentesDoFundo(), 0);
}

TEST_F(FilaDesenho, QuemPassaDoTopoEhCortadoSemQuebrar) {
  Fila f;
  for (int i = 0; i < 50; i++) f.insere_elemento(i % 2 ? 10 : 0);
  desenha(f);
  // Person 7 (a man) stands at y = 20, person 8 (a woman) at -20, clipped by the library.
  EXPECT_EQ(teste::pixel(buffer, 360, 0), cores[0]);
  EXPECT_EQ(teste::pixel(buffer, 360, 25), cores[1]);
  EXPECT_EQ(teste::pixel(buffer, 360, 300), cores[0]);
}

TEST_F(FilaDesenho, AlturaVemDoModoDeTela) {
  // With no screen mode the library reports a height of 0, so the front stands at y = 0.
  teste::iniciaAllegro(false);
  Fila f = filaCom({10, 0});
  desenha(f);
  teste::iniciaAllegro(true);
  EXPECT_EQ(teste::pixel(buffer, 360, 0), cores[1]);
  EXPECT_EQ(teste::pixel(buffer, 360, 300), fundo);
}
