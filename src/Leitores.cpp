/*
 * Writes a refusal's reason into the caller's buffer, with byte counts grouped in thousands.
 */
#include "Leitores.h"

#include <cstdarg>
#include <cstdio>

bool recusa(char* motivo, int tamanhoMotivo, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::vsnprintf(motivo, tamanhoMotivo, formato, args);
  va_end(args);
  // Always false, so a reader can refuse in one return.
  return false;
}

const char* milhares(unsigned long long n, char* texto, int tamanhoTexto) {
  char digitos[32];
  int d = std::snprintf(digitos, sizeof digitos, "%llu", n);
  int j = 0;
  for (int i = 0; i < d && j < tamanhoTexto - 1; i++) {
    // A multiple of three digits remains: 1440054 gets commas before i = 1 and 4.
    if (i > 0 && (d - i) % 3 == 0 && j < tamanhoTexto - 2) texto[j++] = ',';
    texto[j++] = digitos[i];
  }
  texto[j] = '\0';
  return texto;
}

bool cortado(char* motivo, int tamanhoMotivo, unsigned long long esperado, size_t achado) {
  // One buffer each, as both texts are read in the same call.
  char a[32], b[32];
  return recusa(motivo, tamanhoMotivo, "cut short: %s bytes expected, %s found",
                milhares(esperado, a, sizeof a), milhares(achado, b, sizeof b));
}
