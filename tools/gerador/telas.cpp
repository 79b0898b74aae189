// The five backgrounds, each the size of the screen. The game writes black text on some of them, so
// those places stay clear and light.
#include <cmath>
#include <iterator>

#include "Regras.h"
#include "gerador.h"

using paleta::Cor;

namespace {

// Covers the whole surface, so it has to come before anything else on a screen.
void fundoListrado(cairo_t* cr, Cor base) {
  cor(cr, base);
  cairo_paint(cr);
  cor(cr, mistura(base, paleta::BRANCO, 0.16));
  // Stripes at 45 degrees, from the bottom edge to the top.
  for (double x = -ALTURA_TELA; x < LARGURA_TELA; x += 56) {
    // The foot of each stripe is 24 wide, with 32 of base colour before the next. The top lies
    // ALTURA_TELA further right, which makes the 45 degrees, and is why the loop starts that far
    // left of the screen: otherwise the top left corner would stay bare.
    cairo_move_to(cr, x, ALTURA_TELA);
    cairo_line_to(cr, x + 24, ALTURA_TELA);
    cairo_line_to(cr, x + ALTURA_TELA + 24, 0);
    cairo_line_to(cr, x + ALTURA_TELA, 0);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
}

// A title banner: shadow, rounded box, then outlined white letters centred in it.
void faixa(cairo_t* cr, double x, double y, double w, double h, const std::string& texto,
           double tamanho, Cor c) {
  // The shadow is the same shape moved by (4, 5) and drawn first, so that the box leaves only its
  // edge showing.
  retanguloRedondo(cr, x + 4, y + 5, w, h, 16);
  cor(cr, paleta::TINTA, 0.25);
  cairo_fill(cr);
  retanguloRedondo(cr, x, y, w, h, 16);
  pintaContorno(cr, c, 3);
  usaFonte(cr, Fonte::Titulo, tamanho);
  // The text starts at its baseline, so it is set a little below the middle of the box: at size
  // 36, about 13 lower. The font must be set before the width is measured.
  cairo_move_to(cr, x + w / 2 - largura(cr, texto) / 2, y + h / 2 + tamanho * 0.36);
  cairo_text_path(cr, texto.c_str());
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The stroke is 5 wide, half of it inside the letters. Filling the same path afterwards covers
  // that half and leaves a dark edge of 2.5; filling first would thin the letters.
  cairo_stroke_preserve(cr);
  cor(cr, paleta::BRANCO);
  cairo_fill(cr);
}

// A panel with its shadow. The corner radius of 14 is repeated by the clips in telaIdentidade and
// telaGameOver, so change them together.
void cartao(cairo_t* cr, double x, double y, double w, double h, Cor c = paleta::PAPEL) {
  retanguloRedondo(cr, x + 3, y + 4, w, h, 14);
  cor(cr, paleta::TINTA, 0.2);
  cairo_fill(cr);
  retanguloRedondo(cr, x, y, w, h, 14);
  pintaContorno(cr, c, 2.5);
}

// The font and colour stay set on cr afterwards, so code that draws text in another way sets its
// own first.
void texto(cairo_t* cr, Fonte f, double tamanho, const std::string& t, double x, double y,
           Alinha a = ESQ, Cor c = paleta::TINTA) {
  usaFonte(cr, f, tamanho);
  cor(cr, c);
  escreve(cr, t, x, y, a);
}

// A horizontal arrow with its tip at (x1, y). It points right when x1 is greater than x0 and left
// otherwise.
void seta(cairo_t* cr, double x0, double y, double x1, Cor c) {
  // The sign turns the head round: from 396 to 340, d is -1 and the head starts at 352. The head
  // is 12 long, so the ends should be further apart than that.
  double d = x1 > x0 ? 1 : -1;
  cairo_move_to(cr, x0, y - 5);
  cairo_line_to(cr, x1 - d * 12, y - 5);
  cairo_line_to(cr, x1 - d * 12, y - 12);
  cairo_line_to(cr, x1, y);
  cairo_line_to(cr, x1 - d * 12, y + 12);
  cairo_line_to(cr, x1 - d * 12, y + 5);
  cairo_line_to(cr, x0, y + 5);
  cairo_close_path(cr);
  pintaContorno(cr, c, 2.5);
}

void planta(cairo_t* cr, double x, double y) {
  const Cor folha{80, 170, 110}, folha2{56, 140, 90};
  // Directions in radians, where -pi/2 is straight up. Each leaf is drawn upright and turned by
  // the difference: -1.5 hardly leans, -2.4 leans well to the left.
  double angulos[] = {-2.4, -1.9, -1.5, -1.1, -0.7};
  for (int i = 0; i < 5; i++) {
    double a = angulos[i];
    cairo_save(cr);
    cairo_translate(cr, x + 30, y + 40);
    cairo_rotate(cr, a + M_PI / 2);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -14, -20, -10, -44, 0, -56);
    cairo_curve_to(cr, 10, -44, 14, -20, 0, 0);
    // Cairo's restore brings back the transform but keeps the path, so the leaf stays turned while
    // it is painted in the screen's own units.
    cairo_restore(cr);
    pintaContorno(cr, i % 2 ? folha : folha2, 2);
  }
  // The pot comes after the leaves and hides where they meet, and its rim comes after the pot.
  cairo_move_to(cr, x + 8, y + 36);
  cairo_line_to(cr, x + 52, y + 36);
  cairo_line_to(cr, x + 46, y + 76);
  cairo_line_to(cr, x + 14, y + 76);
  cairo_close_path(cr);
  pintaContorno(cr, paleta::CORAL, 2.5);
  cairo_rectangle(cr, x + 4, y + 32, 52, 10);
  pintaContorno(cr, mistura(paleta::CORAL, paleta::TINTA, 0.2), 2.5);
}

// Ten corners 36 degrees apart, starting at the top, alternate between r and 0.45 r: with r = 20
// the inner ones lie 9 from the centre.
void estrela(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 10; i++) {
    double a = -M_PI / 2 + i * M_PI / 5;
    double rr = i % 2 ? r * 0.45 : r;
    if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  pintaContorno(cr, paleta::SOL, 2.5);
}

// (x, y) is the middle of the foot, and the post rises from there. The foot is drawn last, over
// the bottom of the post.
void poste(cairo_t* cr, double x, double y) {
  cairo_rectangle(cr, x - 3, y - 40, 6, 40);
  pintaContorno(cr, {210, 170, 60}, 2);
  cairo_arc(cr, x, y - 42, 6, 0, 2 * M_PI);
  pintaContorno(cr, paleta::SOL, 2);
  retanguloRedondo(cr, x - 11, y - 4, 22, 8, 4);
  pintaContorno(cr, {210, 170, 60}, 2);
}

// Joins two posts given by the y of their feet, from 36 above one to 36 above the other, which is
// just under their knobs. All the points share x, so the rope runs straight down the screen.
void corda(cairo_t* cr, double x, double y0, double y1) {
  cairo_move_to(cr, x, y0 - 36);
  cairo_curve_to(cr, x + 0, y0 - 10, x + 0, y1 - 60, x, y1 - 36);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cor(cr, paleta::TINTA);
  cairo_set_line_width(cr, 7);
  // The dark line of 7 stays under the red one of 4 and shows as an edge of 1.5 on each side.
  // Keeping the path lets both use it.
  cairo_stroke_preserve(cr);
  cor(cr, {214, 60, 76});
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// A rule's number in the instructions' words, so that the screens tell what Regras.h says:
// spelt out up to ten, in the gender of what it counts, digits beyond.
std::string porExtenso(int n, bool feminino) {
  // The position in the table is the number itself, from zero to ten.
  const char* const palavras[] = {"zero", "um",   "dois", "três", "quatro", "cinco",
                                  "seis", "sete", "oito", "nove", "dez"};
  // Among these numbers only one and two change with gender in Portuguese.
  if (n == 1 && feminino) return "uma";
  if (n == 2 && feminino) return "duas";
  // The range test comes before the table is read, so a negative number is written in digits as
  // well.
  return n >= 0 && n <= 10 ? palavras[n] : std::to_string(n);
}

// Only 1 takes the singular; zero takes the plural, as in "0 pontos".
std::string conforme(int n, const std::string& singular, const std::string& plural) {
  return n == 1 ? singular : plural;
}

// At the start of a sentence; the words above begin with a plain letter.
std::string maiuscula(std::string t) {
  // Only plain a to z is changed. A digit stays as it is, and so does the first byte of an
  // accented letter in UTF-8.
  if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 'a' + 'A');
  return t;
}

// Ends a screen and releases both s and cr, so the caller must not use them afterwards. The
// context goes first, so that drawing is finished when paraImagem reads the pixels.
Imagem fecha(const std::string& nome, cairo_surface_t* s, cairo_t* cr) {
  cairo_destroy(cr);
  Imagem im = paraImagem(nome, s, false);
  cairo_surface_destroy(s);
  return im;
}

// The play screen without its moving parts. The runner and the panels are placed from the same
// constants that the game's pictures and score use, so they follow when the layout changes.
Imagem telaJogo() {
  cairo_surface_t* s = superficie(LARGURA_TELA, ALTURA_TELA);
  cairo_t* cr = cairo_create(s);
  // Floor tiles.
  const Cor piso{252, 240, 220}, piso2{244, 228, 204};
  cor(cr, piso);
  cairo_paint(cr);
  cor(cr, piso2);
  for (int fila = 0; fila < 16; fila++)
    for (int col = 0; col < 22; col++)
      if ((fila + col) % 2 == 0) cairo_rectangle(cr, col * 40 - 20, fila * 40 + 4, 40, 40);
  // All the tiles are gathered in one path and filled at once. The grid starts 20 left of the
  // screen, so the first column is cut in half.
  cairo_fill(cr);
  // Runner under the queue.
  cairo_rectangle(cr, X_FILA - 16, 30, LARGURA_PESSOA + 32, ALTURA_TELA);
  // A height of ALTURA_TELA from y = 30 puts the lower outline off the screen, so the runner seems
  // to go on below it.
  pintaContorno(cr, {132, 118, 178}, 2.5);
  cor(cr, {236, 208, 120});
  cairo_set_line_width(cr, 2);
  // Dashes of 8 with gaps of 6.
  const double traco[] = {8, 6};
  cairo_set_dash(cr, traco, 2, 0);
  cairo_rectangle(cr, X_FILA - 8, 20, LARGURA_PESSOA + 16, 620);
  cairo_stroke(cr);
  // The dash stays in force until it is cleared; without this, every outline drawn below would be
  // dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);
  // Rope barrier along the queue.
  for (double x : {X_FILA - 32, X_FILA + LARGURA_PESSOA + 32}) {
    // Three ropes join four posts, with feet at 120, 220, 320 and 420. The posts are drawn after
    // the ropes and cover their ends.
    for (double y = 120; y < 420; y += 100) corda(cr, x, y, y + 100);
    for (double y = 120; y <= 420; y += 100) poste(cr, x, y);
  }
  // Groove the time bar runs in, seen where the bar has already gone.
  retanguloRedondo(cr, 12, 7, 776, 26, 13);
  cor(cr, {62, 50, 88});
  cairo_fill(cr);
  // Lies in the groove where the time bar hides it, and comes into view as the bar moves on.
  texto(cr, Fonte::Titulo, 11, "TEMPO ESGOTADO", 786 - 8, 25, DIR, {120, 104, 150});
  // Score panel under the game's "SCORE: n".
  cartao(cr, X_SCORE - 12, Y_SCORE - 14, 212, 48);
  estrela(cr, X_SCORE + 176, Y_SCORE + 10, 13);
  // Error panel behind the two boxes.
  cartao(cr, X_ERRO1 - 14, Y_ERRO - 34, X_ERRO2 + LADO_ERRO - X_ERRO1 + 28, 100);
  // Centred between the left side of the first box and the right side of the second, as the panel
  // is.
  texto(cr, Fonte::Titulo, 13, "ERROS", (X_ERRO1 + X_ERRO2 + LADO_ERRO) / 2, Y_ERRO - 10, CENTRO);
  // Keys under the queue, pointing at the doors.
  desenhaTecla(cr, "A", 344, 470, 50);
  desenhaTecla(cr, "D", 406, 470, 50);
  // The two arrows mirror each other about x = 400, leftwards under A and rightwards under D.
  seta(cr, 396, 546, 340, paleta::SOL);
  seta(cr, 404, 546, 460, paleta::SOL);
  planta(cr, 30, 326);
  planta(cr, 710, 326);
  return fecha(arquivo::telaJogo, s, cr);
}

// A small door sign with its caption, used to teach the two kinds.
void placaPequena(cairo_t* cr, bool homens, int variante, double x, double y) {
  desenhaPlaca(cr, homens, variante, x, y, 0.55);
}

// The instructions: a card for each choice of door with the people who use it, the keys and rules
// below, and the buttons last. The points and the error limit are taken from Regras.h, so the text
// changes with the rules; the names and the places are fixed here.
Imagem telaInstrucoes() {
  cairo_surface_t* s = superficie(LARGURA_TELA, ALTURA_TELA);
  cairo_t* cr = cairo_create(s);
  fundoListrado(cr, {150, 212, 226});
  faixa(cr, 150, 12, 500, 64, "FILA DO BANHEIRO", 36, paleta::MARINHO);
  texto(cr, Fonte::Negrito, 19, "Mande quem está na frente da fila para a porta certa!", 400, 106,
        CENTRO);

  // Who goes where.
  cartao(cr, 16, 120, 292, 206);
  texto(cr, Fonte::Titulo, 15, "BANHEIRO FEMININO", 162, 146, CENTRO, {200, 46, 80});
  desenhaPessoa(cr, Categoria::MULHER, 22, 160);
  desenhaPessoa(cr, Categoria::MULHER_TRANS, 122, 160);
  texto(cr, Fonte::Negrito, 14, "Mulher", 66, 306, CENTRO);
  texto(cr, Fonte::Negrito, 14, "Mulher trans", 166, 306, CENTRO);
  // Shows all three variants of the sign, numbered from 1, one every 54 pixels, so that players
  // learn each of them.
  for (int i = 0; i < 3; i++) placaPequena(cr, false, i + 1, 252, 156 + i * 54);

  cartao(cr, 318, 120, 164, 206);
  texto(cr, Fonte::Titulo, 15, "QUALQUER UMA", 400, 146, CENTRO, {90, 60, 160});
  desenhaPessoa(cr, Categoria::GENDERQUEER, 352, 160);
  texto(cr, Fonte::Negrito, 14, "Pessoa genderqueer", 400, 306, CENTRO);

  cartao(cr, 492, 120, 292, 206);
  texto(cr, Fonte::Titulo, 15, "BANHEIRO MASCULINO", 638, 146, CENTRO, {30, 90, 170});
  desenhaPessoa(cr, Categoria::HOMEM, 566, 160);
  desenhaPessoa(cr, Categoria::HOMEM_TRANS, 666, 160);
  texto(cr, Fonte::Negrito, 14, "Homem", 610, 306, CENTRO);
  texto(cr, Fonte::Negrito, 14, "Homem trans", 710, 306, CENTRO);
  for (int i = 0; i < 3; i++) placaPequena(cr, true, i + 1, 506, 156 + i * 54);

  // Keys and rules.
  cartao(cr, 16, 336, 768, 124);
  desenhaTecla(cr, "A", 34, 346, 40);
  texto(cr, Fonte::Negrito, 18, "manda para a porta da esquerda", 84, 372);
  desenhaTecla(cr, "D", 424, 346, 40);
  texto(cr, Fonte::Negrito, 18, "manda para a porta da direita", 474, 372);
  estrela(cr, 46, 403, 9);
  // With PONTOS at 1 the sentence ends in "vale 1 ponto.", with 10 in "vale 10 pontos."
  texto(cr, Fonte::Texto, 16,
        "Cada pessoa na porta certa vale " + std::to_string(PONTOS) +
            conforme(PONTOS, " ponto.", " pontos."),
        64, 409);
  // A small copy of an error box with its red cross, standing as the bullet of the line about
  // errors.
  cairo_rectangle(cr, 38, 420, 16, 16);
  pintaContorno(cr, paleta::BRANCO, 2);
  cor(cr, {232, 56, 64});
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 42, 424);
  cairo_line_to(cr, 50, 432);
  cairo_move_to(cr, 50, 424);
  cairo_line_to(cr, 42, 432);
  cairo_stroke(cr);
  // A limit of 3 gives "Três erros", one of 12 gives "12 erros". The number opens the sentence,
  // hence maiuscula.
  texto(cr, Fonte::Texto, 16,
        maiuscula(porExtenso(LIMITE_ERROS, false)) + conforme(LIMITE_ERROS, " erro", " erros") +
            ", ou a barra de tempo chegar ao fim, terminam o jogo.",
        64, 433);
  texto(cr, Fonte::Negrito, 16, "!", 46, 457, CENTRO, {232, 56, 64});
  texto(cr, Fonte::Texto, 16,
        "A cada fase as portas trocam de lugar, de placa e de cor: leia as placas!", 64, 457);

