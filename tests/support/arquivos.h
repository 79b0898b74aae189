// Asset files made by a test: read and written as bytes, and BMPs written in the encodings
// other programs save, from any picture the library holds.
#pragma once
#include <allegro.h>

#include <string>
#include <vector>

namespace teste {

using Bytes = std::vector<unsigned char>;

Bytes leArquivo(const std::string& caminho);
void gravaArquivo(const std::string& caminho, const Bytes& dados);

// Little- and big-endian fields, for changing one header field of a file.
void poe16(Bytes& d, size_t pos, unsigned v);
void poe32(Bytes& d, size_t pos, unsigned long v);
void poe32be(Bytes& d, size_t pos, unsigned long v);

enum class Bmp {
  PALETA8,      // 256-colour palette (3-3-2), rows stored as they are
  PALETA8_RLE,  // the same, run-length encoded
  BITS16,       // 5-5-5, no masks
  BITS16_565,   // 5-6-5, with colour masks
  BITS24,
  BITS32,
  BITS32_MASCARAS,
};
// Writes `b` in that encoding. PALETA8 and PALETA8_RLE reduce its colours to 3-3-2 first.
Bytes bmpDe(BITMAP* b, Bmp codificacao);
// A BMP of bmpDe as today's editors save it: under a newer header of `tamanho` bytes (108 or
// 124: the 40-byte one, its colour masks or zeros, then zeros), or stored top row first.
Bytes comCabecalho(Bytes bmp, unsigned long tamanho);
Bytes doTopo(Bytes bmp);
unsigned long le32(const Bytes& d, size_t pos);

// The 256-colour font image `pcx` saved again in true colour, as other programs save font
// images: yellow between the cells, pink paper, black ink. With `linhas` > 0, only that many
// rows of cells are kept (the library grabs a true-colour font slowly).
Bytes fonteEmCores(const std::string& pcx, int linhas = 0);
}  // namespace teste
