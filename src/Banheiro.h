#pragma once
#include <allegro.h>

#include "Regras.h"

// The two doors: which one is the men's (PORTA_HOMENS) and the women's (PORTA_MULHERES), and
// the sign and wall-colour variant (1..3) of each.
class Banheiro {
 public:
  Banheiro();
  ~Banheiro();

  // Rolls the door kinds: exactly one of the two is the men's.
  void novoBanheiro();
  // Rolls the looks, in this order: corDir, corEsq, placaDir, placaEsq.
  void geraBanheiro();
  // Variant 1, 2 or 3 with weights 2:2:1.
  int geraCor();
  int geraPlaca();

  int get_banheiroDir() const;
  int get_banheiroEsq() const;
  int get_corDir() const;
  int get_corEsq() const;
  int get_placaDir() const;
  int get_placaEsq() const;

  void desenhaBanheiro(BITMAP* buffer, BITMAP* cor1, BITMAP* cor2, BITMAP* cor3, BITMAP* placaM1,
                       BITMAP* placaM2, BITMAP* placaM3, BITMAP* placaH1, BITMAP* placaH2,
                       BITMAP* placaH3);

 private:
  // Unset until the first phase set-up rolls them.
  int dir;
  int esq;
  int placaDir;
  int placaEsq;
  int corDir;
  int corEsq;
};
