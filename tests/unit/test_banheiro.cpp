#include <gtest/gtest.h>

#include <cstdlib>

#include "Banheiro.h"
#include "headless.h"

namespace {
const int SORTEIOS = 50000;
}

TEST(Banheiro, SempreExatamenteUmaPortaMasculinaCadaLadoMetadeDasVezes) {
  Banheiro b;
  srand(1234);
  int homensNaDireita = 0;
  for (int i = 0; i < SORTEIOS; i++) {
    b.novoBanheiro();
    ASSERT_EQ(b.get_banheiroDir() + b.get_banheiroEsq(), 1);
    ASSERT_TRUE(b.get_banheiroDir() == 0 || b.get_banheiroDir() == 1);
    homensNaDireita += b.get_banheiroDir();
  }
  // Standard error of the share is 0.0022; 0.015 is about seven of them.
  EXPECT_NEAR(double(homensNaDireita) / SORTEIOS, 0.5, 0.015);
}

TEST(Banheiro, LadoDosHomensSegueOSorteio) {
  // rand() % 2 == 0 puts the men's on the right.
  for (unsigned semente : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    srand(semente);
    int r = rand() % 2;
    srand(semente);
    Banheiro b;
    b.novoBanheiro();
    EXPECT_EQ(b.get_banheiroDir(), r == 0 ? 1 : 0) << "seed " << semente;
  }
}

TEST(Banheiro, VariantesComPesos2_2_1) {
  Banheiro b;
  srand(99);
  int contagem[2][4] = {};
  for (int i = 0; i < SORTEIOS; i++) {
    int c = b.geraCor();
    int p = b.geraPlaca();
    ASSERT_TRUE(c >= 1 && c <= 3) << c;
    ASSERT_TRUE(p >= 1 && p <= 3) << p;
    contagem[0][c]++;
    contagem[1][p]++;
  }
  const double esperado[4] = {0, 0.4, 0.4, 0.2};
  for (int tipo = 0; tipo < 2; tipo++)
    for (int v = 1; v <= 3; v++)
      // Standard error at most 0.0022; 0.012 is over five of them and far below the 0.2 gap
      // that a wrong weighting (say 1:1:1 or 2:1:2) would leave.
      EXPECT_NEAR(double(contagem[tipo][v]) / SORTEIOS, esperado[v], 0.012)
          << (tipo ? "sign" : "wall") << " variant " << v;
}

TEST(Banheiro, GeraBanheiroRolaCorDirCorEsqPlacaDirPlacaEsqNessaOrdem) {
  auto variante = [](int r) { return r <= 1 ? 1 : r <= 3 ? 2 : 3; };
  for (unsigned semente = 0; semente < 200; semente++) {
    srand(semente);
    int esperado[4];
    for (int& e : esperado) e = variante(rand() % 5);
    srand(semente);
    Banheiro b;
    b.geraBanheiro();
    int obtido[4] = {b.get_corDir(), b.get_corEsq(), b.get_placaDir(), b.get_placaEsq()};
    for (int i = 0; i < 4; i++)
      ASSERT_EQ(obtido[i], esperado[i]) << "seed " << semente << " roll " << i;
  }
}

// Drawing with the real library on small fixtures whose pixels are known.
class BanheiroDesenho : public ::testing::Test {
 protected:
  BITMAP* buffer = nullptr;
  BITMAP* cor[3] = {};
  BITMAP* placaM[3] = {};
  BITMAP* placaH[3] = {};
  const teste::Rgb fundo = teste::rgb(1, 2, 3);
  // Walls: 100x40, left half light and right half dark, so a mirror shows; mask at the bottom row.
  teste::Rgb claro(int v) { return teste::rgb(100 + v, 0, 0); }
  teste::Rgb escuro(int v) { return teste::rgb(0, 100 + v, 0); }
  teste::Rgb corPlaca(int tipo, int v) { return teste::rgb(0, 0, 60 + 40 * v + 10 * tipo); }

