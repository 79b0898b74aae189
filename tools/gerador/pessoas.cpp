// The five people of the queue. Only the top 40 px of a person shows when someone stands in
// front, so hair (silhouette) and badge (symbol and flag) both sit there.
#include <cmath>

#include "gerador.h"

using paleta::Cor;

namespace {

// Draws the people of the queue and their badges as Cairo paths. desenhaPessoa moves and scales
// the context, takes the colours from visualDe, runs one figure function and finishes with
// desenhaInsignia, which also works by itself. The figures share one set of design coordinates,
// with the body mirrored around x = 44, the shoes ending at y = 114 and the badge centred on (80,
// 19). Painting runs back to front, so the order of calls inside a figure decides what covers
// what.
constexpr double LINHA = 2.2;

struct Visual {
  // roupa2 is a different garment on each figure: the belt in mulher, the trousers in homem and
  // homemTrans, the skirt in mulherTrans, the overalls and legs in genderqueer.
  Cor pele, cabelo, roupa, roupa2;
};

Visual visualDe(Categoria id) {
  switch (id) {
    case Categoria::MULHER: return {{232, 177, 134}, {82, 50, 38}, paleta::CORAL, {255, 214, 120}};
    case Categoria::HOMEM: return {{141, 90, 60}, {38, 30, 34}, paleta::TURQUESA, paleta::MARINHO};
    case Categoria::MULHER_TRANS:
      return {{250, 214, 186}, {196, 88, 52}, paleta::SOL, paleta::LAVANDA};
    case Categoria::HOMEM_TRANS:
      return {{196, 140, 96}, {60, 40, 30}, paleta::MENTA, paleta::MARINHO};
    case Categoria::GENDERQUEER:
      return {{214, 160, 120}, {122, 74, 196}, {255, 236, 160}, {46, 120, 96}};
    // Leaves the switch for the zeroed colours below; desenhaPessoa draws no figure for this
    // value, so they are not used.
    case Categoria::NENHUMA: break;
  }
  return {};
}

// Adds a scaled unit circle to the path without painting it. The matrix is restored before the
// caller strokes, so the pen keeps an even width, and the new sub-path stops Cairo from joining
// this shape to the one before, which lets rosto fill both eyes at once. Neither radius may be
// zero, as the scale could not be inverted.
void elipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Arms hang beside the torso; the sleeve colour covers the upper part.
void bracos(cairo_t* cr, const Visual& v, Cor manga, double ombro, double mao) {
  for (int lado = -1; lado <= 1; lado += 2) {
    double x = 44 + lado * ombro;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cor(cr, paleta::TINTA);
    // The outline is a wider dark stroke laid under the skin stroke: 7.5 + 4.4 = 11.9, which
    // leaves 2.2 showing on each side.
    cairo_set_line_width(cr, 7.5 + 2 * LINHA);
    linha(cr, x, 46, x + lado * 3, mao);
    cairo_stroke(cr);
    cor(cr, v.pele);
    cairo_set_line_width(cr, 7.5);
    linha(cr, x, 46, x + lado * 3, mao);
    cairo_stroke(cr);
    cor(cr, manga);
    // Still uses the 7.5 pen. The sideways 1.2 keeps the sleeve on the arm's slant: with mao at 76
    // the arm moves 3 px over 30, so 1.2 px over these 12.
    linha(cr, x, 46, x + lado * 1.2, 58);
    cairo_stroke(cr);
  }
}

void pernas(cairo_t* cr, const Visual& v, Cor calca, double topo) {
  for (int lado = -1; lado <= 1; lado += 2) {
    // Left edge of a leg 8 px wide: 34 for the left one and 46 for the right, leaving a 4 px gap
    // around x = 44.
    double x = 44 + lado * 6 - 4;
    cairo_rectangle(cr, x, topo, 8, 108 - topo);
    // A negative red is no real colour; mulher and mulherTrans pass it to ask for bare legs in the
    // skin tone.
    pintaContorno(cr, calca.r < 0 ? v.pele : calca, LINHA);
    // The shoe is 3 px wider than the leg and the extra goes outward, giving 31..42 and 46..57. It
    // starts at 106 to cover the end of the leg at 108.
    retanguloRedondo(cr, x - (lado < 0 ? 3 : 0), 106, 11, 8, 3.5);
    pintaContorno(cr, paleta::TINTA, LINHA);
  }
}

void rosto(cairo_t* cr, const Visual& v) {
  elipse(cr, 44, 25, 13, 14);
  pintaContorno(cr, v.pele, LINHA);
  cor(cr, paleta::TINTA);
  elipse(cr, 39, 26, 1.8, 2.2);
  elipse(cr, 49, 26, 1.8, 2.2);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Angles grow clockwise because y points down, so 0.2 to 0.8 pi is the lower part of the circle,
  // a smile.
  cairo_arc(cr, 44, 30, 4, 0.2 * M_PI, 0.8 * M_PI);
  cairo_stroke(cr);
  cor(cr, paleta::CORAL, 0.35);
  elipse(cr, 35.5, 31, 2.6, 1.6);
  elipse(cr, 52.5, 31, 2.6, 1.6);
  cairo_fill(cr);
}

// Call it after the clothes and before rosto: the neck runs from 35 to 43, and the chin at 39 has
// to cover its upper half.
void pescoco(cairo_t* cr, const Visual& v) {
  cairo_rectangle(cr, 40, 35, 8, 8);
  pintaContorno(cr, v.pele, LINHA);
}

void mulher(cairo_t* cr, const Visual& v) {
  // Long hair falling behind the shoulders.
  cairo_move_to(cr, 28, 48);
  cairo_curve_to(cr, 24, 30, 26, 8, 44, 8);
  cairo_curve_to(cr, 62, 8, 64, 30, 60, 48);
  cairo_close_path(cr);
  pintaContorno(cr, v.cabelo, LINHA);
  // The bare legs start at 92, above the hem at 96, so the dress painted later hides their tops.
  // The other figures overlap legs and clothes in the same way.
  pernas(cr, v, {-1, 0, 0}, 92);
  bracos(cr, v, v.roupa, 12, 76);
  // A-line dress.
  cairo_move_to(cr, 35, 41);
  cairo_line_to(cr, 53, 41);
  cairo_curve_to(cr, 58, 56, 62, 80, 66, 96);
  cairo_line_to(cr, 22, 96);
  cairo_curve_to(cr, 26, 80, 30, 56, 35, 41);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa, LINHA);
  cor(cr, v.roupa2);
  cairo_rectangle(cr, 33, 62, 22, 4);
  cairo_fill(cr);
  pescoco(cr, v);
  rosto(cr, v);
  // Fringe.
  cairo_move_to(cr, 31, 24);
  cairo_curve_to(cr, 31, 12, 40, 10, 46, 11);
  cairo_curve_to(cr, 52, 12, 58, 16, 57, 24);
  cairo_curve_to(cr, 50, 18, 40, 17, 31, 24);
  cairo_close_path(cr);
  pintaContorno(cr, v.cabelo, LINHA);
}

