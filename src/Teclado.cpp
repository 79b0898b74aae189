/*
 * One-shot latch: starts armed, yields one true per arming.
 */
#include "Teclado.h"

Teclado::Teclado() : antes(false) {}

Teclado::~Teclado() {}

bool Teclado::situacao() {
  if (antes) return false;
  antes = true;
  return true;
}

void Teclado::naoPressionado() { antes = false; }