  botaoComecar(cr);
  botaoIdentidades(cr);
  // The two words and the tip of the arrow all end 18 left of the button, so they move with it.
  texto(cr, Fonte::Negrito, 14, "Conheça as", X_BOTAO2 - 18, Y_BOTAO2 + 32, DIR);
  texto(cr, Fonte::Negrito, 14, "identidades", X_BOTAO2 - 18, Y_BOTAO2 + 50, DIR);
  seta(cr, 560, Y_BOTAO2 + 68, X_BOTAO2 - 18, paleta::SOL);
  texto(cr, Fonte::Texto, 14, "Esc: sair", 24, 584);
  return fecha(arquivo::telaInstrucoes, s, cr);
}

// One row of the identities screen. The texts point at string literals, so there is nothing to
// release.
struct Explicacao {
  Categoria id;
  const char* nome;
  const char* texto;
  int portas;  // 1 women's, 2 men's, 3 either
};

// Explains each person of the queue in a row of its own: figure, name, text and the signs of the
// doors they may use.
Imagem telaIdentidade() {
  cairo_surface_t* s = superficie(LARGURA_TELA, ALTURA_TELA);
  cairo_t* cr = cairo_create(s);
  fundoListrado(cr, {196, 182, 236});
  faixa(cr, 16, 14, 620, 60, "QUEM É QUEM NA FILA", 30, paleta::LAVANDA);
  usaFonte(cr, Fonte::Negrito, 16);
  cor(cr, paleta::TINTA);
  // The count comes from the table, so the sentence follows it: five entries give "cinco pessoas".
  // The rows below are written by hand, so a new entry in FAIXAS also needs one in itens.
  const int pessoas = static_cast<int>(std::size(FAIXAS));
  paragrafo(cr,
            "Cada pessoa usa o banheiro do gênero com que se identifica. Conheça as " +
                porExtenso(pessoas, true) + " pessoas da fila e a porta de cada uma.",
            24, 104, 600, 21);
  botaoInicio(cr);
  texto(cr, Fonte::Negrito, 13, "voltar", X_BOTAO + 37, Y_BOTAO + 110, CENTRO);

  const Explicacao itens[5] = {
      {Categoria::MULHER, "Mulher",
       "Uma mulher que foi registrada como menina ao nascer (mulher cisgênero). Usa o "
       "banheiro feminino.",
       1},
      {Categoria::HOMEM, "Homem",
       "Um homem que foi registrado como menino ao nascer (homem cisgênero). Usa o banheiro "
       "masculino.",
       2},
      {Categoria::MULHER_TRANS, "Mulher trans",
       "Uma mulher que foi registrada como menino ao nascer. Ela é mulher e, como as outras "
       "mulheres, usa o banheiro feminino.",
       1},
      {Categoria::HOMEM_TRANS, "Homem trans",
       "Um homem que foi registrado como menina ao nascer. Ele é homem e, como os outros "
       "homens, usa o banheiro masculino.",
       2},
      {Categoria::GENDERQUEER, "Pessoa genderqueer",
       "Alguém cujo gênero não cabe só em \xe2\x80\x9chomem\xe2\x80\x9d ou "
       "\xe2\x80\x9cmulher\xe2\x80\x9d: pode ser os dois, nenhum ou algo entre eles. "
       "Neste jogo, pode usar qualquer porta.",
       3},
  };
  for (int i = 0; i < 5; i++) {
    const Explicacao& e = itens[i];
    // Rows are 86 apart and cards 80 high, which leaves 6 between them. The fifth ends at 594, so
    // another row would need tighter spacing.
    double y = 170 + i * 86;
    cartao(cr, 16, y, 768, 80);
    // The clip has the card's own shape and cuts off what the figure has beyond it. Cairo can only
    // narrow a clip, so the save and restore are what lift it again for the text.
    cairo_save(cr);
    retanguloRedondo(cr, 16, y, 768, 80, 14);
    cairo_clip(cr);
    desenhaPessoa(cr, e.id, 26, y + 4, 0.64);
    cairo_restore(cr);
    texto(cr, Fonte::Titulo, 17, e.nome, 102, y + 25);
    usaFonte(cr, Fonte::Texto, 14.5);
    cor(cr, paleta::TINTA);
    paragrafo(cr, e.texto, 102, y + 46, 560, 18);
    // Where this person may go.
    if (e.portas == 3) {
      desenhaPlaca(cr, false, 1, 680, y + 6, 0.5);
      desenhaPlaca(cr, true, 1, 726, y + 6, 0.5);
      texto(cr, Fonte::Negrito, 12, "qualquer uma", 726, y + 66, CENTRO);
    } else {
      // Only 1 and 2 get here, and h picks both the sign and its caption.
      bool h = e.portas == 2;
      desenhaPlaca(cr, h, 1, 708, y + 6, 0.5);
      texto(cr, Fonte::Negrito, 12, h ? "masculino" : "feminino", 726, y + 66, CENTRO);
    }
  }
  return fecha(arquivo::telaIdentidade, s, cr);
}

