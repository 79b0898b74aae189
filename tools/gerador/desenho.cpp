/*
 * Wraps Cairo and FreeType in small helpers for fonts, text, colours and shapes, and turns a
 * finished surface into an Imagem. carregaFontes fills a table of font faces shared by the whole
 * process, so it must succeed before usaFonte, and usaFonte must pick a face and size before text
 * is measured or shown. The shape helpers only extend the current path; pintaContorno or the
 * caller paints it. A surface from superficie ends in paraImagem, which relies on its ARGB32
 * layout.
 */
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <sstream>

#include "gerador.h"

namespace {

struct ArquivoFonte {
  Fonte fonte;
  const char* caminho;
  // Null for a font that comes with the sources; used only to word the error message.
  const char* pacote;
};
// Loaded by path, not by name, so another installed font can never change the output. The
// game's own font comes with the sources: releases ship different versions of it, and each draws
// the font image a few pixels apart.
const ArquivoFonte ARQUIVOS[] = {
    {Fonte::Titulo, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", "fonts-comfortaa"},
    {Fonte::Texto, "/usr/share/fonts/truetype/lato/Lato-Regular.ttf", "fonts-lato"},
    {Fonte::Negrito, "/usr/share/fonts/truetype/lato/Lato-Black.ttf", "fonts-lato"},
    {Fonte::Serifa, FONTE_SERIFA, nullptr},
};

FT_Library biblioteca = nullptr;
// Indexed by the value of Fonte, so a new enumerator needs a larger array as well as a row in
// ARQUIVOS.
cairo_font_face_t* faces[4] = {};

}  // namespace

bool carregaFontes(std::string& erro) {
  if (!biblioteca && FT_Init_FreeType(&biblioteca)) {
    erro = "cannot start FreeType";
    return false;
  }
  for (const ArquivoFonte& a : ARQUIVOS) {
    int i = static_cast<int>(a.fonte);
    // Faces already loaded are kept, so a call repeated after a failure goes on with those still
    // missing.
    if (faces[i]) continue;
    FT_Face face;
    if (FT_New_Face(biblioteca, a.caminho, 0, &face)) {
      erro = std::string("cannot read the font ") + a.caminho +
             (a.pacote ? std::string(" (install the package ") + a.pacote +
                             ", see scripts/install-deps.sh)"
                       : std::string(" (it comes with the sources)"));
      return false;
    }
    // Cairo does not take ownership of the FT_Face: it and the library must stay open as long as
    // this face is used.
    faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return true;
}

void usaFonte(cairo_t* cr, Fonte f, double tamanho) {
  cairo_set_font_face(cr, faces[static_cast<int>(f)]);
  cairo_set_font_size(cr, tamanho);
}

double largura(cairo_t* cr, const std::string& texto) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, texto.c_str(), &e);
  // The advance, not the inked width, so trailing spaces count.
  return e.x_advance;
}

void escreve(cairo_t* cr, const std::string& texto, double x, double y, Alinha a) {
  // Measured in the font now set on cr. With a width of 30 and x = 100, CENTRO starts at 85 and
  // DIR at 70.
  double w = largura(cr, texto);
  if (a == CENTRO) x -= w / 2;
  if (a == DIR) x -= w;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, texto.c_str());
  cairo_new_path(cr);  // no current point left behind for the next shape
}

double paragrafo(cairo_t* cr, const std::string& texto, double x, double y, double larguraMax,
                 double entrelinha) {
  std::istringstream palavras(texto);
  std::string palavra, linha;
  while (palavras >> palavra) {
    std::string tentativa = linha.empty() ? palavra : linha + " " + palavra;
    // A word wider than larguraMax still gets a line of its own and sticks out; without the empty
    // test a blank line would come before it.
    if (!linha.empty() && largura(cr, tentativa) > larguraMax) {
      escreve(cr, linha, x, y);
      y += entrelinha;
      linha = palavra;
    } else {
      linha = tentativa;
    }
  }
  if (!linha.empty()) {
    escreve(cr, linha, x, y);
    y += entrelinha;
  }
  return y;
}

void cor(cairo_t* cr, paleta::Cor c, double alfa) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alfa);
}

paleta::Cor mistura(paleta::Cor a, paleta::Cor b, double t) {
  // Rounded, not truncated: from 200 to 100 at t = 0.25 gives 175. t is not clamped, so keep it
  // within 0 to 1.
  auto m = [t](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void linha(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

void retanguloRedondo(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Drops the current point, or the first arc would be joined to it by a stray line. The arcs run
  // clockwise from the top right and Cairo adds the straight sides between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void pintaContorno(cairo_t* cr, paleta::Cor c, double linha) {
  cor(cr, c);
  // The path must survive the fill because the stroke below uses it again, then clears it.
  cairo_fill_preserve(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, linha);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

cairo_surface_t* superficie(int w, int h) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

Imagem paraImagem(const std::string& nome, cairo_surface_t* s, bool sprite) {
  cairo_surface_flush(s);
  Imagem im;
  im.nome = nome;
  im.w = cairo_image_surface_get_width(s);
  im.h = cairo_image_surface_get_height(s);
  im.px.resize(static_cast<size_t>(im.w) * im.h);
  const unsigned char* dados = cairo_image_surface_get_data(s);
  // Row length in bytes, which Cairo may pad beyond 4 * w.
  int passo = cairo_image_surface_get_stride(s);
  for (int y = 0; y < im.h; y++) {
    const auto* linha = reinterpret_cast<const uint32_t*>(dados + y * passo);
    for (int x = 0; x < im.w; x++) {
      uint32_t p = linha[x];
      uint32_t a = p >> 24;
      uint32_t& destino = im.px[static_cast<size_t>(y) * im.w + x];
      if (sprite && a < 128) {
        destino = MASCARA;
        continue;
      }
      // Cairo stores premultiplied colour; undo it so edge pixels keep their true colour.
      auto canal = [&](int desloca) {
        uint32_t c = (p >> desloca) & 0xFF;
        // Rounded division: a stored 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
        return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
      };
      uint32_t r = canal(16), g = canal(8), b = canal(0);
      // Backgrounds take the stored channels as they are; at alpha 255 both ways give the same
      // value.
      if (!sprite) {
        r = (p >> 16) & 0xFF;
        g = (p >> 8) & 0xFF;
        b = p & 0xFF;
      }
      destino = (r << 16) | (g << 8) | b;
      if (destino == MASCARA) destino = 0xFE00FE;  // never transparent by accident
    }
  }
  return im;
}
