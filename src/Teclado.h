#pragma once

// Turns a held key into one press: the first question after arming says yes, the rest no.
class Teclado {
 public:
  Teclado();
  ~Teclado();

  // Asking consumes the press.
  bool situacao();
  // Re-arms the latch; called only when no door key is held.
  void naoPressionado();

 private:
  bool antes;
};
