// retrato GAME_DIR OUT.png
// retrato GAME_DIR --compara PICTURE.png [--falha NOW.png]
// Draws the README's picture of the play screen with the game's own code and pictures, the
// library started without a window and a fixed seed, so the same build draws the same pixels.
// With --compara it checks PICTURE.png against a fresh drawing instead (exit 1 if they differ,
// the fresh one written to NOW.png). --pontos and --erros change the drawing, so that a test
// can show the check sees a wrong text or a missing picture.
#include <allegro.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"
#include "Regras.h"
#include "tela_substituta.h"

namespace {

const unsigned SEMENTE = 2026;
// Phase 3 under way: a long queue, four people sent right, one error made, a third of the time
// gone. The score follows the points a person is worth, as the game's would.
const int FASE = 3, PLACAR = 4 * PONTOS, ERROS = 1, TEMPO = 27;

int falha(const std::string& o_que) {
  std::fprintf(stderr, "retrato: %s\n", o_que.c_str());
  return 2;
}

int rgbDe(int c) { return (getr32(c) << 16) | (getg32(c) << 8) | getb32(c); }

// What another release's libraries may change without the look changing: a glyph a pixel
// narrower or wider, and the shades of smoothed edges. A pixel passes when each of its channels
// lies within those of the other picture's pixels around it: an edge shaded another way, or
// moved by a pixel, passes; a stroke where the other has none, or a picture moved further,
// does not.
const int FOLGA = 1, FOLGA_COR = 8;

bool entreVizinhas(const std::vector<uint32_t>& img, int w, int h, int x, int y, uint32_t cor) {
  for (int desloca = 0; desloca < 24; desloca += 8) {
    int menor = 255, maior = 0;
    for (int yy = std::max(0, y - FOLGA); yy <= std::min(h - 1, y + FOLGA); yy++)
      for (int xx = std::max(0, x - FOLGA); xx <= std::min(w - 1, x + FOLGA); xx++) {
        int c = static_cast<int>((img[yy * w + xx] >> desloca) & 0xFF);
        menor = std::min(menor, c);
        maior = std::max(maior, c);
      }
    int c = static_cast<int>((cor >> desloca) & 0xFF);
    if (c < menor - FOLGA_COR || c > maior + FOLGA_COR) return false;
  }
  return true;
}

// Pixels of `b` and the PNG that the other does not explain; -1 when the PNG cannot be
// read or is not the same size.
long diferencas(BITMAP* b, const char* caminho, std::string& primeira) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(caminho);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) != b->w ||
      cairo_image_surface_get_height(s) != b->h) {
    cairo_surface_destroy(s);
    return -1;
  }
  const unsigned char* dados = cairo_image_surface_get_data(s);
  int passo = cairo_image_surface_get_stride(s);
  const int w = b->w, h = b->h;
  std::vector<uint32_t> png(w * h), jogo(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      png[y * w + x] = reinterpret_cast<const uint32_t*>(dados + y * passo)[x] & 0xFFFFFF;
      jogo[y * w + x] = static_cast<uint32_t>(rgbDe(getpixel(b, x, y)));
    }
  cairo_surface_destroy(s);
  long n = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t p = png[y * w + x], j = jogo[y * w + x];
      if (p == j || (entreVizinhas(jogo, w, h, x, y, p) && entreVizinhas(png, w, h, x, y, j)))
        continue;
      if (n++ == 0) {
        char t[96];
        std::snprintf(t, sizeof t, "first at (%d, %d): #%06X in the picture, #%06X drawn", x, y, p,
                      j);
        primeira = t;
      }
    }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pasta, saida, compara, falhaPng;
  int pontos = PLACAR, erros = ERROS;
  if (argc >= 3) pasta = argv[1];
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--compara" && i + 1 < argc) compara = argv[++i];
    else if (a == "--falha" && i + 1 < argc) falhaPng = argv[++i];
    else if (a == "--pontos" && i + 1 < argc) pontos = std::atoi(argv[++i]);
    else if (a == "--erros" && i + 1 < argc) erros = std::atoi(argv[++i]);
    else if (saida.empty() && a[0] != '-') saida = a;
    else pasta.clear();
  }
  if (pasta.empty() || saida.empty() == compara.empty())
    return falha(
        "usage: retrato GAME_DIR OUT.png | retrato GAME_DIR --compara PICTURE.png "
        "[--falha NOW.png] [--pontos N] [--erros N]");

  // The pictures are read from GAME_DIR; the PNG paths stay relative to where we started.
  for (std::string* p : {&saida, &compara, &falhaPng})
    if (!p->empty()) *p = std::filesystem::absolute(*p).string();

  TelaDoJogo tela(pasta);
  if (!tela.erro.empty()) return falha(tela.erro);

  // Set-up and the first play pass, then one more pass with the time bar advanced.
  srand(SEMENTE);
  Jogo j(tela.buffer);
  j.fase = FASE;
  j.score = pontos;
  j.errou = erros;
  j.jogando = PREPARA_FASE;
  passo(j, tela.r);
  tempoFase = TEMPO;
  passo(j, tela.r);

  int status = 0;
  if (!saida.empty()) {
    if (!salvaPng(screen, saida)) status = falha("cannot write " + saida);
  } else {
    std::string primeira;
    long n = diferencas(screen, compara.c_str(), primeira);
    if (n != 0) {
      if (!falhaPng.empty()) salvaPng(screen, falhaPng);
      const std::string tamanho = std::to_string(LARGURA_TELA) + "x" + std::to_string(ALTURA_TELA);
      std::fprintf(stderr, "retrato: %s %s%s; the game draws it as %s\n", compara.c_str(),
                   n < 0 ? ("cannot be read as an " + tamanho + " PNG").c_str()
                         : "differs from the game's screen",
                   n > 0 ? (" in " + std::to_string(n) + " pixels, " + primeira).c_str() : "",
                   falhaPng.empty() ? "(no --falha given)" : falhaPng.c_str());
      std::fprintf(stderr,
                   "retrato: if the change is meant, redraw the picture with "
                   "scripts/screenshot.sh\n");
      status = 1;
    }
  }
  return status;
}
END_OF_MAIN()
