// The game's bitmap font: Liberation Serif at 20 px, one glyph per cell, in the 8-bit mono
// layout the library grabs fonts from (cells ringed by colour 255, paper 0, ink 1).
#include <cmath>

#include "gerador.h"

namespace {

constexpr int ULTIMO = 255;  // Latin-1, so Portuguese accents work too
constexpr int POR_LINHA = 16;
constexpr double TAMANHO = 20;

// Two bytes are enough up to 0x7FF, well past ULTIMO: 0xE9 becomes C3 A9.
std::string utf8(int c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Codes 127 to 159 are control characters with nothing to draw.
bool temDesenho(int c) { return c < 127 || c >= 160; }

}  // namespace

ImagemFonte desenhaFonte() {
  // Only gives the measuring context something to stand on. The glyphs below use the same options,
  // font and size, so the measured widths hold for them.
  cairo_surface_t* rascunho = cairo_image_surface_create(CAIRO_FORMAT_A8, 64, 64);
  cairo_t* medidor = cairo_create(rascunho);
  cairo_font_options_t* opcoes = cairo_font_options_create();
  // Hard pixels: the library draws the glyphs as one-bit masks.
  cairo_font_options_set_antialias(opcoes, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(opcoes, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(opcoes, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(medidor, opcoes);
  usaFonte(medidor, Fonte::Serifa, TAMANHO);
  cairo_font_extents_t fe;
  cairo_font_extents(medidor, &fe);
  // Also the baseline row inside each cell, shared by all glyphs.
  int ascendente = static_cast<int>(std::ceil(fe.ascent));
  int altura = ascendente + static_cast<int>(std::ceil(fe.descent));

  struct Glifo {
    int largura, deslocamento;
  };
  std::vector<Glifo> glifos;
  for (int c = ImagemFonte::PRIMEIRO; c <= ULTIMO; c++) {
    if (!temDesenho(c)) {
      // A blank cell keeps the sequence unbroken: a glyph's index must stay its code minus
      // PRIMEIRO.
      glifos.push_back({5, 0});
      continue;
    }
    cairo_text_extents_t e;
    cairo_text_extents(medidor, utf8(c).c_str(), &e);
    // Glyphs that reach left of the pen or past the advance get a wider cell, never clipped.
    int esquerda = std::min(0, static_cast<int>(std::floor(e.x_bearing)));
    int direita = std::max(static_cast<int>(std::lround(e.x_advance)),
                           static_cast<int>(std::ceil(e.x_bearing + e.width)));
    // With bearing -1, width 8 and advance 6, the cell runs from -1 to 7: 8 wide, with the pen
    // starting at 1.
    glifos.push_back({std::max(1, direita - esquerda), -esquerda});
  }

  ImagemFonte f;
  f.altura = altura;
  // Rounds up: codes 32 to 255 are 224 glyphs, so (224 + 15) / 16 = 14 rows.
  int linhas = (static_cast<int>(glifos.size()) + POR_LINHA - 1) / POR_LINHA;
  for (int l = 0; l < linhas; l++) {
    int x = 0;
    for (int i = l * POR_LINHA; i < std::min<int>((l + 1) * POR_LINHA, glifos.size()); i++) {
      // Neighbours share a one-pixel border, hence the + 1 steps: with altura 23, the second row
      // of cells starts at y = 25.
      f.celulas.push_back({x + 1, l * (altura + 1) + 1, glifos[i].largura});
      x += glifos[i].largura + 1;
    }
    f.w = std::max(f.w, x + 1);
  }
  f.h = linhas * (altura + 1) + 1;
  // Everything starts as border and only cell interiors are overwritten, which leaves the rings
  // and the space after shorter rows at 255.
  f.px.assign(static_cast<size_t>(f.w) * f.h, 255);

  for (size_t i = 0; i < glifos.size(); i++) {
    const auto& cel = f.celulas[i];
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, cel.w, altura);
    cairo_t* cr = cairo_create(s);
    cairo_set_font_options(cr, opcoes);
    usaFonte(cr, Fonte::Serifa, TAMANHO);
    int c = ImagemFonte::PRIMEIRO + static_cast<int>(i);
    if (temDesenho(c)) {
      cairo_move_to(cr, glifos[i].deslocamento, ascendente);
      cairo_show_text(cr, utf8(c).c_str());
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* dados = cairo_image_surface_get_data(s);
    int passo = cairo_image_surface_get_stride(s);
    // The comparison yields 1 for ink and 0 for paper, so no pixel inside a cell can be taken for
    // border.
    for (int y = 0; y < altura; y++)
      for (int x = 0; x < cel.w; x++)
        f.px[static_cast<size_t>(cel.y + y) * f.w + cel.x + x] = dados[y * passo + x] >= 128;
    cairo_surface_destroy(s);
  }
  cairo_font_options_destroy(opcoes);
  cairo_destroy(medidor);
  cairo_surface_destroy(rascunho);
  return f;
}
