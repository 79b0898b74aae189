// Writing the files: BMP and PCX through the library itself, the contact sheet and the icons
// as PNG through Cairo.
#include <allegro.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "Textos.h"
#include "gerador.h"

// Copies the picture pixel by pixel into a 24-bit Allegro bitmap and lets save_bmp write it.
// Returns false when the bitmap cannot be created or the file cannot be written. Mask pixels get
// no special treatment here: they are written as the plain colour MASCARA.
bool salvaBmp(const Imagem& im, const std::string& caminho) {
  BITMAP* b = create_bitmap_ex(24, im.w, im.h);
  if (!b) return false;
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++) {
      uint32_t p = im.px[static_cast<size_t>(y) * im.w + x];
      // Pixels are 0xRRGGBB: 0xFF8000 gives 255, 128, 0. The red shift has no mask, so it counts
      // on the top byte being zero. makecol_depth packs for this bitmap's 24 bits, whatever depth
      // the library has set.
      putpixel(b, x, y, makecol_depth(24, p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    }
  bool ok = save_bmp(caminho.c_str(), b, nullptr) == 0;
  destroy_bitmap(b);
  return ok;
}

// Saves the font sheet as an 8-bit PCX. The values in px go out unchanged as palette indices, so a
// reader gets back the same numbers that escreve tests below.
bool salvaPcx(const ImagemFonte& f, const std::string& caminho) {
  BITMAP* b = create_bitmap_ex(8, f.w, f.h);
  if (!b) return false;
  for (int y = 0; y < f.h; y++)
    for (int x = 0; x < f.w; x++) putpixel(b, x, y, f.px[static_cast<size_t>(y) * f.w + x]);
  PALETTE pal;
  // Starting from black also settles index 1, the value that escreve takes as ink. Allegro palette
  // components run from 0 to 63, so 63 is full intensity.
  for (RGB& c : pal) c = {0, 0, 0, 0};
  pal[0] = {63, 63, 63, 0};   // paper: white
  pal[255] = {63, 63, 0, 0};  // cell borders: yellow, as font images usually show them
  bool ok = save_pcx(caminho.c_str(), b, pal) == 0;
  destroy_bitmap(b);
  return ok;
}

// Binary mode keeps bytes that look like line ends from being translated. If the file cannot be
// opened the stream is already failed and write does nothing, so the one test at the end reports
// that case too.
bool salvaArquivo(const std::vector<uint8_t>& dados, const std::string& caminho) {
  std::ofstream f(caminho, std::ios::binary);
  f.write(reinterpret_cast<const char*>(dados.data()), static_cast<std::streamsize>(dados.size()));
  return static_cast<bool>(f);
}

namespace {

// A frame composed the way the game draws: masked pictures, the right wall mirrored.
struct Quadro {
  // px holds w * h pixels row by row, in the same 0xRRGGBB form as Imagem, and starts out black.
  int w, h;
  std::vector<uint32_t> px;
  Quadro(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, 0) {}

  // Copies a picture with its top left corner at (x0, y0). Mask pixels leave the frame as it was,
  // and whatever falls outside the frame is dropped, so a picture may hang over any edge. Later
  // calls cover earlier ones.
  void desenha(const Imagem& im, int x0, int y0, bool espelha = false) {
    for (int y = 0; y < im.h; y++)
      for (int x = 0; x < im.w; x++) {
        // Only the source column is mirrored: in a picture 10 wide, x = 0 reads column 9 and x = 9
        // reads column 0.
        uint32_t p = im.px[static_cast<size_t>(y) * im.w + (espelha ? im.w - 1 - x : x)];
        int tx = x0 + x, ty = y0 + y;
        if (p != MASCARA && tx >= 0 && ty >= 0 && tx < w && ty < h)
          px[static_cast<size_t>(ty) * w + tx] = p;
      }
  }

  // Black text with the game's font, as textout_ex draws it.
  void escreve(const ImagemFonte& f, const std::string& t, int x, int y, bool centro) {
    // Each byte is one glyph. It must be unsigned, or an accented Latin-1 byte such as 0xE1 would
    // give a negative index. There is no range check, so the text may hold only characters that
    // have a cell.
    auto celula = [&](unsigned char c) { return f.celulas[c - ImagemFonte::PRIMEIRO]; };
    // When centro is set, x is the middle of the text rather than its left edge: a text 31 pixels
    // wide starts 15 to the left.
    if (centro) {
      int total = 0;
      for (unsigned char c : t) total += celula(c).w;
      x -= total / 2;
    }
    for (unsigned char c : t) {
      auto cel = celula(c);
      // Only pixels of value 1 are ink; paper and cell borders leave the frame untouched. The test
      // cuts the text at the right and bottom edges alone, so x (after centring) and y must not be
      // negative.
      for (int gy = 0; gy < f.altura; gy++)
        for (int gx = 0; gx < cel.w; gx++)
          if (f.px[static_cast<size_t>(cel.y + gy) * f.w + cel.x + gx] == 1 && x + gx < w &&
              y + gy < h)
            px[static_cast<size_t>(y + gy) * w + x + gx] = 0;
      x += cel.w;
    }
  }
};

// The first picture with the name, or null when there is none. The pointer goes into v and holds
// only while v is not changed.
const Imagem* acha(const std::vector<Imagem>& v, const std::string& nome) {
  for (const Imagem& im : v)
    if (im.nome == nome) return &im;
  return nullptr;
}

// Mask pixels show as a light checkerboard.
cairo_surface_t* paraCairo(int w, int h, const std::vector<uint32_t>& px) {
  // The caller owns the surface returned and must destroy it, as peca does.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  unsigned char* dados = cairo_image_surface_get_data(s);
  // Cairo may pad its rows, so each one is found by the stride in bytes and not by w * 4.
  int passo = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; y++) {
    auto* linha = reinterpret_cast<uint32_t*>(dados + y * passo);
    for (int x = 0; x < w; x++) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      // Squares of 8 pixels: (8, 0) sums to 1 and is the darker shade, (8, 8) sums to 2 and is the
      // lighter.
      if (p == MASCARA) p = ((x / 8 + y / 8) % 2) ? 0xD8D8E0 : 0xF4F4F8;
      linha[x] = p;
    }
  }
  // Cairo has to be told that the pixels were changed behind its back, or it may go on using what
  // it had cached.
  cairo_surface_mark_dirty(s);
  return s;
}

