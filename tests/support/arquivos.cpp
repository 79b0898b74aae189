/*
 * Builds test files as bytes in memory: pictures become BMP files, which can then be reshaped into
 * other valid layouts. bmpDe writes the headers field by field at fixed offsets; comCabecalho and
 * doTopo read those offsets back (10 for the pixel start, 22 for the height, 30 for the
 * compression) and patch them, so a change to the layout has to reach all three. Numbers are
 * stored low byte first, except by poe32be.
 */
#include "arquivos.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace teste {

// A file that cannot be opened gives an empty result, just like an empty file, so callers must
// test for empty.
Bytes leArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void gravaArquivo(const std::string& caminho, const Bytes& dados) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(dados.data()), static_cast<std::streamsize>(dados.size()));
}

// Overwrites in place: pos + 1 must already lie inside d, since nothing here grows it.
void poe16(Bytes& d, size_t pos, unsigned v) {
  d[pos] = v & 0xFF;
  d[pos + 1] = (v >> 8) & 0xFF;
}
void poe32(Bytes& d, size_t pos, unsigned long v) {
  poe16(d, pos, v & 0xFFFF);
  poe16(d, pos + 2, (v >> 16) & 0xFFFF);
}
void poe32be(Bytes& d, size_t pos, unsigned long v) {
  for (int i = 0; i < 4; i++) d[pos + i] = (v >> (24 - 8 * i)) & 0xFF;
}

namespace {

void mais16(Bytes& d, unsigned v) {
  d.push_back(v & 0xFF);
  d.push_back((v >> 8) & 0xFF);
}
void mais32(Bytes& d, unsigned long v) {
  mais16(d, v & 0xFFFF);
  mais16(d, (v >> 16) & 0xFFFF);
}

// Three bits of red, three of green, two of blue: (255, 128, 64) gives 224 | 16 | 1 = 241.
int indice332(int r, int g, int b) { return (r >> 5) << 5 | (g >> 5) << 2 | (b >> 6); }

// A row of palette indices as runs: repeats as counted runs, unlike pixels stored as they are.
void comprimeLinha(const std::vector<int>& ix, Bytes& d) {
  // The row 5 5 5 1 2 3 3 becomes the pairs 3 5, 1 1, 1 2, 2 3; the row 1 2 3 is stored as 0 3 1 2
  // 3 0.
  size_t i = 0;
  while (i < ix.size()) {
    size_t n = 1;
    while (i + n < ix.size() && n < 255 && ix[i + n] == ix[i]) n++;
    if (n >= 2) {
      d.push_back(static_cast<unsigned char>(n));
      d.push_back(static_cast<unsigned char>(ix[i]));
      i += n;
      continue;
    }
    size_t k = 1;
    // Stops before a pixel equal to its right neighbour, leaving that pair to open a counted run.
    while (i + k < ix.size() && k < 255 && (i + k + 1 >= ix.size() || ix[i + k] != ix[i + k + 1]))
      k++;
    if (k < 3) {  // 0, 1 and 2 mean something else after a zero
      d.push_back(1);
      d.push_back(static_cast<unsigned char>(ix[i]));
      i++;
      continue;
    }
    d.push_back(0);
    d.push_back(static_cast<unsigned char>(k));
    for (size_t j = 0; j < k; j++) d.push_back(static_cast<unsigned char>(ix[i + j]));
    // Stored pixels are padded to an even number of bytes; k does not count the padding.
    if (k % 2) d.push_back(0);
    i += k;
  }
}

}  // namespace

