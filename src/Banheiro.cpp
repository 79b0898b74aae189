/*
 * Rolls which of two doors is the men's and how each looks, then draws both into a buffer. The
 * results stay in the object until the next roll, and drawing only reads them, so both rolls must
 * come before the first draw. The pictures belong to the caller, and the stored variant numbers 1
 * to 3 choose among them.
 */
#include "Banheiro.h"

#include <cstdlib>

#include "Layout.h"

namespace {
BITMAP* escolhe(int variante, BITMAP* v1, BITMAP* v2, BITMAP* v3) {
  if (variante == 1) return v1;
  if (variante == 2) return v2;
  if (variante == 3) return v3;
  return nullptr;
}

BITMAP* placa(int tipo, int variante, BITMAP* const m[3], BITMAP* const h[3]) {
  if (tipo == PORTA_HOMENS) return escolhe(variante, h[0], h[1], h[2]);
  if (tipo == PORTA_MULHERES) return escolhe(variante, m[0], m[1], m[2]);
  return nullptr;
}

// Of the five equally likely values, 0 and 1 give variant 1, 2 and 3 give variant 2, and 4 gives
// variant 3: 40, 40 and 20 percent.
int variantePesada() {
  int r = rand() % 5;
  if (r <= 1) return 1;
  if (r <= 3) return 2;
  return 3;
}
}  // namespace

Banheiro::Banheiro() {}

Banheiro::~Banheiro() {}

void Banheiro::novoBanheiro() {
  if (rand() % 2 == 0) {
    dir = PORTA_HOMENS;
    esq = PORTA_MULHERES;
  } else {
    dir = PORTA_MULHERES;
    esq = PORTA_HOMENS;
  }
}

void Banheiro::geraBanheiro() {
  // Each line uses one rand(), so another order would change the looks a given seed produces.
  corDir = geraCor();
  corEsq = geraCor();
  placaDir = geraPlaca();
  placaEsq = geraPlaca();
}

int Banheiro::geraCor() { return variantePesada(); }
int Banheiro::geraPlaca() { return variantePesada(); }

int Banheiro::get_banheiroDir() const { return dir; }
int Banheiro::get_banheiroEsq() const { return esq; }
int Banheiro::get_corDir() const { return corDir; }
int Banheiro::get_corEsq() const { return corEsq; }
int Banheiro::get_placaDir() const { return placaDir; }
int Banheiro::get_placaEsq() const { return placaEsq; }

void Banheiro::desenhaBanheiro(BITMAP* buffer, BITMAP* cor1, BITMAP* cor2, BITMAP* cor3,
                               BITMAP* placaM1, BITMAP* placaM2, BITMAP* placaM3, BITMAP* placaH1,
                               BITMAP* placaH2, BITMAP* placaH3) {
  BITMAP* const m[3] = {placaM1, placaM2, placaM3};
  BITMAP* const h[3] = {placaH1, placaH2, placaH3};

  // A null picture means there is nothing to draw, and the test skips it.
  if (BITMAP* parede = escolhe(corEsq, cor1, cor2, cor3))
    draw_sprite(buffer, parede, X_PAREDE_ESQ, Y_PAREDE);
  if (BITMAP* p = placa(esq, placaEsq, m, h)) draw_sprite(buffer, p, X_PLACA_ESQ, Y_PLACA);
  // The right wall is the left one seen in a mirror.
  if (BITMAP* parede = escolhe(corDir, cor1, cor2, cor3))
    draw_sprite_ex(buffer, parede, X_PAREDE_DIR, Y_PAREDE, DRAW_SPRITE_NORMAL, DRAW_SPRITE_H_FLIP);
  if (BITMAP* p = placa(dir, placaDir, m, h)) draw_sprite(buffer, p, X_PLACA_DIR, Y_PLACA);
}