void homem(cairo_t* cr, const Visual& v) {
  pernas(cr, v, v.roupa2, 78);
  bracos(cr, v, v.roupa, 15, 80);
  // Straight shirt with broad shoulders.
  cairo_move_to(cr, 28, 48);
  cairo_curve_to(cr, 28, 42, 32, 40, 38, 40);
  cairo_line_to(cr, 50, 40);
  cairo_curve_to(cr, 56, 40, 60, 42, 60, 48);
  cairo_line_to(cr, 58, 82);
  cairo_line_to(cr, 30, 82);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa, LINHA);
  // Collar and buttons.
  cor(cr, paleta::BRANCO);
  cairo_move_to(cr, 38, 40);
  cairo_line_to(cr, 44, 48);
  cairo_line_to(cr, 50, 40);
  cairo_close_path(cr);
  // Keeps the triangle in the path so the same shape can be outlined with a finer pen than LINHA.
  cairo_fill_preserve(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Both buttons share one path, and Cairo joins the arcs with a straight line. It encloses no
  // area, so a fill shows two clean dots, while a stroke would show the line.
  cairo_arc(cr, 44, 58, 1.4, 0, 2 * M_PI);
  cairo_arc(cr, 44, 68, 1.4, 0, 2 * M_PI);
  cairo_fill(cr);
  pescoco(cr, v);
  rosto(cr, v);
  // Short crop hugging the head.
  cairo_move_to(cr, 30.5, 25);
  cairo_curve_to(cr, 29, 10, 38, 9, 44, 9);
  cairo_curve_to(cr, 52, 9, 59, 11, 57.5, 25);
  cairo_curve_to(cr, 55, 19, 50, 17, 44, 17);
  cairo_curve_to(cr, 38, 17, 33, 19, 30.5, 25);
  cairo_close_path(cr);
  pintaContorno(cr, v.cabelo, LINHA);
}