// Lays pieces out from left to right in rows, like words on a page. cr must be set before the
// first call, and is not owned here: whoever created it destroys it.
struct Folha {
  cairo_t* cr = nullptr;
  // (x, y) is the corner of the next piece. alturaLinha is the tallest piece of the open row with
  // its caption, and 0 means that the row is still empty.
  double x = 20, y = 10, alturaLinha = 0;
  static constexpr double LARGURA = 1680, MARGEM = 20;

  // Closes the open row first, so a heading needs no quebra before it.
  void titulo(const std::string& t) {
    quebra();
    y += 16;
    cor(cr, paleta::TINTA);
    usaFonte(cr, Fonte::Titulo, 22);
    ::escreve(cr, t, MARGEM, y + 22);
    y += 40;
  }
  // On an empty row y stays where it is, so calling this twice adds no second gap. After a piece
  // 600 high, alturaLinha is 626 and y moves down by 642.
  void quebra() {
    if (alturaLinha > 0) y += alturaLinha + 16;
    x = MARGEM;
    alturaLinha = 0;
  }
  void peca(const std::string& rotulo, int w, int h, const std::vector<uint32_t>& px,
            double escala) {
    double pw = w * escala, ph = h * escala;
    // Wraps before drawing. With two pieces 800 wide, the second starts at 20 + 800 + 24 = 844 and
    // ends at 1644, within the limit of 1660; a third goes to the next row.
    if (x + pw > LARGURA - MARGEM) quebra();
    cairo_surface_t* s = paraCairo(w, h, px);
    // The scale must reach the picture alone: the frame and the caption after the restore are
    // placed in sheet units.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, escala, escala);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the source is. Enlarged
    // pictures keep hard pixels, reduced ones are smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             escala >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    cairo_rectangle(cr, x - 0.5, y - 0.5, pw + 1, ph + 1);
    cor(cr, {180, 176, 196});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cor(cr, paleta::TINTA);
    usaFonte(cr, Fonte::Negrito, 14);
    ::escreve(cr, rotulo, x, y + ph + 18);
    // Advances by the wider of picture and caption, so that a long name under a small picture does
    // not run into the next one. The font set above has to be in place before the caption is
    // measured.
    x += std::max(pw, largura(cr, rotulo)) + 24;
    // 26 makes room for the caption, whose text sits 18 below the picture.
    alturaLinha = std::max(alturaLinha, ph + 26);
  }
};

}  // namespace

