// The library's PCX loader allocates from the header's corners and, when the rows run out,
// fills the rest of the picture with whatever it reads past the end. Both are settled here.
#include <cstdint>

#include "Leitores.h"

namespace {
const size_t CABECALHO = 128;
const unsigned char FABRICANTE = 10, RLE = 1, MARCA_PALETA = 12;
const size_t PALETA = 1 + 256 * 3;

uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
}  // namespace

bool verificaPcx(const unsigned char* dados, size_t tamanho, char* motivo, int tamanhoMotivo) {
  if (tamanho < 1 || dados[0] != FABRICANTE)
    return recusa(motivo, tamanhoMotivo, "not a PCX picture (it does not start with byte 10)");
  if (tamanho < CABECALHO) return cortado(motivo, tamanhoMotivo, CABECALHO, tamanho);
  if (dados[2] != RLE)
    return recusa(motivo, tamanhoMotivo, "encoding %u: only run-length encoding can be read",
                  dados[2]);
  if (dados[3] != 8)
    return recusa(motivo, tamanhoMotivo, "%u bits per pixel in each plane: 8 expected", dados[3]);
  unsigned planos = dados[65];
  if (planos != 1 && planos != 3)
    return recusa(motivo, tamanhoMotivo,
                  "%u colour planes: 1 (256 colours) or 3 (true colour) expected", planos);
  long largura = long(le16(dados + 8)) - long(le16(dados + 4)) + 1;
  long altura = long(le16(dados + 10)) - long(le16(dados + 6)) + 1;
  if (largura <= 0 || altura <= 0 || largura > LADO_MAXIMO || altura > LADO_MAXIMO)
    return recusa(motivo, tamanhoMotivo, "%ld×%ld pixels: 1×1 to %d×%d expected", largura, altura,
                  LADO_MAXIMO, LADO_MAXIMO);
  long porLinha = le16(dados + 66);
  if (porLinha < largura)
    return recusa(motivo, tamanhoMotivo, "%ld bytes per row for a picture %ld pixels wide",
                  porLinha, largura);

  // Each row takes runs until it has its bytes; like the library, a run may spill over.
  size_t p = CABECALHO;
  for (long linha = 0; linha < altura; linha++) {
    for (long x = 0; x < porLinha * long(planos);) {
      if (p >= tamanho)
        return recusa(motivo, tamanhoMotivo, "cut short: the rows stop at row %ld of %ld",
                      linha + 1, altura);
      unsigned b = dados[p++];
      if ((b & 0xC0) == 0xC0) {
        if (p >= tamanho)
          return recusa(motivo, tamanhoMotivo, "cut short: the rows stop at row %ld of %ld",
                        linha + 1, altura);
        p++;
        x += b & 0x3F;
      } else {
        x++;
      }
    }
  }
  if (planos == 1 && (tamanho - p < PALETA || dados[p] != MARCA_PALETA))
    return recusa(motivo, tamanhoMotivo, "the 256-colour palette is missing after the rows");
  return true;
}
