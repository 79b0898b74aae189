// Doors, signs, buttons and the play screen's overlays.
#include <cmath>

#include "gerador.h"

using paleta::Cor;

namespace {

// Signs get a white rim under the ink so they stand out on every wall colour.
void contornoPlaca(cairo_t* cr, Cor c) {
  // The path survives three passes. The 6-wide white stroke reaches 3 units past the edge, the
  // fill hides its inner half, and the ink covers 1.1 on either side, so white shows from 1.1 to 3
  // units out. The last stroke drops the path, so the caller can start a new one.
  cor(cr, paleta::BRANCO);
  cairo_set_line_width(cr, 6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cor(cr, c);
  cairo_fill_preserve(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

// Everything is a fraction of the height s: the head starts at topo and the feet end at topo + s.
// It paints in whatever colour the caller has set.
void pictogramaHomem(cairo_t* cr, double cx, double topo, double s) {
  cairo_arc(cr, cx, topo + 0.11 * s, 0.11 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  retanguloRedondo(cr, cx - 0.21 * s, topo + 0.26 * s, 0.42 * s, 0.36 * s, 0.08 * s);
  cairo_fill(cr);
  // The legs start at 0.55, inside the torso that ends at 0.62, so no seam shows. Between them
  // 0.04 * s stays open, about 1.8 units at s = 46.
  cairo_rectangle(cr, cx - 0.15 * s, topo + 0.55 * s, 0.13 * s, 0.45 * s);
  cairo_rectangle(cr, cx + 0.02 * s, topo + 0.55 * s, 0.13 * s, 0.45 * s);
  cairo_fill(cr);
}

// Keeps the same frame as pictogramaHomem, from topo to topo + s, also in the caller's colour.
void pictogramaMulher(cairo_t* cr, double cx, double topo, double s) {
  cairo_arc(cr, cx, topo + 0.11 * s, 0.11 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 0.12 * s, topo + 0.26 * s);
  cairo_line_to(cr, cx + 0.12 * s, topo + 0.26 * s);
  cairo_line_to(cr, cx + 0.28 * s, topo + 0.72 * s);
  cairo_line_to(cr, cx - 0.28 * s, topo + 0.72 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The dress is already filled and its path gone, so this stroke inks only the arms.
  cairo_set_line_width(cr, 0.09 * s);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  linha(cr, cx - 0.14 * s, topo + 0.3 * s, cx - 0.26 * s, topo + 0.52 * s);
  linha(cr, cx + 0.14 * s, topo + 0.3 * s, cx + 0.26 * s, topo + 0.52 * s);
  cairo_stroke(cr);
  // The legs begin at 0.7, just above the hem at 0.72, to join the dress without a gap.
  cairo_rectangle(cr, cx - 0.12 * s, topo + 0.7 * s, 0.09 * s, 0.3 * s);
  cairo_rectangle(cr, cx + 0.03 * s, topo + 0.7 * s, 0.09 * s, 0.3 * s);
  cairo_fill(cr);
}

// Head and shoulders: the third sign of each kind uses a different pictogram style.
void bustoHomem(cairo_t* cr, double cx, double topo, double s) {
  cairo_arc(cr, cx, topo + 0.2 * s, 0.19 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 0.42 * s, topo + s);
  cairo_line_to(cr, cx - 0.42 * s, topo + 0.62 * s);
  // Rounds the shoulder between the upright side and the flat top. The second curve mirrors it
  // about cx, so change both together.
  cairo_curve_to(cr, cx - 0.42 * s, topo + 0.48 * s, cx - 0.3 * s, topo + 0.44 * s, cx - 0.18 * s,
                 topo + 0.44 * s);
  cairo_line_to(cr, cx + 0.18 * s, topo + 0.44 * s);
  cairo_curve_to(cr, cx + 0.3 * s, topo + 0.44 * s, cx + 0.42 * s, topo + 0.48 * s, cx + 0.42 * s,
                 topo + 0.62 * s);
  cairo_line_to(cr, cx + 0.42 * s, topo + s);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Hair and shoulders come first, in the caller's colour. The face is then painted in fundo, which
// must be the sign's own ground colour for the face to look cut out.
void bustoMulher(cairo_t* cr, double cx, double topo, double s, Cor fundo) {
  // Long hair, a round face with a side fringe, shoulders.
  retanguloRedondo(cr, cx - 0.3 * s, topo, 0.6 * s, 0.72 * s, 0.28 * s);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 0.42 * s, topo + s);
  cairo_curve_to(cr, cx - 0.42 * s, topo + 0.66 * s, cx - 0.2 * s, topo + 0.58 * s, cx,
                 topo + 0.58 * s);
  cairo_curve_to(cr, cx + 0.2 * s, topo + 0.58 * s, cx + 0.42 * s, topo + 0.66 * s, cx + 0.42 * s,
                 topo + s);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Bounds the clip below: without the restore, the panel desenhaPlaca draws next would be cut to
  // the face circle.
  cairo_save(cr);
  cairo_arc(cr, cx, topo + 0.34 * s, 0.18 * s, 0, 2 * M_PI);
  cor(cr, fundo);
  // The circle is kept to become the clip. The white disc after it sits off-centre to the upper
  // right, so only its overlap with the face shows, as the fringe.
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  cor(cr, paleta::BRANCO);
  cairo_arc(cr, cx + 0.12 * s, topo + 0.08 * s, 0.26 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Draws a circle with an arrow to the upper right for homens, otherwise one with a cross below,
// sized by r around (cx, cy). The parts gather in one path and get a single stroke in the caller's
// colour.
void simbolo(cairo_t* cr, bool homens, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // cairo_save does not cover the path, and cairo joins an arc by a line to an existing current
  // point, so leftovers must go first.
  cairo_new_path(cr);
  if (homens) {
    cairo_arc(cr, -0.2 * r, 0.2 * r, 0.42 * r, 0, 2 * M_PI);
    // Offset of the circle's 45-degree point, where the shaft starts. With r = 13, k is about 3.86
    // and the shaft runs from (1.26, -1.26) to (8.06, -8.06).
    double k = 0.42 * r * M_SQRT1_2;
    linha(cr, -0.2 * r + k, 0.2 * r - k, 0.62 * r, -0.62 * r);
    linha(cr, 0.62 * r, -0.62 * r, 0.2 * r, -0.62 * r);
    linha(cr, 0.62 * r, -0.62 * r, 0.62 * r, -0.2 * r);
  } else {
    cairo_arc(cr, 0, -0.28 * r, 0.42 * r, 0, 2 * M_PI);
    linha(cr, 0, 0.14 * r, 0, 0.9 * r);
    linha(cr, -0.3 * r, 0.54 * r, 0.3 * r, 0.54 * r);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.22 * r);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Sizes above 12, used for the single letters, take Negrito; the whole words, at 11 and 9.5, take
// Titulo.
void letreiro(cairo_t* cr, const char* texto, double cx, double base, double tamanho) {
  usaFonte(cr, tamanho > 12 ? Fonte::Negrito : Fonte::Titulo, tamanho);
  escreve(cr, texto, cx, base, CENTRO);
}

}  // namespace

// Variants 1 and 2 have their own branches; any other value draws the third design. Each branch
// builds an outline, hands it to contornoPlaca and then sets the colour again, because that helper
// leaves ink as the source.
void desenhaPlaca(cairo_t* cr, bool homens, int variante, double x, double y, double escala) {
  cairo_save(cr);
  cairo_new_path(cr);
  // Translating before scaling keeps x and y in the caller's units; only the drawing grows with
  // escala.
  cairo_translate(cr, x, y);
  cairo_scale(cr, escala, escala);
  if (homens && variante == 1) {
    // desenhaIcone repeats this colour for its men's sign, so a change here needs one there too.
    const Cor fundo{40, 70, 150};
    retanguloRedondo(cr, 4, 4, 64, 76, 9);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    pictogramaHomem(cr, 36, 10, 46);
    letreiro(cr, "HOMENS", 36, 72, 11);
  } else if (homens && variante == 2) {
    const Cor fundo{36, 146, 210};
    cairo_move_to(cr, 6, 5);
    cairo_line_to(cr, 66, 5);
    cairo_line_to(cr, 66, 42);
    // The two curves mirror each other about x = 36 and meet in the shield's point at (36, 80).
    cairo_curve_to(cr, 66, 62, 50, 72, 36, 80);
    cairo_curve_to(cr, 22, 72, 6, 62, 6, 42);
    cairo_close_path(cr);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    letreiro(cr, "H", 36, 34, 28);
    simbolo(cr, true, 37, 54, 13);
  } else if (homens) {
    const Cor fundo{20, 112, 116};
    cairo_move_to(cr, 20, 4);
    cairo_line_to(cr, 52, 4);
    cairo_line_to(cr, 69, 42);
    cairo_line_to(cr, 52, 80);
    cairo_line_to(cr, 20, 80);
    cairo_line_to(cr, 3, 42);
    cairo_close_path(cr);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    bustoHomem(cr, 36, 12, 38);
    // The bust ends at y = 50. This panel spans 54 to 74 and carries the letter in the ground
    // colour, so it reads as cut out.
    cairo_rectangle(cr, 22, 54, 28, 20);
    cairo_fill(cr);
    cor(cr, fundo);
    letreiro(cr, "H", 36, 71, 17);
  } else if (variante == 1) {
    // Repeated in desenhaIcone for the women's sign.
    const Cor fundo{214, 52, 84};
    cairo_arc(cr, 36, 35, 31, 0, 2 * M_PI);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    pictogramaMulher(cr, 36, 10, 44);
    // The disc reaches down to y = 66 and the plate starts at 60, so the plate must be drawn after
    // it to lie on top.
    retanguloRedondo(cr, 3, 60, 66, 20, 5);
    contornoPlaca(cr, paleta::PAPEL);
    cor(cr, fundo);
    letreiro(cr, "MULHERES", 36, 74.5, 9.5);
  } else if (variante == 2) {
    const Cor fundo{228, 80, 156};
    cairo_move_to(cr, 36, 3);
    cairo_line_to(cr, 70, 42);
    cairo_line_to(cr, 36, 81);
    cairo_line_to(cr, 2, 42);
    cairo_close_path(cr);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    letreiro(cr, "M", 36, 39, 22);
    simbolo(cr, false, 36, 52, 11);
  } else {
    const Cor fundo{236, 104, 48};
    // Scalloped rosette.
    const int ondas = 10;
    // Ten lobes of eight segments each. The radius swings between 28 and 34: i = 0 gives 34, at
    // (70, 42), and i = 4, at 18 degrees, gives 28. i = 80 comes back to the start before the path
    // is closed.
    for (int i = 0; i <= ondas * 8; i++) {
      double a = 2 * M_PI * i / (ondas * 8);
      double r = 31 + 3 * std::cos(a * ondas);
      double px = 36 + r * std::cos(a), py = 42 + r * std::sin(a);
      if (i == 0) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    contornoPlaca(cr, fundo);
    cor(cr, paleta::BRANCO);
    bustoMulher(cr, 36, 12, 36, fundo);
    cairo_rectangle(cr, 24, 54, 24, 19);
    cairo_fill(cr);
    cor(cr, fundo);
    letreiro(cr, "M", 36, 70, 16);
  }
  cairo_restore(cr);
}

// variante counts from 1; 0 would make the colour index -1. The drawing order matters, since later
// parts cover the loose ends of earlier ones.
void desenhaParede(cairo_t* cr, int variante, double x, double y) {
  const Cor paredes[3] = {{72, 176, 168}, {238, 186, 70}, {150, 120, 206}};
  Cor base = paredes[(variante - 1) % 3];
  Cor clara = mistura(base, paleta::BRANCO, 0.25);
  Cor escura = mistura(base, paleta::TINTA, 0.3);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // The wall ends in a rounded pillar at its inner side.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 356, 0);
  cairo_arc(cr, 356, 12, 12, -M_PI / 2, 0);
  cairo_line_to(cr, 368, 192);
  cairo_line_to(cr, 0, 192);
  cairo_close_path(cr);
  cor(cr, base);
  // The outline is kept for the clip, which lets the patterns, and the pillar that runs to x =
  // 374, spill past 368 without showing.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  cor(cr, clara);
  if (variante == 1) {
    for (int i = 0; i < 16; i++) cairo_rectangle(cr, i * 24 + 4, 0, 10, 192);
  } else if (variante == 2) {
    // Odd rows shift by half a pitch, 20, so i starts at -1: there it gives a brick from x = -17
    // to 17, of which the clip leaves the right half. Starting at 0 would leave a hole at the left
    // edge.
    for (int fila = 0; fila < 10; fila++)
      for (int i = -1; i < 10; i++)
        retanguloRedondo(cr, i * 40 + (fila % 2) * 20 + 3, 14 + fila * 18, 34, 13, 3);
  } else {
    for (int fila = 0; fila < 10; fila++)
      for (int i = 0; i < 16; i++) {
        // Without a new sub-path each arc would be joined by a line to the dot before it, and the
        // fill would pick up the extra shapes.
        cairo_new_sub_path(cr);
        cairo_arc(cr, i * 26 + (fila % 2) * 13 + 8, 24 + fila * 20, 4, 0, 2 * M_PI);
      }
  }
  cairo_fill(cr);
  // Cornice and skirting.
  cor(cr, escura);
  // Painted over the pattern to hide its ends: the last row of bricks reaches y = 14 + 9 * 18 + 13
  // = 189, past the skirting's top at 178.
  cairo_rectangle(cr, 0, 0, 368, 12);
  cairo_rectangle(cr, 0, 178, 368, 14);
  cairo_fill(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 2);
  linha(cr, 0, 12, 368, 12);
  linha(cr, 0, 178, 368, 178);
  cairo_stroke(cr);
  // Pillar.
  cairo_rectangle(cr, 344, 0, 30, 192);
  pintaContorno(cr, escura, 2);
  // Lifts the clip before the outline is stroked, or the outer half of the line would be cut away.
  cairo_restore(cr);
  // Built again because clipping consumed the first path. It stays open from the floor corner back
  // to the origin, so the floor and the outer side get no ink.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 356, 0);
  cairo_arc(cr, 356, 12, 12, -M_PI / 2, 0);
  cairo_line_to(cr, 368, 192);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);

  // The door: frame, two panels, handle, and a little gap of light under it.
  retanguloRedondo(cr, 196, 36, 108, 156, 6);
  // The door goes from back to front. The leaf leaves 10 units of frame at the top and on either
  // side, and both stand on the floor at y = 192.
  pintaContorno(cr, escura, 2.5);
  cairo_rectangle(cr, 206, 46, 88, 146);
  pintaContorno(cr, paleta::CREME, 2.5);
  retanguloRedondo(cr, 216, 58, 68, 52, 5);
  retanguloRedondo(cr, 216, 122, 68, 56, 5);
  pintaContorno(cr, paleta::AREIA, 2);
  // The handle spans y = 115 to 125 and overlaps the lower panel, which starts at 122, so it comes
  // last.
  cairo_arc(cr, 282, 120, 5, 0, 2 * M_PI);
  pintaContorno(cr, paleta::SOL, 2);
  cairo_restore(cr);
}

// The box includes the lip. icone 1 draws a house and 2 the badges, with a small label below; 0
// leaves the label alone, large and centred on the face. An empty rotulo draws no text.
void desenhaBotao(cairo_t* cr, double x, double y, double w, double h, const std::string& rotulo,
                  int icone) {
  const double r = 12, labio = 6;
  retanguloRedondo(cr, x, y, w, h, r);
  pintaContorno(cr, paleta::BOTAO_LABIO, 3);
  // The face stops labio above the bottom, so the darker lip stays visible: with h = 97 it runs
  // from y + 1.5 to y + 91.
  retanguloRedondo(cr, x + 1.5, y + 1.5, w - 3, h - labio - 1.5, r - 1.5);
  cor(cr, paleta::BOTAO_FACE);
  cairo_fill(cr);
  retanguloRedondo(cr, x + 8, y + 6, w - 16, 7, 3.5);
  cor(cr, paleta::BOTAO_BRILHO);
  cairo_fill(cr);

  double cx = x + w / 2;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Consumes the current path. Stroking before filling lets the white hide the inner half of the
  // ink, so thin shapes keep their full width and only largura / 2 shows around them.
  auto contornado = [&](double largura) {
    cor(cr, paleta::TINTA);
    cairo_set_line_width(cr, largura);
    cairo_stroke_preserve(cr);
    cor(cr, paleta::BRANCO);
    cairo_fill(cr);
  };
  if (icone == 1) {
    // House: back to the start screen.
    double t = y + 20;
    cairo_move_to(cr, cx, t);
    cairo_line_to(cr, cx + 22, t + 19);
    cairo_line_to(cr, cx + 15, t + 19);
    cairo_line_to(cr, cx + 15, t + 38);
    cairo_line_to(cr, cx + 5, t + 38);
    cairo_line_to(cr, cx + 5, t + 27);
    cairo_line_to(cr, cx - 5, t + 27);
    cairo_line_to(cr, cx - 5, t + 38);
    cairo_line_to(cr, cx - 15, t + 38);
    cairo_line_to(cr, cx - 15, t + 19);
    cairo_line_to(cr, cx - 22, t + 19);
    cairo_close_path(cr);
    contornado(4);
  } else if (icone == 2) {
    // Three badges: the identities.
    desenhaInsignia(cr, Categoria::MULHER_TRANS, cx - 15, y + 40, 11);
    desenhaInsignia(cr, Categoria::HOMEM_TRANS, cx + 15, y + 40, 11);
    // Drawn last, so it lies over the two lower badges.
    desenhaInsignia(cr, Categoria::GENDERQUEER, cx, y + 27, 11);
  }
  if (!rotulo.empty()) {
    double base = icone ? y + h - labio - 12 : y + (h - labio) / 2 + 11;
    double tamanho = icone ? 12 : 30;
    // The loop takes off 0.5 at a time until the text fits in w - 18, which is 75 for a button 93
    // wide. The baseline stays put as the size shrinks.
    usaFonte(cr, Fonte::Titulo, tamanho);
    while (largura(cr, rotulo) > w - 18) usaFonte(cr, Fonte::Titulo, tamanho -= 0.5);
    cairo_move_to(cr, cx - largura(cr, rotulo) / 2, base);
    // Taken as a path, not shown as text, so that contornado can outline the letters.
    cairo_text_path(cr, rotulo.c_str());
    contornado(icone ? 3 : 5);
  }
}

// The face reaches past the picture's top-left corner, so the sprite shows its lip and the
// background the rest.
void botaoInicio(cairo_t* cr) { desenhaBotao(cr, X_BOTAO - 9, Y_BOTAO - 5, 93, 97, "INÍCIO", 1); }
void botaoIdentidades(cairo_t* cr) {
  desenhaBotao(cr, X_BOTAO2 - 9, Y_BOTAO2 - 5, 93, 97, "IDENTIDADES", 2);
}
void botaoComecar(cairo_t* cr) {
  // The margins keep the whole INICIAR area on the face, clear of the lip: the face runs from x1 -
  // 3.5 to x2 + 4.5 and from y1 - 3.5 to y2 + 4.
  desenhaBotao(cr, INICIAR.x1 - 5, INICIAR.y1 - 5, INICIAR.x2 - INICIAR.x1 + 11,
               INICIAR.y2 - INICIAR.y1 + 15, "COMEÇAR!", 0);
}

void desenhaTecla(cairo_t* cr, const std::string& letra, double x, double y, double lado) {
  // The full square is the key's body. The white cap over it is only 0.84 as tall, which leaves a
  // grey edge below: with lado = 40 the cap ends at 34.8.
  retanguloRedondo(cr, x, y, lado, lado, lado * 0.18);
  pintaContorno(cr, {200, 196, 214}, 2.5);
  retanguloRedondo(cr, x + 1.2, y + 1.2, lado - 2.4, lado * 0.84, lado * 0.16);
  cor(cr, paleta::BRANCO);
  cairo_fill(cr);
  cor(cr, paleta::TINTA);
  usaFonte(cr, Fonte::Titulo, lado * 0.5);
  escreve(cr, letra, x + lado / 2, y + lado * 0.6, CENTRO);
}

namespace {

// Runs desenha on a new w by h surface, shifted by (dx, dy), and converts the result to a masked
// picture. desenha is a plain function pointer, so the lambdas passed in cannot capture; arg
// carries the one value they may need.
Imagem sprite(const std::string& nome, int w, int h, double dx, double dy,
              void (*desenha)(cairo_t*, int), int arg) {
  cairo_surface_t* s = superficie(w, h);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, dx, dy);
  desenha(cr, arg);
  cairo_destroy(cr);
  Imagem im = paraImagem(nome, s, true);
  // Released only after paraImagem has read the pixels.
  cairo_surface_destroy(s);
  return im;
}

void caixaErro(cairo_t* cr, bool marcada) {
  retanguloRedondo(cr, 3, 3, 50, 50, 11);
  pintaContorno(cr, paleta::BRANCO, 3);
  retanguloRedondo(cr, 8, 8, 40, 40, 8);
  cor(cr, paleta::AREIA, 0.6);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Both states share the box above, so the marked and unmarked sprites match except for the
  // cross.
  if (!marcada) return;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Ink first at 12 wide, then red at 7, which leaves a rim of 2.5. Stroking both diagonals
  // together keeps ink from crossing the red in the middle.
  for (int camada = 0; camada < 2; camada++) {
    linha(cr, 16, 16, 40, 40);
    linha(cr, 40, 16, 16, 40);
    cor(cr, camada ? Cor{232, 56, 64} : paleta::TINTA);
    cairo_set_line_width(cr, camada ? 7 : 12);
    cairo_stroke(cr);
  }
}

// The frame's window: the bar shows through it, over a dark groove in the play background.
constexpr double JANELA_X = 14, JANELA_Y = 9, JANELA_W = LARGURA_TELA - 2 * JANELA_X, JANELA_H = 22;

void moldura(cairo_t* cr) {
  // With the even-odd rule the window, added to the same path as the band, becomes a hole. It
  // stays transparent, and paraImagem turns it into the mask colour.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, LARGURA_TELA, 0);
  cairo_line_to(cr, LARGURA_TELA, 32);
  cairo_arc(cr, LARGURA_TELA - 10, 30, 10, 0, M_PI / 2);
  cairo_arc(cr, 10, 30, 10, M_PI / 2, M_PI);
  cairo_close_path(cr);
  retanguloRedondo(cr, JANELA_X, JANELA_Y, JANELA_W, JANELA_H, JANELA_H / 2);
  cor(cr, paleta::MARINHO);
  cairo_fill_preserve(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Little rivets on the band.
  cor(cr, mistura(paleta::MARINHO, paleta::BRANCO, 0.35));
  for (double x : {7.0, LARGURA_TELA - 7.0}) {
    cairo_arc(cr, x, 20, 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Red at its left end, so what is left of the bar turns red as the time runs out.
void barraTempo(cairo_t* cr) {
  const Cor vermelho{236, 72, 72}, laranja{255, 150, 50}, verde{92, 200, 110};
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, LARGURA_TELA, 0);
  // Cairo takes channels from 0 to 1, while the palette holds 0 to 255.
  auto parada = [p](double t, Cor c) {
    cairo_pattern_add_color_stop_rgb(p, t, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  };
  // Two equal stops hold the red flat over the first 16% of the width before it blends to orange;
  // green is likewise flat from 65% on.
  parada(0.0, vermelho);
  parada(0.16, vermelho);
  parada(0.3, laranja);
  parada(0.45, paleta::SOL);
  parada(0.65, verde);
  parada(1.0, verde);
  // At 830 wide the right end passes the picture's edge, so only the left end looks round. It is 1
  // unit taller than the window above and below, so no gap shows at the rim.
  retanguloRedondo(cr, 0, JANELA_Y - 1, 830, JANELA_H + 2, (JANELA_H + 2) / 2);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_save(cr);
  retanguloRedondo(cr, 0, JANELA_Y - 1, 830, JANELA_H + 2, (JANELA_H + 2) / 2);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
  // Each stripe is 12 wide and leans 14 to the right. Starting at -20 covers the left end, and the
  // clip trims what passes the bar.
  for (double x = -20; x < 820; x += 28) {
    cairo_move_to(cr, x, JANELA_Y + JANELA_H + 2);
    cairo_line_to(cr, x + 12, JANELA_Y + JANELA_H + 2);
    cairo_line_to(cr, x + 26, JANELA_Y - 2);
    cairo_line_to(cr, x + 14, JANELA_Y - 2);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  retanguloRedondo(cr, 8, JANELA_Y + 3, 820, 4, 2);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

std::vector<Imagem> desenhaSprites() {
  std::vector<Imagem> v;
  // In Categoria order.
  const char* pessoas[5] = {arquivo::mulher, arquivo::homem, arquivo::mulherTrans,
                            arquivo::homemTrans, arquivo::genderqueer};
  const char* paredes[3] = {arquivo::cor1, arquivo::cor2, arquivo::cor3};
  const char* placasH[3] = {arquivo::placaH1, arquivo::placaH2, arquivo::placaH3};
  const char* placasM[3] = {arquivo::placaM1, arquivo::placaM2, arquivo::placaM3};
  // i is both the index of the file name and the Categoria value, so the two orders must agree.
  for (int i = 0; i < 5; i++)
    v.push_back(sprite(
        pessoas[i], LARGURA_PESSOA, ALTURA_PESSOA, 0, 0,
        [](cairo_t* cr, int id) { desenhaPessoa(cr, Categoria(id), 0, 0); }, i));
  // Variants count from 1 and the name arrays from 0, hence i - 1 here and for the signs.
  for (int i = 1; i <= 3; i++)
    v.push_back(sprite(
        paredes[i - 1], LARGURA_PAREDE, ALTURA_PAREDE, 0, 0,
        [](cairo_t* cr, int n) { desenhaParede(cr, n, 0, 0); }, i));
  for (int i = 1; i <= 3; i++)
    v.push_back(sprite(
        placasH[i - 1], LARGURA_PLACA, ALTURA_PLACA, 0, 0,
        [](cairo_t* cr, int n) { desenhaPlaca(cr, true, n, 0, 0); }, i));
  for (int i = 1; i <= 3; i++)
    v.push_back(sprite(
        placasM[i - 1], LARGURA_PLACA, ALTURA_PLACA, 0, 0,
        [](cairo_t* cr, int n) { desenhaPlaca(cr, false, n, 0, 0); }, i));
  // The negative offset brings the button's place on the screen to the sprite's origin; the 9
  // units to the left and 5 above fall outside and are lost.
  v.push_back(sprite(
      arquivo::botao, LARGURA_BOTAO, ALTURA_BOTAO, -X_BOTAO, -Y_BOTAO,
      [](cairo_t* cr, int) { botaoInicio(cr); }, 0));
  v.push_back(sprite(
      arquivo::botao2, LARGURA_BOTAO, ALTURA_BOTAO, -X_BOTAO2, -Y_BOTAO2,
      [](cairo_t* cr, int) { botaoIdentidades(cr); }, 0));
  v.push_back(sprite(
      arquivo::erro, LADO_ERRO, LADO_ERRO, 0, 0, [](cairo_t* cr, int) { caixaErro(cr, true); }, 0));
  v.push_back(sprite(
      arquivo::quadrado, LADO_ERRO, LADO_ERRO, 0, 0, [](cairo_t* cr, int) { caixaErro(cr, false); },
      0));
  v.push_back(sprite(
      arquivo::barra, LARGURA_TELA, ALTURA_BARRA, 0, 0, [](cairo_t* cr, int) { moldura(cr); }, 0));
  v.push_back(sprite(
      arquivo::barraTempo, LARGURA_TELA, ALTURA_BARRA, 0, 0,
      [](cairo_t* cr, int) { barraTempo(cr); }, 0));
  return v;
}

// The icon: two doors with their signs, drawn on a 256 grid and scaled.
void desenhaIcone(cairo_t* cr, int lado) {
  cairo_save(cr);
  cairo_scale(cr, lado / 256.0, lado / 256.0);
  // In grid units, so small icons need a thicker line to stay visible: 10 gives 1.25 pixels at 32,
  // 6 gives 1.5 at 64 and 4 gives 4 at 256.
  double traco = lado <= 32 ? 10 : lado <= 64 ? 6 : 4;
  retanguloRedondo(cr, 8, 8, 240, 240, 48);
  pintaContorno(cr, COR_ICONE, traco);
  const Cor paredes[2] = {{72, 176, 168}, {238, 186, 70}};
  for (int lado2 = 0; lado2 < 2; lado2++) {
    double x = 28 + lado2 * 104;
    retanguloRedondo(cr, x, 104, 96, 132, 12);
    pintaContorno(cr, paredes[lado2], traco);
    cairo_rectangle(cr, x + 20, 136, 56, 100);
    pintaContorno(cr, paleta::CREME, traco);
    // The handles mirror each other about the middle, x = 128: 28 + 66 = 94 on the left door and
    // 132 + 30 = 162 on the right.
    cairo_arc(cr, x + (lado2 ? 30 : 66), 190, 7, 0, 2 * M_PI);
    pintaContorno(cr, paleta::SOL, traco / 2);
  }
  // A round women's sign and a square men's sign, as on the doors in the game.
  cairo_arc(cr, 76, 70, 44, 0, 2 * M_PI);
  // The signs come after the walls because they reach below the walls' top edge at y = 104.
  pintaContorno(cr, {214, 52, 84}, traco);
  retanguloRedondo(cr, 138, 28, 84, 84, 12);
  pintaContorno(cr, {40, 70, 150}, traco);
  cor(cr, paleta::BRANCO);
  usaFonte(cr, Fonte::Negrito, 62);
  escreve(cr, "M", 76, 92, CENTRO);
  escreve(cr, "H", 180, 92, CENTRO);
  cairo_restore(cr);
}