// Composes sample screens in memory, then lays them out with the single pictures and the font on
// one PNG. Returns false when a screen needs a picture that is not in the list, in which case
// nothing is written, or when the PNG cannot be saved.
bool salvaFolhaContatos(const std::vector<Imagem>& imagens, const ImagemFonte& fonte,
                        const std::string& caminho) {
  // A picture that was not drawn fails the sheet instead of standing in for another.
  const Imagem nenhuma;
  // Collects every missing name, so one run reports them all; a picture asked for twice is listed
  // twice.
  std::string faltam;
  auto im = [&](const char* nome) -> const Imagem& {
    if (const Imagem* i = acha(imagens, nome)) return *i;
    faltam += std::string(faltam.empty() ? "" : ", ") + nome;
    return nenhuma;
  };

  // The play screen as the game draws it mid-phase.
  Quadro jogo(LARGURA_TELA, ALTURA_TELA);
  jogo.desenha(im(arquivo::telaJogo), 0, 0);
  const char* fila[8] = {arquivo::homem,  arquivo::mulherTrans, arquivo::genderqueer,
                         arquivo::mulher, arquivo::homemTrans,  arquivo::mulher,
                         arquivo::homem,  arquivo::mulher};
  // Drawn from the back of the queue to the front, so each person overlaps the one behind. Entry 0
  // stands at half the screen's height and each next one PASSO_FILA higher.
  for (int i = 7; i >= 0; i--) jogo.desenha(im(fila[i]), X_FILA, ALTURA_TELA / 2 - PASSO_FILA * i);
  jogo.desenha(im(arquivo::cor1), X_PAREDE_ESQ, Y_PAREDE);
  jogo.desenha(im(arquivo::placaM3), X_PLACA_ESQ, Y_PLACA);
  jogo.desenha(im(arquivo::cor3), X_PAREDE_DIR, Y_PAREDE, true);
  jogo.desenha(im(arquivo::placaH2), X_PLACA_DIR, Y_PLACA);
  // The time bar after 30 steps: it is shifted to the right, and desenha cuts off what passes the
  // edge.
  jogo.desenha(im(arquivo::barraTempo), PASSO_BARRA * 30, 0);
  jogo.desenha(im(arquivo::barra), 0, 0);
  jogo.desenha(im(arquivo::quadrado), X_ERRO2, Y_ERRO);
  jogo.desenha(im(arquivo::quadrado), X_ERRO1, Y_ERRO);
  // Both boxes are drawn but only the first is marked: one error made.
  jogo.desenha(im(arquivo::erro), X_ERRO1, Y_ERRO);
  // Any score the game can show: twelve people sent right.
  char placar[32], pontuacao[32];
  std::snprintf(placar, sizeof placar, FORMATO_SCORE, 12 * PONTOS);
  std::snprintf(pontuacao, sizeof pontuacao, FORMATO_PONTUACAO, 12 * PONTOS);
  jogo.escreve(fonte, placar, X_SCORE, Y_SCORE, false);

  Quadro instrucoes(LARGURA_TELA, ALTURA_TELA);
  instrucoes.desenha(im(arquivo::telaInstrucoes), 0, 0);
  instrucoes.desenha(im(arquivo::botao2), X_BOTAO2, Y_BOTAO2);
  Quadro identidade(LARGURA_TELA, ALTURA_TELA);
  identidade.desenha(im(arquivo::telaIdentidade), 0, 0);
  identidade.desenha(im(arquivo::botao), X_BOTAO, Y_BOTAO);
  Quadro fim(LARGURA_TELA, ALTURA_TELA);
  fim.desenha(im(arquivo::telaGameOver), 0, 0);
  fim.desenha(im(arquivo::botao), X_BOTAO, Y_BOTAO);
  fim.escreve(fonte, pontuacao, X_SCORE_FINAL, Y_SCORE_FINAL, true);
  Quadro contagem(LARGURA_TELA, ALTURA_TELA);
  contagem.desenha(im(arquivo::telaTransicao), 0, 0);
  contagem.escreve(fonte, TEXTOS_CONTAGEM[FIM_CONTAGEM - 1], LARGURA_TELA / 2 + DX_CONTAGEM,
                   Y_CONTAGEM, true);

  // Tested only after the last call to im, when the list is complete, and before any Cairo surface
  // exists, so this return has nothing to release.
  if (!faltam.empty()) {
    std::fprintf(stderr, "gerador: the contact sheet shows pictures that were not drawn: %s\n",
                 faltam.c_str());
    return false;
  }

  // Font: every glyph, then a line of text.
  Quadro amostra(760, 2 * fonte.altura + 12);
  // A new Quadro is black and so is the text, hence the white fill first.
  std::fill(amostra.px.begin(), amostra.px.end(), 0xFFFFFF);
  std::string todos;
  for (int c = 32; c < 127; c++) todos += static_cast<char>(c);
  // 95 characters, 32 to 126, split into lines of 47 and 48.
  int meio = static_cast<int>(todos.size()) / 2;
  amostra.escreve(fonte, todos.substr(0, meio), 4, 4, false);
  amostra.escreve(fonte, todos.substr(meio), 4, fonte.altura + 8, false);
  Quadro acentos(420, fonte.altura + 8);
  std::fill(acentos.px.begin(), acentos.px.end(), 0xFFFFFF);
  // Written as Latin-1 escapes because escreve takes one byte per glyph; the accented captions
  // drawn through Cairo are UTF-8.
  acentos.escreve(fonte,
                  "\xc1\xc9\xcd\xd3\xda \xc2\xca\xd4 \xc3\xd5 \xc7 \xe1\xe9\xed\xf3\xfa "
                  "\xe2\xea\xf4 \xe3\xf5 \xe7 \xe0",
                  4, 4, false);

  // The height needed is known only once all is laid out, so the sheet is drawn on a tall surface
  // and cropped at the end. Anything below this height is lost: raise it when the sheet grows.
  const int altura = 3700;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Folha::LARGURA, altura);
  cairo_t* cr = cairo_create(s);
  cor(cr, {250, 248, 252});
  cairo_paint(cr);
  Folha f;
  f.cr = cr;
  f.titulo("Fila do banheiro: todas as figuras");
  f.titulo("Telas montadas como o jogo as desenha");
  f.peca("jogando (fila, portas, barra, erros, SCORE)", LARGURA_TELA, ALTURA_TELA, jogo.px, 1.0);
  f.peca("instruções + botao2", LARGURA_TELA, ALTURA_TELA, instrucoes.px, 1.0);
  f.peca("identidades + botao", LARGURA_TELA, ALTURA_TELA, identidade.px, 0.66);
  f.peca("fim de jogo + botao + pontos", LARGURA_TELA, ALTURA_TELA, fim.px, 0.66);
  f.peca("contagem (\"GO\")", LARGURA_TELA, ALTURA_TELA, contagem.px, 0.66);
  f.titulo("Arquivos");
  // Three passes group the pictures by size: whole screens reduced, then smaller pieces, then
  // strips as wide as the screen.
  for (const Imagem& i : imagens)
    if (i.w == LARGURA_TELA && i.h == ALTURA_TELA) f.peca(i.nome, i.w, i.h, i.px, 0.4);
  f.quebra();
  // Pieces narrower than 120 are doubled so that their pixels can be seen.
  for (const Imagem& i : imagens)
    if (i.w != LARGURA_TELA && i.h != ALTURA_TELA && i.w < LARGURA_TELA)
      f.peca(i.nome, i.w, i.h, i.px, i.w < 120 ? 2.0 : 1.0);
  f.quebra();
  for (const Imagem& i : imagens)
    if (i.w == LARGURA_TELA && i.h != ALTURA_TELA) f.peca(i.nome, i.w, i.h, i.px, 1.0);
  f.titulo(arquivo::fonte);
  f.peca("32..126", amostra.w, amostra.h, amostra.px, 2.0);
  f.peca("acentos", acentos.w, acentos.h, acentos.px, 2.0);
  // Closes the last row, so that f.y counts its height when the crop is worked out.
  f.quebra();
  cairo_destroy(cr);

  // Crop to what was drawn.
  int usado = std::min(altura, static_cast<int>(f.y) + 10);
  cairo_surface_t* final = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Folha::LARGURA, usado);
  cairo_t* c2 = cairo_create(final);
  cairo_set_source_surface(c2, s, 0, 0);
  cairo_paint(c2);
  cairo_destroy(c2);
  bool ok = cairo_surface_write_to_png(final, caminho.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(final);
  cairo_surface_destroy(s);
  return ok;
}