// The closing screen: the game writes the score in the card and has its button over the one drawn
// here.
Imagem telaGameOver() {
  cairo_surface_t* s = superficie(LARGURA_TELA, ALTURA_TELA);
  cairo_t* cr = cairo_create(s);
  fundoListrado(cr, {255, 190, 160});
  faixa(cr, 40, 40, 560, 76, "FIM DE JOGO", 44, paleta::CORAL);
  texto(cr, Fonte::Negrito, 22, "A fila não para! Que tal mais uma rodada?", 320, 160, CENTRO);
  botaoInicio(cr);
  texto(cr, Fonte::Negrito, 13, "jogar de novo", X_BOTAO + 37, Y_BOTAO + 110, CENTRO);
  // A card around the final score the game writes.
  const int xp = X_SCORE_FINAL, yp = Y_SCORE_FINAL;
  cartao(cr, xp - 100, yp - 78, 200, 130);
  texto(cr, Fonte::Titulo, 16, "PONTUAÇÃO", xp, yp - 42, CENTRO);
  retanguloRedondo(cr, xp - 80, yp - 12, 160, 44, 10);
  pintaContorno(cr, paleta::BRANCO, 2);
  // The stars come after the card because they sit on its upper corners.
  estrela(cr, xp - 100, yp - 76, 20);
  estrela(cr, xp + 100, yp - 76, 14);
  // Everyone from the queue waves goodbye.
  const Categoria gente[5] = {Categoria::MULHER, Categoria::HOMEM_TRANS, Categoria::GENDERQUEER,
                              Categoria::MULHER_TRANS, Categoria::HOMEM};
  cartao(cr, 30, 210, 390, 350, {200, 236, 226});
  cairo_save(cr);
  // Same shape as the card, so that the floor and the people end at its edge. The floor reaches
  // 570 while the card stops at 560, which hides its lower outline.
  retanguloRedondo(cr, 30, 210, 390, 350, 14);
  cairo_clip(cr);
  cairo_rectangle(cr, 30, 440, 390, 130);
  pintaContorno(cr, {244, 226, 196}, 2.5);
  // Two doors: the women's at x = 80, then the men's at 290, each a frame, a lighter panel inside
  // it and a sign above.
  for (int lado = 0; lado < 2; lado++) {
    double x = lado ? 290 : 80;
    cairo_rectangle(cr, x, 320, 82, 122);
    pintaContorno(cr, mistura({200, 236, 226}, paleta::TINTA, 0.25), 2.5);
    cairo_rectangle(cr, x + 8, 328, 66, 114);
    pintaContorno(cr, paleta::CREME, 2.5);
    desenhaPlaca(cr, lado == 1, 1, x + 21, 268, 0.55);
  }
  // Drawn last, so that they stand in front of the doors, 70 apart from x = 44 to 324.
  for (int i = 0; i < 5; i++) desenhaPessoa(cr, gente[i], 44 + i * 70, 400, 0.9);
  cairo_restore(cr);
  return fecha(arquivo::telaGameOver, s, cr);
}