Bytes bmpDe(BITMAP* b, Bmp c) {
  const int prof = bitmap_color_depth(b);
  const bool paleta = c == Bmp::PALETA8 || c == Bmp::PALETA8_RLE;
  const int bits = paleta                                       ? 8
                   : (c == Bmp::BITS16 || c == Bmp::BITS16_565) ? 16
                   : c == Bmp::BITS24                           ? 24
                                                                : 32;
  const bool mascaras = c == Bmp::BITS16_565 || c == Bmp::BITS32_MASCARAS;

  Bytes pixels;
  // Bottom row first, which is what the positive height in the header declares.
  for (int y = b->h - 1; y >= 0; y--) {
    std::vector<int> ix;
    size_t inicio = pixels.size();
    for (int x = 0; x < b->w; x++) {
      int p = getpixel(b, x, y);
      int r = getr_depth(prof, p), g = getg_depth(prof, p), bl = getb_depth(prof, p);
      if (paleta) {
        ix.push_back(indice332(r, g, bl));
      } else if (c == Bmp::BITS16) {
        mais16(pixels, (r >> 3) << 10 | (g >> 3) << 5 | (bl >> 3));
      } else if (c == Bmp::BITS16_565) {
        mais16(pixels, (r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3));
      } else {
        pixels.push_back(bl), pixels.push_back(g), pixels.push_back(r);
        if (bits == 32) pixels.push_back(0);
      }
    }
    if (c == Bmp::PALETA8_RLE) {
      comprimeLinha(ix, pixels);
      pixels.push_back(0);
      pixels.push_back(y == 0 ? 1 : 0);  // end of row, or of the picture after the last
      // Compressed rows end at their marker, so the four-byte padding below must not touch them.
      continue;
    }
    if (paleta)
      for (int i : ix) pixels.push_back(static_cast<unsigned char>(i));
    while ((pixels.size() - inicio) % 4) pixels.push_back(0);
  }

  Bytes extra;
  if (paleta) {
    // Undoes indice332, in blue, green, red order: entry 241 holds 85, 145, 255.
    for (int i = 0; i < 256; i++) {
      // Each channel's top bits back to 0-255, spread over the whole range.
      extra.push_back(static_cast<unsigned char>((i & 3) * 255 / 3));
      extra.push_back(static_cast<unsigned char>(((i >> 2) & 7) * 255 / 7));
      extra.push_back(static_cast<unsigned char>((i >> 5) * 255 / 7));
      extra.push_back(0);
    }
  } else if (mascaras) {
    if (bits == 16) mais32(extra, 0xF800), mais32(extra, 0x7E0), mais32(extra, 0x1F);
    else mais32(extra, 0xFF0000), mais32(extra, 0xFF00), mais32(extra, 0xFF);
  }
  // 14 + 40 bytes of headers come first: pixels start at 1078 after a palette, at 66 after masks,
  // at 54 otherwise.
  const unsigned long inicio = 54 + extra.size();
  Bytes d = {'B', 'M'};
  mais32(d, inicio + pixels.size());
  mais32(d, 0);
  mais32(d, inicio);
  mais32(d, 40);
  mais32(d, b->w);
  mais32(d, b->h);
  mais16(d, 1);
  mais16(d, bits);
  mais32(d, c == Bmp::PALETA8_RLE ? 1 : mascaras ? 3 : 0);
  mais32(d, pixels.size());
  mais32(d, 2835), mais32(d, 2835);
  mais32(d, paleta ? 256 : 0);
  mais32(d, 0);
  d.insert(d.end(), extra.begin(), extra.end());
  d.insert(d.end(), pixels.begin(), pixels.end());
  return d;
}

Bytes fonteEmCores(const std::string& pcx, int linhas) {
  BITMAP* grade = load_bitmap(pcx.c_str(), nullptr);
  if (!grade) return {};
  const int prof = bitmap_color_depth(grade);
  const int borda = makecol_depth(prof, 255, 255, 0), papel = makecol_depth(prof, 255, 255, 255);
  // Down the first column of cells, to the border under the last row kept.
  int altura = 1;
  // Counts border pixels in column 1, skipping the top border at row 0. The increment runs after
  // the count, so altura ends one past the border that closes the last row kept; linhas of 0 or
  // less keeps the whole picture.
  for (int n = 0; altura < grade->h && (linhas <= 0 || n < linhas); altura++)
    n += getpixel(grade, 1, altura) == borda;
  BITMAP* cores = create_bitmap_ex(24, grade->w, altura);
  for (int y = 0; y < altura; y++)
    for (int x = 0; x < grade->w; x++) {
      int p = getpixel(grade, x, y);
      putpixel(cores, x, y,
               p == borda   ? makecol24(255, 255, 0)
               : p == papel ? makecol24(255, 0, 255)
                            : makecol24(0, 0, 0));
    }
  const char* temporario = "fonte_em_cores.pcx";
  Bytes d;
  if (save_pcx(temporario, cores, nullptr) == 0) d = leArquivo(temporario);
  std::remove(temporario);
  destroy_bitmap(cores);
  destroy_bitmap(grade);
  return d;
}

unsigned long le32(const Bytes& d, size_t p) {
  // The top byte is widened before its shift, so a value of 2^31 or more does not turn negative.
  return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<unsigned long>(d[p + 3]) << 24;
}

// Grows the 40-byte header to tamanho by inserting zeros after the fields already there. With
// tamanho 124 and a palette, 84 bytes go in at 54 and the pixel start moves from 1078 to 1162.
// tamanho must be at least 40, or 52 with masks, or the unsigned subtraction wraps.
Bytes comCabecalho(Bytes d, unsigned long tamanho) {
  const size_t depois = le32(d, 30) == 3 ? 66 : 54;  // after the masks, which the header holds
  const size_t extra = tamanho - (depois - 14);
  d.insert(d.begin() + depois, extra, 0);
  poe32(d, 14, tamanho);
  poe32(d, 10, le32(d, 10) + extra);
  poe32(d, 2, d.size());
  return d;
}

// Needs uncompressed rows, since it finds each one by a fixed stride: 5 pixels of 24 bits take 16
// bytes.
Bytes doTopo(Bytes d) {
  const unsigned long w = le32(d, 18), h = le32(d, 22), bits = d[28];
  const size_t linha = (w * bits + 31) / 32 * 4, inicio = le32(d, 10);
  // Half the height is enough, as each swap places two rows; the middle one of an odd height stays
  // put.
  for (unsigned long y = 0; y < h / 2; y++)
    std::swap_ranges(d.begin() + inicio + y * linha, d.begin() + inicio + (y + 1) * linha,
                     d.begin() + inicio + (h - 1 - y) * linha);
  // The height negated in 32 bits marks top-first rows: 20 is stored as 0xFFFFFFEC. A second call
  // would read that as a huge height.
  poe32(d, 22, 0x100000000UL - h);
  return d;
}

}  // namespace teste
