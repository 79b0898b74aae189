// What the library's BMP loader trusts without checking: sizes it allocates from, the palette
// it indexes, rows it fills until the data runs out, and compressed runs it writes wherever
// they point. All of it is settled here first. Today's editors write headers the library does
// not know and rows top first; those are rewritten, in place, into what it reads.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Leitores.h"

namespace {

const size_t CABECALHO_ARQUIVO = 14;
const uint32_t CABECALHO_WINDOWS = 40, CABECALHO_OS2 = 12;
// Newer headers (colour space, then colour profile): the 40-byte one with more after it. Their
// colour masks sit where a 40-byte header's follow it.
const uint32_t CABECALHO_V4 = 108, CABECALHO_V5 = 124;
const char* const COMO_SALVAR = "; save it as a 24-bit BMP";
const uint32_t SEM_COMPRESSAO = 0, RLE8 = 1, RLE4 = 2, MASCARAS = 3;

uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }
void poe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> 8 * i);
}

// Walks compressed rows the way the library writes them, bottom row first, without drawing.
bool percorreRle(const unsigned char* dados, size_t inicio, size_t tamanho, int largura, int altura,
                 bool quatroBits, char* motivo, int tamanhoMotivo) {
  size_t p = inicio;
  long x = 0, linha = 0;  // from the bottom row, as stored
  while (linha < altura) {
    if (p + 2 > tamanho)
      return recusa(motivo, tamanhoMotivo,
                    "cut short: the compressed rows stop at row %ld of %d, with no end mark",
                    linha + 1, altura);
    long n = dados[p], v = dados[p + 1];
    p += 2;
    if (n > 0) {  // a run of n pixels
      if (x + n > largura)
        return recusa(motivo, tamanhoMotivo,
                      "damaged compressed rows: a run goes past the end of row %ld", linha + 1);
      x += n;
    } else if (v == 0) {  // end of row
      x = 0;
      linha++;
    } else if (v == 1) {  // end of picture
      return true;
    } else if (v == 2) {  // move right and up
      if (p + 2 > tamanho)
        return recusa(motivo, tamanhoMotivo, "cut short: the compressed rows stop inside a move");
      x += dados[p];
      linha += dados[p + 1];
      p += 2;
      if (x > largura || linha >= altura)
        return recusa(motivo, tamanhoMotivo, "damaged compressed rows: a move leaves the picture");
    } else {  // v pixels stored as they are, padded to a 16-bit boundary
      size_t bytes = quatroBits ? (v + 3) / 4 * 2 : (v + 1) / 2 * 2;  // what the library reads
      if (x + v > largura)
        return recusa(motivo, tamanhoMotivo,
                      "damaged compressed rows: a run goes past the end of row %ld", linha + 1);
      if (p + bytes > tamanho)
        return recusa(motivo, tamanhoMotivo, "cut short: the compressed rows stop at row %ld of %d",
                      linha + 1, altura);
      x += v;
      p += bytes;
    }
  }
  // The library stops after the last row's end mark, so the end-of-picture mark may follow.
  return true;
}

unsigned long long bytesPorLinha(unsigned long long largura, unsigned bits) {
  return (largura * bits + 31) / 32 * 4;
}

bool mascarasConhecidas(int bits, uint32_t r, uint32_t g, uint32_t b) {
  if (bits == 16) return b == 0x1F && ((r == 0x7C00 && g == 0x3E0) || (r == 0xF800 && g == 0x7E0));
  return bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF;
}

}  // namespace