void mulherTrans(cairo_t* cr, const Visual& v) {
  pernas(cr, v, {-1, 0, 0}, 90);
  bracos(cr, v, v.roupa, 11, 76);
  // Flared skirt under a fitted top.
  cairo_move_to(cr, 33, 64);
  cairo_line_to(cr, 55, 64);
  cairo_line_to(cr, 68, 94);
  cairo_curve_to(cr, 52, 98, 36, 98, 20, 94);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa2, LINHA);
  // Painted after the skirt so that its lower edge at 66 covers the waistband at 64.
  cairo_move_to(cr, 34, 41);
  cairo_line_to(cr, 54, 41);
  cairo_line_to(cr, 55, 66);
  cairo_line_to(cr, 33, 66);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa, LINHA);
  pescoco(cr, v);
  rosto(cr, v);
  // High bun and side locks to the chin.
  cairo_arc(cr, 44, 6, 7, 0, 2 * M_PI);
  pintaContorno(cr, v.cabelo, LINHA);
  cairo_move_to(cr, 30, 34);
  cairo_curve_to(cr, 27, 16, 34, 11, 44, 11);
  cairo_curve_to(cr, 54, 11, 61, 16, 58, 34);
  // From here the path turns back along the inner hairline, which leaves the face open between two
  // locks 3 px wide at the tips.
  cairo_line_to(cr, 55, 34);
  cairo_curve_to(cr, 55, 24, 50, 19, 44, 18);
  cairo_curve_to(cr, 38, 19, 33, 24, 33, 34);
  cairo_close_path(cr);
  pintaContorno(cr, v.cabelo, LINHA);
}

void homemTrans(cairo_t* cr, const Visual& v) {
  pernas(cr, v, v.roupa2, 80);
  bracos(cr, v, v.roupa, 14, 80);
  // Open jacket over a white tee.
  cairo_move_to(cr, 29, 48);
  cairo_curve_to(cr, 29, 42, 33, 40, 38, 40);
  cairo_line_to(cr, 50, 40);
  cairo_curve_to(cr, 55, 40, 59, 42, 59, 48);
  cairo_line_to(cr, 58, 84);
  cairo_line_to(cr, 30, 84);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa, LINHA);
  // The jacket is one closed shape; this white strip painted over it makes it look open.
  cairo_rectangle(cr, 39, 41, 10, 43);
  pintaContorno(cr, paleta::BRANCO, 1.5);
  pescoco(cr, v);
  rosto(cr, v);
  // Sideburns under a cap worn with the brim to the side.
  for (double x : {30.5, 53.5}) {
    retanguloRedondo(cr, x, 14, 4, 12, 2);
    pintaContorno(cr, v.cabelo, 1.6);
  }
  // Drawn after the sideburns to cover their tops, which start at 14.
  cairo_move_to(cr, 30, 19);
  cairo_curve_to(cr, 29, 6, 38, 3, 44, 3);
  cairo_curve_to(cr, 52, 3, 59, 6, 58, 19);
  cairo_curve_to(cr, 50, 16, 38, 16, 30, 19);
  cairo_close_path(cr);
  pintaContorno(cr, paleta::CORAL, LINHA);
  retanguloRedondo(cr, 15, 15, 22, 6, 3);
  pintaContorno(cr, paleta::CORAL, LINHA);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 44, 3.5, 2.5, 0, 2 * M_PI);
  pintaContorno(cr, paleta::CORAL, 1.5);
}