  void SetUp() override {
    teste::iniciaAllegro();
    buffer = teste::bitmapCheio(800, 600, fundo.r, fundo.g, fundo.b);
    for (int v = 1; v <= 3; v++) {
      BITMAP* c = teste::bitmapCheio(100, 40, claro(v).r, claro(v).g, claro(v).b);
      rectfill(c, 50, 0, 99, 39, makecol(escuro(v).r, escuro(v).g, escuro(v).b));
      hline(c, 0, 39, 99, makecol(255, 0, 255));
      cor[v - 1] = c;
      for (int tipo = 0; tipo < 2; tipo++) {
        teste::Rgb k = corPlaca(tipo, v);
        BITMAP* p = teste::bitmapCheio(20, 20, k.r, k.g, k.b);
        putpixel(p, 0, 0, makecol(255, 0, 255));
        (tipo ? placaH : placaM)[v - 1] = p;
      }
    }
  }
  void TearDown() override {
    teste::salvaSeFalhou(buffer);
    destroy_bitmap(buffer);
    for (int i = 0; i < 3; i++) {
      destroy_bitmap(cor[i]);
      destroy_bitmap(placaM[i]);
      destroy_bitmap(placaH[i]);
    }
  }
  // Rolls seeds until the pair looks as asked; the API has no setters on purpose.
  Banheiro rola(int dir, int corDir, int corEsq, int placaDir, int placaEsq) {
    for (unsigned s = 0; s < 100000; s++) {
      srand(s);
      Banheiro b;
      b.novoBanheiro();
      b.geraBanheiro();
      if (b.get_banheiroDir() == dir && b.get_corDir() == corDir && b.get_corEsq() == corEsq &&
          b.get_placaDir() == placaDir && b.get_placaEsq() == placaEsq)
        return b;
    }
    ADD_FAILURE() << "no seed gives that pair";
    return Banheiro();
  }
  void desenha(Banheiro& b) {
    b.desenhaBanheiro(buffer, cor[0], cor[1], cor[2], placaM[0], placaM[1], placaM[2], placaH[0],
                      placaH[1], placaH[2]);
  }
};

TEST_F(BanheiroDesenho, ParedesEPlacasNosSeusLugares) {
  struct Caso {
    int dir, corDir, corEsq, placaDir, placaEsq;
  } casos[] = {{1, 1, 2, 3, 1}, {0, 3, 3, 2, 2}, {1, 2, 1, 1, 3}, {0, 1, 3, 3, 1}};
  for (const Caso& c : casos) {
    clear_to_color(buffer, makecol(fundo.r, fundo.g, fundo.b));
    Banheiro b = rola(c.dir, c.corDir, c.corEsq, c.placaDir, c.placaEsq);
    desenha(b);
    SCOPED_TRACE(::testing::Message() << "dir " << c.dir << " walls " << c.corDir << "/" << c.corEsq
                                      << " signs " << c.placaDir << "/" << c.placaEsq);
    // Left wall at (-50, 408): its first 50 columns (light) are off the window.
    EXPECT_EQ(teste::pixel(buffer, 0, 408), escuro(c.corEsq));
    EXPECT_EQ(teste::pixel(buffer, 49, 447), fundo);  // the mask row
    EXPECT_EQ(teste::pixel(buffer, 50, 408), fundo);
    // Right wall mirrored at (482, 408): dark half first, light half last.
    EXPECT_EQ(teste::pixel(buffer, 482, 408), escuro(c.corDir));
    EXPECT_EQ(teste::pixel(buffer, 531, 408), escuro(c.corDir));
    EXPECT_EQ(teste::pixel(buffer, 532, 408), claro(c.corDir));
    EXPECT_EQ(teste::pixel(buffer, 581, 446), claro(c.corDir));
    EXPECT_EQ(teste::pixel(buffer, 582, 408), fundo);
    EXPECT_EQ(teste::pixel(buffer, 481, 408), fundo);
    // Signs: the kind picks H or M, the variant picks the picture; the mask pixel stays clear.
    EXPECT_EQ(teste::pixel(buffer, 290, 400), corPlaca(1 - c.dir, c.placaEsq));
    EXPECT_EQ(teste::pixel(buffer, 450, 400), corPlaca(c.dir, c.placaDir));
    EXPECT_EQ(teste::pixel(buffer, 285, 393), fundo);
    EXPECT_EQ(teste::pixel(buffer, 443, 393), fundo);
    EXPECT_EQ(teste::pixel(buffer, 284, 400), fundo);
    EXPECT_EQ(teste::pixel(buffer, 463, 400), fundo);
  }
}
