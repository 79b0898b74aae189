#include "Carga.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Leitores.h"
#include "Textos.h"

namespace {

// Far above the largest picture the readers accept (4096×4096 at 32 bits).
const long TAMANHO_MAXIMO = 80L << 20;

// One buffer for every file, grown to the largest: fresh pages for each file cost more than
// reading it.
unsigned char* memoria = nullptr;
size_t capacidade = 0;

struct Arquivo {
  unsigned char* dados = nullptr;
  size_t tamanho = 0;
  size_t posicao = 0;
};

unsigned char* espaco(size_t n) {
  if (n > capacidade) {
    std::free(memoria);
    memoria = static_cast<unsigned char*>(std::malloc(n));
    capacidade = memoria ? n : 0;
  }
  return memoria;
}

bool le(const char* nome, Arquivo& a, char* motivo, int tamanhoMotivo) {
  // Opened, a folder reads as endless on Linux and is refused on Windows: say what it is.
  struct stat e;
  if (stat(nome, &e) == 0 && !S_ISREG(e.st_mode))
    return recusa(motivo, tamanhoMotivo, "%s",
                  S_ISDIR(e.st_mode) ? "a folder, not a file" : "not a file");
  errno = 0;
  FILE* f = std::fopen(nome, "rb");
  if (!f) return recusa(motivo, tamanhoMotivo, "%s", std::strerror(errno));
  long n = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
  bool ok = n >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok && n > TAMANHO_MAXIMO) {
    char t[32];
    ok = recusa(motivo, tamanhoMotivo, "%s bytes, more than any asset of the game",
                milhares(n, t, sizeof t));
  } else if (!ok || !(a.dados = espaco(n > 0 ? n : 1)) ||
             std::fread(a.dados, 1, n, f) != static_cast<size_t>(n)) {
    ok = recusa(motivo, tamanhoMotivo, "%s", errno ? std::strerror(errno) : "cannot be read");
  }
  a.tamanho = ok ? n : 0;
  std::fclose(f);
  return ok;
}

// The library reads the checked bytes through this, never the file again.
Arquivo& de(void* u) { return *static_cast<Arquivo*>(u); }
int fecha(void*) { return 0; }
int leByte(void* u) {
  Arquivo& a = de(u);
  return a.posicao < a.tamanho ? a.dados[a.posicao++] : EOF;
}
int devolve(int c, void* u) {
  Arquivo& a = de(u);
  if (a.posicao == 0) return EOF;
  a.posicao--;
  return c;
}
long leBytes(void* p, long n, void* u) {
  Arquivo& a = de(u);
  size_t k = n < 0 ? 0 : static_cast<size_t>(n);
  if (k > a.tamanho - a.posicao) k = a.tamanho - a.posicao;
  std::memcpy(p, a.dados + a.posicao, k);
  a.posicao += k;
  return static_cast<long>(k);
}
int escreveByte(int, void*) { return EOF; }
long escreveBytes(const void*, long, void*) { return 0; }
int avanca(void* u, int n) {
  Arquivo& a = de(u);
  if (n < 0 || static_cast<size_t>(n) > a.tamanho - a.posicao) return -1;
  a.posicao += n;
  return 0;
}
int noFim(void* u) { return de(u).posicao >= de(u).tamanho; }
int semErro(void*) { return 0; }
PACKFILE_VTABLE MEMORIA = {fecha,        leByte, devolve, leBytes, escreveByte,
                           escreveBytes, avanca, noFim,   semErro};

// Opens the checked bytes for the library.
PACKFILE* abre(Arquivo& a, char* motivo, int tamanhoMotivo) {
  PACKFILE* f = pack_fopen_vtable(&MEMORIA, &a);
  if (!f) recusa(motivo, tamanhoMotivo, "out of memory");
  return f;
}

// The library's font grab finds each cell from the top left (once to count them, once to take
// them), and each time it first reads a 32-bit picture whole, looking for an alpha channel a
// PCX never has: (2 × cells + 1) × width × height pixel reads. Other depths skip that scan.
long long leiturasDaGarra(BITMAP* grade, int celulas) {
  if (bitmap_color_depth(grade) != 32) return 0;
  return (2LL * celulas + 1) * grade->w * grade->h;
}
// At 12-14 ns a read on a busy 2-core machine, about 2 s of start-up: eight times what the
// game's own font saved in true colour takes (95 cells, 253×337 pixels, 16 million reads),
// room for 224 glyphs of 36 pixels or 95 of 80. Half a minute at 256×256 with 16,384 cells.
const long long LEITURAS_MAXIMAS = 1LL << 27;

bool temCaractere(FONT* f, int c) {
  for (int i = 0; i < get_font_ranges(f); i++)
    if (c >= get_font_range_begin(f, i) && c <= get_font_range_end(f, i)) return true;
  return false;
}

