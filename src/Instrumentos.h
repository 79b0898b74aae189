#pragma once
#include <cstdio>

// Why the instrument set read from `arquivo` (a datafile of GF1 patches) must not be handed to
// the library's software synthesiser, which trusts every size in it and crashes on a damaged
// one; nullptr when its structure holds together.
const char* problemaInstrumentos(std::FILE* arquivo);