void genderqueer(cairo_t* cr, const Visual& v) {
  pernas(cr, v, v.roupa2, 76);
  bracos(cr, v, v.roupa, 13, 78);
  // Overalls over a striped tee.
  cairo_move_to(cr, 30, 47);
  cairo_curve_to(cr, 30, 42, 34, 40, 38, 40);
  cairo_line_to(cr, 50, 40);
  cairo_curve_to(cr, 54, 40, 58, 42, 58, 47);
  cairo_line_to(cr, 57, 80);
  cairo_line_to(cr, 31, 80);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa, LINHA);
  cor(cr, paleta::LAVANDA);
  // Stripes at y = 47, 53 and 59. The bib starts at 58 and is painted next, so the last stripe
  // shows only at the sides.
  for (double y = 47; y < 62; y += 6) cairo_rectangle(cr, 31, y, 26, 3);
  cairo_fill(cr);
  cairo_move_to(cr, 34, 58);
  cairo_line_to(cr, 54, 58);
  cairo_line_to(cr, 56, 82);
  cairo_line_to(cr, 32, 82);
  cairo_close_path(cr);
  pintaContorno(cr, v.roupa2, LINHA);
  cairo_set_line_width(cr, 3);
  cor(cr, v.roupa2);
  linha(cr, 36, 58, 35, 42);
  linha(cr, 52, 58, 53, 42);
  cairo_stroke(cr);
  pescoco(cr, v);
  rosto(cr, v);
  // Undercut: shaved on one side, a tall swoop on the other.
  cor(cr, v.cabelo, 0.35);
  // With the line back to the centre this makes a wedge over the upper left of the head, the
  // shaved side.
  cairo_arc(cr, 44, 25, 12, M_PI * 1.05, M_PI * 1.5);
  cairo_line_to(cr, 44, 25);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 35, 20);
  cairo_curve_to(cr, 34, 10, 42, 2, 51, 2);
  cairo_curve_to(cr, 60, 2, 66, 8, 63, 15);
  cairo_curve_to(cr, 61, 18, 58, 18, 58, 21);
  cairo_line_to(cr, 57.5, 27);
  cairo_curve_to(cr, 56, 21, 50, 18, 44, 18);
  cairo_curve_to(cr, 40, 18, 37, 19, 35, 20);
  cairo_close_path(cr);
  pintaContorno(cr, v.cabelo, LINHA);
  // Strands sweeping to one side, so it reads as hair and not a hat.
  cor(cr, mistura(v.cabelo, paleta::BRANCO, 0.35));
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 40, 15);
  cairo_curve_to(cr, 42, 8, 50, 5, 58, 8);
  cairo_move_to(cr, 46, 16);
  cairo_curve_to(cr, 49, 11, 55, 10, 60, 13);
  cairo_stroke(cr);
  cor(cr, paleta::TINTA, 0.5);
  for (double y : {21.0, 24.0, 27.0}) {
    cairo_move_to(cr, 32, y);
    cairo_line_to(cr, 35, y - 1);
  }
  cairo_stroke(cr);
}

// Paints n equal bands over the square around the circle and relies on the caller's clip to make
// them round. With raio 14 and five colours a band is 5.6 px high; the extra 0.6 runs under the
// next band so no seam shows between them. n must not be zero.
void listras(cairo_t* cr, double cx, double cy, double raio, const Cor* cores, int n) {
  double altura = 2 * raio / n;
  for (int i = 0; i < n; i++) {
    cor(cr, cores[i]);
    cairo_rectangle(cr, cx - raio, cy - raio + i * altura, 2 * raio, altura + 0.6);
    cairo_fill(cr);
  }
}

// Like the other two symbols, only builds a path around the origin, in fractions of r. Stroking is
// left to desenhaInsignia, which may need to stroke the same path twice.
void simboloFeminino(cairo_t* cr, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, -0.2 * r, 0.3 * r, 0, 2 * M_PI);
  linha(cr, 0, 0.1 * r, 0, 0.68 * r);
  linha(cr, -0.22 * r, 0.42 * r, 0.22 * r, 0.42 * r);
}

void simboloMasculino(cairo_t* cr, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, -0.14 * r, 0.14 * r, 0.3 * r, 0, 2 * M_PI);
  // Offset from the ring's centre to its edge at 45 degrees, so the arrow starts on the ring: with
  // r = 14 it is about 2.97, and the shaft begins near (1, -1).
  double k = 0.3 * r * M_SQRT1_2;
  linha(cr, -0.14 * r + k, 0.14 * r - k, 0.5 * r, -0.5 * r);
  linha(cr, 0.5 * r, -0.5 * r, 0.16 * r, -0.5 * r);
  linha(cr, 0.5 * r, -0.5 * r, 0.5 * r, -0.16 * r);
}

void simboloGenderqueer(cairo_t* cr, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0.3 * r, 0.28 * r, 0, 2 * M_PI);
  linha(cr, 0, 0.02 * r, 0, -0.7 * r);
  linha(cr, -0.22 * r, -0.62 * r, 0.22 * r, -0.3 * r);
  linha(cr, 0.22 * r, -0.62 * r, -0.22 * r, -0.3 * r);
}

}  // namespace