// Glyph cells in a font image, found as the library finds them (none: it cannot grab a font).
int celulasFonte(BITMAP* grade);

}  // namespace

BITMAP* carregaFigura(const char* arquivo, int largura, int altura, char* motivo,
                      int tamanhoMotivo) {
  Arquivo a;
  if (!le(arquivo, a, motivo, tamanhoMotivo) ||
      !verificaBmp(a.dados, a.tamanho, largura, altura, motivo, tamanhoMotivo))
    return nullptr;
  a.tamanho = reescreveBmp(a.dados, a.tamanho);
  PACKFILE* f = abre(a, motivo, tamanhoMotivo);
  if (!f) return nullptr;
  // Pixels that point past the file's own colours take this palette's black; without one the
  // library leaves them whatever its stack held.
  PALETTE paleta = {};
  BITMAP* b = load_bmp_pf(f, paleta);
  pack_fclose(f);
  if (!b) recusa(motivo, tamanhoMotivo, "not a readable BMP picture");
  return b;
}

MIDI* carregaMusica(const char* arquivo, char* motivo, int tamanhoMotivo) {
  Arquivo a;
  if (!le(arquivo, a, motivo, tamanhoMotivo) ||
      !verificaMidi(a.dados, a.tamanho, motivo, tamanhoMotivo))
    return nullptr;
  PACKFILE* f = abre(a, motivo, tamanhoMotivo);
  if (!f) return nullptr;
  MIDI* m = load_midi_pf(f);
  pack_fclose(f);
  if (!m) recusa(motivo, tamanhoMotivo, "not a readable MIDI file");
  return m;
}

FONT* carregaFonte(const char* arquivo, char* motivo, int tamanhoMotivo) {
  Arquivo a;
  if (!le(arquivo, a, motivo, tamanhoMotivo) ||
      !verificaPcx(a.dados, a.tamanho, motivo, tamanhoMotivo))
    return nullptr;
  PACKFILE* f = abre(a, motivo, tamanhoMotivo);
  if (!f) return nullptr;
  // As the library loads a font image, but a grid is looked for before it grabs: with no
  // cell at all the library's grab crashes.
  int conversao = get_color_conversion();
  set_color_conversion(COLORCONV_MOST | COLORCONV_KEEP_TRANS);
  BITMAP* grade = load_pcx_pf(f, nullptr);
  set_color_conversion(conversao);
  pack_fclose(f);
  if (!grade) {
    recusa(motivo, tamanhoMotivo, "not a readable PCX picture");
    return nullptr;
  }
  FONT* fonte = nullptr;
  const int celulas = celulasFonte(grade);
  if (celulas == 0)
    recusa(motivo, tamanhoMotivo, "no glyph cells: a font image is a grid of cells");
  else if (leiturasDaGarra(grade, celulas) > LEITURAS_MAXIMAS) {
    char c[32];
    recusa(motivo, tamanhoMotivo,
           "%s glyph cells in a true-colour picture of %d×%d pixels: the library would read the "
           "whole picture again for each cell, for minutes or hours; save it with 256 colours, or "
           "with fewer cells",
           milhares(celulas, c, sizeof c), grade->w, grade->h);
  } else if (!(fonte = grab_font_from_bitmap(grade)))
    recusa(motivo, tamanhoMotivo, "not a readable font image");
  destroy_bitmap(grade);
  for (const char* c = CARACTERES_DA_FONTE; fonte && *c; c++) {
    if (!temCaractere(fonte, *c)) {
      recusa(motivo, tamanhoMotivo, "the font has no glyph for \"%c\"", *c);
      destroy_font(fonte);
      fonte = nullptr;
    }
  }
  return fonte;
}

namespace {
int celulasFonte(BITMAP* g) {
  int profundidade = bitmap_color_depth(g);
  int borda = profundidade == 8 ? 255 : makecol_depth(profundidade, 255, 255, 0);
  auto e = [&](int x, int y) { return getpixel(g, x, y) == borda; };
  int n = 0;
  // A cell's top-left corner: border to its right and below, inside not border.
  for (int y = 0, x = 0; y < g->h;) {
    if (e(x, y) && e(x + 1, y) && e(x, y + 1) && !e(x + 1, y + 1)) {
      int w = 0, h = 0;
      while (e(x + w + 1, y) && !e(x + w + 1, y + 1) && x + w + 1 <= g->w) w++;
      while (e(x, y + h + 1) && !e(x + 1, y + h + 1) && y + h + 1 <= g->h) h++;
      if (w <= 0 || h <= 0) break;
      n++;
      x += w;
    } else if (++x >= g->w) {
      x = 0;
      y++;
    }
  }
  return n;
}
}  // namespace
