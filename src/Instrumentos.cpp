#include "Instrumentos.h"

#include <cstring>

namespace {

const char* const DANIFICADO = "damaged: a size in it points past its end";

long bigEndian(const unsigned char* p) {
  return (long(p[0]) << 24) | (long(p[1]) << 16) | (long(p[2]) << 8) | long(p[3]);
}
long littleEndian(const unsigned char* p, int bytes) {
  long v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool le(std::FILE* f, unsigned char* destino, long n) {
  return std::fread(destino, 1, size_t(n), f) == size_t(n);
}

// One GF1 patch of `tamanho` bytes: headers, then each wave with its own header.
const char* problemaPatch(std::FILE* f, long tamanho) {
  const long CABECALHO = 129, INSTRUMENTO = 63, CAMADA = 47, AMOSTRA = 96;
  unsigned char c[CABECALHO + INSTRUMENTO + CAMADA];
  if (tamanho < long(sizeof c)) return DANIFICADO;
  if (!le(f, c, sizeof c)) return DANIFICADO;
  if (std::memcmp(c, "GF1PATCH110\0ID#000002\0", 22) != 0)
    return "damaged: an instrument is not a GF1 patch";
  if (c[82] != 1 || c[CABECALHO + 22] != 1)
    return "damaged: an instrument has other than one layer";
  int ondas = c[CABECALHO + INSTRUMENTO + 6];
  if (ondas == 0) return "damaged: an instrument has no wave";
  long resta = tamanho - long(sizeof c);
  for (int i = 0; i < ondas; ++i) {
    unsigned char a[AMOSTRA];
    if (resta < AMOSTRA || !le(f, a, AMOSTRA)) return DANIFICADO;
    long onda = littleEndian(a + 8, 4), inicioLaco = littleEndian(a + 12, 4),
         fimLaco = littleEndian(a + 16, 4);
    resta -= AMOSTRA;
    if (onda > resta) return DANIFICADO;
    if (inicioLaco > fimLaco || fimLaco > onda) return "damaged: a wave loops outside itself";
    if (std::fseek(f, onda, SEEK_CUR) != 0) return DANIFICADO;
    resta -= onda;
  }
  return resta == 0 ? nullptr : "damaged: an instrument holds more than its waves";
}

}  // namespace

const char* problemaInstrumentos(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return "cannot be read";
  const long fim = std::ftell(f);
  std::rewind(f);
  unsigned char c[12];
  if (fim < long(sizeof c) || !le(f, c, sizeof c)) return "cut short or empty";
  if (std::memcmp(c, "slh.ALL.", 8) != 0) return "not an uncompressed datafile of instruments";
  long objetos = bigEndian(c + 8);
  for (long i = 0; i < objetos; ++i) {
    unsigned char h[12];
    for (;;) {  // properties (the object's name) come before it
      if (!le(f, h, 4)) return "cut short";
      if (std::memcmp(h, "prop", 4) != 0) break;
      if (!le(f, h + 4, 8)) return "cut short";
      long n = bigEndian(h + 8);
      if (n < 0 || n > fim - std::ftell(f) || std::fseek(f, n, SEEK_CUR) != 0) return DANIFICADO;
    }
    if (!le(f, h + 4, 8)) return "cut short";
    long comprimido = bigEndian(h + 4), tamanho = bigEndian(h + 8);
    long inicio = std::ftell(f);
    if (comprimido != tamanho) return "compressed inside, which is not checked";
    if (tamanho < 0 || tamanho > fim - inicio) return DANIFICADO;
    if (std::memcmp(h, "PAT ", 4) == 0) {
      if (const char* p = problemaPatch(f, tamanho)) return p;
    }
    if (std::fseek(f, inicio + tamanho, SEEK_SET) != 0) return DANIFICADO;
  }
  return nullptr;
}