bool verificaBmp(const unsigned char* dados, size_t tamanho, int larguraExigida, int alturaExigida,
                 char* motivo, int tamanhoMotivo) {
  if (tamanho < 2 || dados[0] != 'B' || dados[1] != 'M')
    return recusa(motivo, tamanhoMotivo, "not a BMP picture (it does not start with \"BM\")");
  if (tamanho < CABECALHO_ARQUIVO + 4) return cortado(motivo, tamanhoMotivo, 54, tamanho);
  uint32_t inicio = le32(dados + 10);
  uint32_t cabecalho = le32(dados + CABECALHO_ARQUIVO);
  if (cabecalho != CABECALHO_WINDOWS && cabecalho != CABECALHO_OS2 && cabecalho != CABECALHO_V4 &&
      cabecalho != CABECALHO_V5)
    return recusa(motivo, tamanhoMotivo,
                  "a %u-byte picture header: 12, 40, 108 or 124 bytes expected%s", cabecalho,
                  COMO_SALVAR);
  const bool os2 = cabecalho == CABECALHO_OS2;
  const size_t fimCabecalho = CABECALHO_ARQUIVO + cabecalho;
  if (tamanho < fimCabecalho) return cortado(motivo, tamanhoMotivo, fimCabecalho, tamanho);

  const unsigned char* h = dados + CABECALHO_ARQUIVO;
  long long largura, altura;
  uint32_t planos, bits, compressao = SEM_COMPRESSAO, coresUsadas = 0;
  if (os2) {
    largura = le16(h + 4), altura = le16(h + 6), planos = le16(h + 8), bits = le16(h + 10);
  } else {
    largura = int32_t(le32(h + 4)), altura = int32_t(le32(h + 8));
    planos = le16(h + 12), bits = le16(h + 14), compressao = le32(h + 16);
    coresUsadas = le32(h + 32);
  }
  if (planos != 1) return recusa(motivo, tamanhoMotivo, "%u colour planes: 1 expected", planos);
  bool profundidadeLida =
      bits == 1 || bits == 4 || bits == 8 || bits == 24 || (!os2 && (bits == 16 || bits == 32));
  if (!profundidadeLida)
    return recusa(motivo, tamanhoMotivo, "%u bits per pixel: 1, 4, 8, 16, 24 or 32 expected%s",
                  bits, COMO_SALVAR);
  const bool doTopo = altura < 0;  // rows stored top first
  if (doTopo) altura = -altura;
  if (largura <= 0 || altura <= 0 || largura > LADO_MAXIMO || altura > LADO_MAXIMO)
    return recusa(motivo, tamanhoMotivo, "%lld×%lld pixels: 1×1 to %d×%d expected", largura, altura,
                  LADO_MAXIMO, LADO_MAXIMO);
  if (larguraExigida > 0 && (largura != larguraExigida || altura != alturaExigida))
    return recusa(motivo, tamanhoMotivo, "%d×%d expected for a background, %lld×%lld found",
                  larguraExigida, alturaExigida, largura, altura);

  bool compressaoLida = compressao == SEM_COMPRESSAO || (compressao == RLE8 && bits == 8) ||
                        (compressao == RLE4 && bits == 4) ||
                        (compressao == MASCARAS && (bits == 16 || bits == 32));
  if (!compressaoLida)
    return recusa(motivo, tamanhoMotivo, "compression %u cannot be read with %u bits per pixel%s",
                  compressao, bits, COMO_SALVAR);
  if (doTopo && (compressao == RLE8 || compressao == RLE4))
    return recusa(motivo, tamanhoMotivo,
                  "compressed rows stored top row first, which no picture has%s", COMO_SALVAR);

  if (compressao == MASCARAS) {
    const size_t fimMascaras = CABECALHO_ARQUIVO + CABECALHO_WINDOWS + 12;
    if (tamanho < fimMascaras) return cortado(motivo, tamanhoMotivo, fimMascaras, tamanho);
    if (!mascarasConhecidas(bits, le32(dados + 54), le32(dados + 58), le32(dados + 62)))
      return recusa(motivo, tamanhoMotivo, "%u-bit colour masks that cannot be read%s", bits,
                    COMO_SALVAR);
    // The library reads the pixels right after the masks, whatever the offset says; a newer
    // header is rewritten with them there.
    if (cabecalho == CABECALHO_WINDOWS && inicio != fimMascaras)
      return recusa(motivo, tamanhoMotivo,
                    "pixels at byte %u: they must follow the colour masks, at byte %u", inicio,
                    unsigned(fimCabecalho + 12));
  } else if (bits <= 8) {
    uint32_t cores = 1u << bits;
    if (coresUsadas > cores)
      return recusa(motivo, tamanhoMotivo, "%u colours in use: at most %u with %u bits per pixel",
                    coresUsadas, cores, bits);
    if (coresUsadas > 0) cores = coresUsadas;
    size_t porCor = os2 ? 3 : 4;
    size_t naPaleta = inicio >= fimCabecalho ? (inicio - fimCabecalho) / porCor : 0;
    if (naPaleta < cores)
      return recusa(motivo, tamanhoMotivo, "a palette of %u colours where %u are needed",
                    unsigned(naPaleta), cores);
  }
  if (inicio < fimCabecalho)
    return recusa(motivo, tamanhoMotivo, "pixels at byte %u, inside the %u-byte header", inicio,
                  unsigned(fimCabecalho));

  if (compressao == RLE8 || compressao == RLE4)
    return percorreRle(dados, inicio, tamanho, int(largura), int(altura), compressao == RLE4,
                       motivo, tamanhoMotivo);
  unsigned long long fim = inicio + bytesPorLinha(largura, bits) * altura;
  if (fim > tamanho) return cortado(motivo, tamanhoMotivo, fim, tamanho);
  return true;
}

size_t reescreveBmp(unsigned char* d, size_t tamanho) {
  const uint32_t cabecalho = le32(d + CABECALHO_ARQUIVO);
  if (cabecalho == CABECALHO_OS2) return tamanho;
  const int32_t alturaNoArquivo = int32_t(le32(d + 22));
  if (cabecalho == CABECALHO_WINDOWS && alturaNoArquivo > 0) return tamanho;

  const uint32_t inicio = le32(d + 10), largura = le32(d + 18), bits = le16(d + 28),
                 compressao = le32(d + 30), coresUsadas = le32(d + 46);
  const uint32_t altura = alturaNoArquivo < 0 ? 0u - uint32_t(alturaNoArquivo) : alturaNoArquivo;
  poe32(d + CABECALHO_ARQUIVO, CABECALHO_WINDOWS);
  poe32(d + 22, altura);
  // Each part moves toward the start, never onto a part still to move.
  size_t p = CABECALHO_ARQUIVO + CABECALHO_WINDOWS;
  if (compressao == MASCARAS) {
    p += 12;  // already where the library reads them
  } else if (bits <= 8) {
    size_t paleta = 4 * size_t(coresUsadas ? coresUsadas : 1u << bits);
    std::memmove(d + p, d + CABECALHO_ARQUIVO + cabecalho, paleta);
    p += paleta;
  }
  const size_t linha = bytesPorLinha(largura, bits);
  const size_t pixels =
      compressao == RLE8 || compressao == RLE4 ? tamanho - inicio : linha * altura;
  std::memmove(d + p, d + inicio, pixels);
  unsigned char* pixel = d + p;
  if (alturaNoArquivo < 0)
    for (uint32_t y = 0; y < altura / 2; y++)
      std::swap_ranges(pixel + y * linha, pixel + (y + 1) * linha,
                       pixel + (altura - 1 - y) * linha);
  poe32(d + 10, uint32_t(p));
  poe32(d + 2, uint32_t(p + pixels));
  return p + pixels;
}