void desenhaInsignia(cairo_t* cr, Categoria id, double cx, double cy, double raio) {
  const Cor trans[5] = {paleta::TRANS_AZUL, paleta::TRANS_ROSA, paleta::BRANCO, paleta::TRANS_ROSA,
                        paleta::TRANS_AZUL};
  const Cor gq[3] = {paleta::GQ_LILAS, paleta::BRANCO, paleta::GQ_VERDE};
  cairo_save(cr);
  // The path is not part of what cairo_save stores, so a leftover one would be joined to the
  // circle.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, raio, 0, 2 * M_PI);
  cairo_save(cr);
  // The circle stays in the path for the plain fills below. With stripes it joins the first band's
  // fill, so the first colour floods the disc and the later bands paint over it.
  cairo_clip_preserve(cr);
  Cor simbolo = paleta::BRANCO;
  switch (id) {
    case Categoria::MULHER:
      cor(cr, paleta::CORAL);
      cairo_fill(cr);
      break;
    case Categoria::HOMEM:
      cor(cr, paleta::MARINHO);
      cairo_fill(cr);
      break;
    case Categoria::MULHER_TRANS:
    case Categoria::HOMEM_TRANS:
      listras(cr, cx, cy, raio, trans, 5);
      simbolo = paleta::TINTA;
      break;
    case Categoria::NENHUMA: break;
    case Categoria::GENDERQUEER:
      listras(cr, cx, cy, raio, gq, 3);
      simbolo = paleta::TINTA;
      break;
  }
  cairo_new_path(cr);
  // Drops the clip before the rim is stroked; otherwise the outer half of that line would be cut
  // off.
  cairo_restore(cr);
  cairo_arc(cr, cx, cy, raio, 0, 2 * M_PI);
  cor(cr, paleta::TINTA);
  // The floor of 1.5 keeps the rim visible on small badges; at raio 14 the width is 1.96.
  cairo_set_line_width(cr, std::max(1.5, raio * 0.14));
  cairo_stroke(cr);

  cairo_translate(cr, cx, cy);
  if (id == Categoria::MULHER || id == Categoria::MULHER_TRANS) simboloFeminino(cr, raio);
  if (id == Categoria::HOMEM || id == Categoria::HOMEM_TRANS) simboloMasculino(cr, raio);
  if (id == Categoria::GENDERQUEER) simboloGenderqueer(cr, raio);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Comparing red alone is enough, since simbolo is either white (255) or TINTA (44).
  if (simbolo.r == paleta::TINTA.r) {
    // A light halo keeps the dark symbol readable over any stripe.
    cor(cr, paleta::BRANCO);
    cairo_set_line_width(cr, raio * 0.34);
    // Keeps the symbol's path for the narrower stroke below. At raio 14 the widths are 4.76 and
    // 2.38, so about 1.2 px of halo shows on each side.
    cairo_stroke_preserve(cr);
  }
  cor(cr, simbolo);
  cairo_set_line_width(cr, raio * 0.17);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// x and y place the origin of the design coordinates, near the top left of the figure, not the
// feet. Line widths grow with escala too.
void desenhaPessoa(cairo_t* cr, Categoria id, double x, double y, double escala) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, escala, escala);
  Visual v = visualDe(id);
  switch (id) {
    case Categoria::MULHER: mulher(cr, v); break;
    case Categoria::HOMEM: homem(cr, v); break;
    case Categoria::MULHER_TRANS: mulherTrans(cr, v); break;
    case Categoria::HOMEM_TRANS: homemTrans(cr, v); break;
    case Categoria::GENDERQUEER: genderqueer(cr, v); break;
    case Categoria::NENHUMA: break;
  }
  // Badge tail pointing at the head, then the badge.
  cairo_move_to(cr, 66, 26);
  // The two ends of this open path lie inside the white disc drawn next, so only the tip at (60,
  // 34) sticks out.
  cairo_line_to(cr, 60, 34);
  cairo_line_to(cr, 72, 30);
  pintaContorno(cr, paleta::BRANCO, 1.8);
  cairo_arc(cr, 80, 19, 16.5, 0, 2 * M_PI);
  cor(cr, paleta::BRANCO);
  cairo_fill_preserve(cr);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  // Radius 14 inside the disc of 16.5 leaves a white rim around the badge.
  desenhaInsignia(cr, id, 80, 19, 14);
  cairo_restore(cr);
}
