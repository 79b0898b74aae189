// Prints the files the game loads, one a line: the packaging tests check each one is shipped.
#include <cstdio>

#include "Recursos.h"

int main() {
  for (int i = 0; arquivoRecurso(i); ++i) std::puts(arquivoRecurso(i));
  return 0;
}
END_OF_MAIN()