// Draws the icon afresh at the size asked for instead of scaling a bigger one, and writes it as
// PNG. Returns false when the file cannot be written.
bool salvaIcone(const std::string& caminho, int lado, bool mascaravel) {
  cairo_surface_t* s = superficie(lado, lado);
  cairo_t* cr = cairo_create(s);
  if (mascaravel) {
    // A launcher crops a maskable icon to as little as the circle of 80% of its side: the
    // doors and signs drawn within it, the icon's own colour to the edges.
    cor(cr, COR_ICONE);
    cairo_paint(cr);
    // Splits the space left over equally, which keeps the icon centred: a scale of 0.6 on a side
    // of 100 would leave 20 on each side. The move comes before the scale, so the margin is in
    // full-size pixels.
    double margem = lado * (1 - ESCALA_MASCARAVEL) / 2;
    cairo_translate(cr, margem, margem);
    cairo_scale(cr, ESCALA_MASCARAVEL, ESCALA_MASCARAVEL);
  }
  desenhaIcone(cr, lado);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(s, caminho.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// Writes one icon per size, such as 16x16/apps/fila-banheiro.png under pasta. Stops at the first
// failure and leaves the files already written.
bool salvaIcones(const std::string& pasta) {
  for (int lado : {16, 32, 48, 64, 128, 256}) {
    std::string n = std::to_string(lado);
    std::filesystem::path dir = std::filesystem::path(pasta) / (n + "x" + n) / "apps";
    std::error_code erro;
    // The error is not looked at: this form does not throw, and a folder that is missing makes the
    // write below fail.
    std::filesystem::create_directories(dir, erro);
    if (!salvaIcone((dir / "fila-banheiro.png").string(), lado, false)) return false;
  }
  return true;
}

// Writes the icon as XPM, which is C source, so that it can be compiled in. The colours are
// numbered in the order they first appear, and each pixel is then written as its colour's code.
bool salvaXpm(const std::string& caminho, int lado) {
  cairo_surface_t* s = superficie(lado, lado);
  cairo_t* cr = cairo_create(s);
  desenhaIcone(cr, lado);
  cairo_destroy(cr);
  Imagem im = paraImagem("icone", s, true);
  cairo_surface_destroy(s);

  // Two characters per pixel cover every colour a small icon can have.
  const std::string letras =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;+=-*#@$%&<>[]{}()!?^~";
  std::vector<uint32_t> cores;
  std::map<uint32_t, std::string> codigo;
  for (uint32_t p : im.px)
    if (!codigo.count(p)) {
      // n is the colour's number, written in base 87 with letras as digits: 0 is "aa", 87 is "ba",
      // 88 is "bb". The mask takes a number too but gets two spaces, which no other colour can
      // have. Keep quotes and backslashes out of letras: they would break the C strings.
      size_t n = cores.size();
      codigo[p] =
          p == MASCARA ? "  " : std::string{letras[n / letras.size()], letras[n % letras.size()]};
      cores.push_back(p);
    }
  // 87 characters give 7569 codes. The test comes before the file is opened, so a refusal leaves
  // an older file as it was.
  if (cores.size() > letras.size() * letras.size()) return false;

  std::error_code erro;
  std::filesystem::create_directories(std::filesystem::path(caminho).parent_path(), erro);
  std::ofstream f(caminho);
  f << "/* XPM */\n/* The window's icon, drawn by the asset generator. */\n"
    << "static const char* const icone_xpm[] = {\n";
  // The XPM header: width, height, number of colours, characters per pixel. The last must agree
  // with the length of the codes.
  f << "\"" << lado << " " << lado << " " << cores.size() << " 2\",\n";
  char linha[32];
  for (uint32_t p : cores) {
    if (p == MASCARA) std::snprintf(linha, sizeof linha, "\"   c None\",\n");
    else std::snprintf(linha, sizeof linha, "\"%s c #%06X\",\n", codigo[p].c_str(), p);
    f << linha;
  }
  for (int y = 0; y < lado; y++) {
    f << "\"";
    for (int x = 0; x < lado; x++) f << codigo[im.px[static_cast<size_t>(y) * lado + x]];
    // The last row takes no comma.
    f << "\"" << (y + 1 < lado ? ",\n" : "\n");
  }
  f << "};\n";
  return static_cast<bool>(f);
}
