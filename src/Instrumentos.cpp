#include "Instrumentos.h"

#include <cstdint>
#include <cstring>

namespace {

const char* const DANIFICADO = "damaged: a size in it points past its end";

// Sizes and counts are unsigned 32-bit fields: read into fixed-width types, never `long`,
// which is 32 bits on 64-bit Windows and would turn those of 2^31 or more negative.
uint32_t bigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t littleEndian(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool le(std::FILE* f, unsigned char* destino, size_t n) {
  return std::fread(destino, 1, n, f) == n;
}
// Only past sizes already found inside the file, which fit the C library's `long`.
bool pula(std::FILE* f, uint64_t n) { return std::fseek(f, long(n), SEEK_CUR) == 0; }

// One GF1 patch of `tamanho` bytes: headers, then each wave with its own header.
const char* problemaPatch(std::FILE* f, uint64_t tamanho) {
  const size_t CABECALHO = 129, INSTRUMENTO = 63, CAMADA = 47, AMOSTRA = 96;
  unsigned char c[CABECALHO + INSTRUMENTO + CAMADA];
  if (tamanho < sizeof c) return DANIFICADO;
  if (!le(f, c, sizeof c)) return DANIFICADO;
  if (std::memcmp(c, "GF1PATCH110\0ID#000002\0", 22) != 0)
    return "damaged: an instrument is not a GF1 patch";
  if (c[82] != 1 || c[CABECALHO + 22] != 1)
    return "damaged: an instrument has other than one layer";
  int ondas = c[CABECALHO + INSTRUMENTO + 6];
  if (ondas == 0) return "damaged: an instrument has no wave";
  uint64_t resta = tamanho - sizeof c;
  for (int i = 0; i < ondas; ++i) {
    unsigned char a[AMOSTRA];
    if (resta < AMOSTRA || !le(f, a, AMOSTRA)) return DANIFICADO;
    const uint32_t onda = littleEndian(a + 8), inicioLaco = littleEndian(a + 12),
                   fimLaco = littleEndian(a + 16);
    resta -= AMOSTRA;
    if (onda > resta) return DANIFICADO;
    if (inicioLaco > fimLaco || fimLaco > onda) return "damaged: a wave loops outside itself";
    if (!pula(f, onda)) return DANIFICADO;
    resta -= onda;
  }
  return resta == 0 ? nullptr : "damaged: an instrument holds more than its waves";
}

}  // namespace

const char* problemaInstrumentos(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return "cannot be read";
  const long fimLido = std::ftell(f);
  if (fimLido < 0) return "cannot be read";
  const uint64_t fim = uint64_t(fimLido);
  std::rewind(f);
  unsigned char c[12];
  if (fim < sizeof c || !le(f, c, sizeof c)) return "cut short or empty";
  if (std::memcmp(c, "slh.ALL.", 8) != 0) return "not an uncompressed datafile of instruments";
  uint64_t aqui = sizeof c;  // where the reads have reached
  const uint32_t objetos = bigEndian(c + 8);
  for (uint32_t i = 0; i < objetos; ++i) {
    unsigned char h[12];
    for (;;) {  // properties (the object's name) come before it
      if (!le(f, h, 4)) return "cut short";
      if (std::memcmp(h, "prop", 4) != 0) break;
      if (!le(f, h + 4, 8)) return "cut short";
      aqui += 12;
      const uint32_t n = bigEndian(h + 8);
      if (n > fim - aqui || !pula(f, n)) return DANIFICADO;
      aqui += n;
    }
    if (!le(f, h + 4, 8)) return "cut short";
    aqui += 12;
    const uint32_t comprimido = bigEndian(h + 4), tamanho = bigEndian(h + 8);
    if (comprimido != tamanho) return "compressed inside, which is not checked";
    if (tamanho > fim - aqui) return DANIFICADO;
    if (std::memcmp(h, "PAT ", 4) == 0) {
      if (const char* p = problemaPatch(f, tamanho)) return p;
    }
    aqui += tamanho;
    if (std::fseek(f, long(aqui), SEEK_SET) != 0) return DANIFICADO;
  }
  return nullptr;
}
