#include "sistema.h"

#include <unistd.h>

#include <cstdio>

namespace teste {

std::string citado(const std::string& texto) {
  std::string s = "'";
  for (char c : texto) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

NaPasta::NaPasta(const std::string& pasta) {
  char onde[4096];
  if (!getcwd(onde, sizeof onde)) return;
  antes = onde;
  entrou = chdir(pasta.c_str()) == 0;
}

NaPasta::~NaPasta() {
  // A test left in another folder would write its output files there.
  if (!antes.empty() && chdir(antes.c_str()) != 0) std::perror(antes.c_str());
}

}  // namespace teste