// The screen behind the countdown. The bubble is centred on the point where the count is written,
// and its inside stays plain and light to keep the black text readable.
Imagem telaTransicao() {
  cairo_surface_t* s = superficie(LARGURA_TELA, ALTURA_TELA);
  cairo_t* cr = cairo_create(s);
  fundoListrado(cr, {124, 204, 196});
  faixa(cr, 300, 60, 360, 70, "PREPARE-SE!", 36, paleta::TURQUESA);
  // Speech bubble holding the countdown the game writes.
  const int xc = LARGURA_TELA / 2 + DX_CONTAGEM, yc = Y_CONTAGEM;
  // The tail is drawn before the round part, which then covers the place where they join.
  cairo_move_to(cr, xc - 34, yc + 30);
  cairo_line_to(cr, 300, 420);
  cairo_line_to(cr, xc - 24, yc + 44);
  pintaContorno(cr, paleta::PAPEL, 3);
  cairo_arc(cr, xc, yc + 12, 48, 0, 2 * M_PI);
  pintaContorno(cr, paleta::PAPEL, 3);
  cairo_arc(cr, xc, yc + 12, 39, 0, 2 * M_PI);
  cor(cr, paleta::AREIA);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  desenhaPessoa(cr, Categoria::MULHER_TRANS, 20, 250, 1.7);
  desenhaPessoa(cr, Categoria::GENDERQUEER, 150, 270, 1.7);
  // Comes after the two big figures, so the card covers whatever of them reaches down to it.
  cartao(cr, 150, 486, 500, 94);
  texto(cr, Fonte::Negrito, 18, "As portas mudam a cada fase: leia as placas!", 400, 516, CENTRO);
  desenhaTecla(cr, "A", 210, 530, 38);
  texto(cr, Fonte::Negrito, 17, "esquerda", 256, 556);
  desenhaTecla(cr, "D", 430, 530, 38);
  texto(cr, Fonte::Negrito, 17, "direita", 476, 556);
  return fecha(arquivo::telaTransicao, s, cr);
}

}  // namespace

// Draws all five screens afresh on each call. Every picture carries its name from arquivo, which
// is how acha finds it for the contact sheet, so a new screen needs a name of its own there.
std::vector<Imagem> desenhaTelas() {
  return {telaTransicao(), telaGameOver(), telaJogo(), telaInstrucoes(), telaIdentidade()};
}
