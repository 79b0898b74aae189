// The generated pictures, font and tune, loaded with the real library from the game folder.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Catalogo.h"
#include "Layout.h"
#include "Recursos.h"
#include "headless.h"
#include "paleta.h"
#include "sistema.h"

namespace {

std::string caminho(const std::string& arquivo) { return std::string(GAME_DIR) + "/" + arquivo; }

struct Ponto {
  int x, y;
};

struct Figura {
  const char* arquivo;
  int w, h;                         // 0: any size
  std::vector<Ponto> transparente;  // empty for backgrounds, which must be fully opaque
};

const std::vector<Figura> FIGURAS = {
    {arquivo::telaTransicao, 800, 600, {}},
    {arquivo::telaGameOver, 800, 600, {}},
    {arquivo::telaJogo, 800, 600, {}},
    {arquivo::telaInstrucoes, 800, 600, {}},
    {arquivo::telaIdentidade, 800, 600, {}},
    // People: nothing around the figure, so those behind show through.
    {arquivo::homem, 100, 120, {{0, 0}, {99, 119}, {0, 70}, {99, 70}}},
    {arquivo::mulher, 100, 120, {{0, 0}, {99, 119}, {0, 70}, {99, 70}}},
    {arquivo::genderqueer, 100, 120, {{0, 0}, {99, 119}, {0, 70}, {99, 70}}},
    {arquivo::homemTrans, 100, 120, {{0, 0}, {99, 119}, {0, 70}, {99, 70}}},
    {arquivo::mulherTrans, 100, 120, {{0, 0}, {99, 119}, {0, 70}, {99, 70}}},
    // Walls: the rounded top of the pillar at the inner end.
    {arquivo::cor1, 368, 192, {{367, 0}}},
    {arquivo::cor2, 368, 192, {{367, 0}}},
    {arquivo::cor3, 368, 192, {{367, 0}}},
    // Signs are shapes, never plain rectangles.
    {arquivo::placaH1, 72, 84, {{0, 0}, {71, 83}}},
    {arquivo::placaH2, 72, 84, {{0, 0}, {0, 83}, {71, 83}}},
    {arquivo::placaH3, 72, 84, {{0, 0}, {0, 83}, {71, 0}}},
    {arquivo::placaM1, 72, 84, {{0, 0}, {71, 0}}},
    {arquivo::placaM2, 72, 84, {{0, 0}, {71, 0}, {0, 83}, {71, 83}}},
    {arquivo::placaM3, 72, 84, {{0, 0}, {71, 0}, {0, 83}, {71, 83}}},
    // Buttons: a rounded corner; the left and top edges continue the artwork behind.
    {arquivo::botao, 84, 92, {{83, 91}}},
    {arquivo::botao2, 84, 92, {{83, 91}}},
    {arquivo::erro, 56, 56, {{0, 0}, {55, 55}}},
    {arquivo::quadrado, 56, 56, {{0, 0}, {55, 55}}},
    // The frame has a window in the middle; the bar is a strip with nothing above or below.
    {arquivo::barra, 800, 40, {{400, 20}, {100, 20}, {700, 20}}},
    {arquivo::barraTempo, 800, 40, {{400, 0}, {400, 39}}},
};

void PrintTo(const Figura& f, std::ostream* os) { *os << f.arquivo; }

// Each picture of the catalogue has its row here, and what the catalogue calls a background
// fills the window without a hole.
TEST(Catalogo, CadaFiguraTemSuaLinhaEOsFundosEnchemATela) {
  for (const ItemCatalogo& item : CATALOGO) {
    if (item.tipo != TipoRecurso::FUNDO && item.tipo != TipoRecurso::FIGURA) continue;
    SCOPED_TRACE(item.arquivo);
    auto f = std::find_if(FIGURAS.begin(), FIGURAS.end(),
                          [&](const Figura& l) { return std::string(l.arquivo) == item.arquivo; });
    ASSERT_NE(f, FIGURAS.end()) << "no row in FIGURAS";
    if (item.tipo == TipoRecurso::FUNDO) {
      EXPECT_EQ(f->w, LARGURA_TELA);
      EXPECT_EQ(f->h, ALTURA_TELA);
      EXPECT_TRUE(f->transparente.empty());
    }
  }
}

const teste::Rgb MASCARA = teste::rgb(255, 0, 255);

class Figuras : public ::testing::TestWithParam<Figura> {
 protected:
  void SetUp() override { teste::iniciaAllegro(); }
};

TEST_P(Figuras, CarregaComOTamanhoEAMascaraCertos) {
  const Figura& f = GetParam();
  BITMAP* bmp = load_bitmap(caminho(f.arquivo).c_str(), nullptr);
  ASSERT_NE(bmp, nullptr) << f.arquivo << " does not load";
  EXPECT_EQ(bmp->w, f.w);
  EXPECT_EQ(bmp->h, f.h);
  long mascarados = 0;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) mascarados += teste::pixel(bmp, x, y) == MASCARA;
  long total = static_cast<long>(bmp->w) * bmp->h;
  if (f.transparente.empty()) {
    EXPECT_EQ(mascarados, 0) << "a background would show the previous screen through";
  } else {
    for (Ponto p : f.transparente)
      EXPECT_EQ(teste::pixel(bmp, p.x, p.y), MASCARA) << "at (" << p.x << ", " << p.y << ")";
    EXPECT_LT(mascarados, total * 85 / 100) << "nearly nothing to draw";
  }
  teste::salvaSeFalhou(bmp);
  destroy_bitmap(bmp);
}

INSTANTIATE_TEST_SUITE_P(Catalogo, Figuras, ::testing::ValuesIn(FIGURAS), [](const auto& info) {
  std::string n = info.param.arquivo;
  return n.substr(0, n.find('.'));
});

// The game's own load of its folder: each handle, in the game's load order, gets the file
// named after it (a picture's handle is its file's stem), and the catalogue lists them so.
struct FiguraComNome {
  CampoFigura campo;
  const char* nome;
};
#define FIGURA(nome) \
  FiguraComNome { &Recursos::nome, #nome }
const FiguraComNome ORDEM_DAS_FIGURAS[] = {
    FIGURA(telaTransicao),  FIGURA(telaGameOver), FIGURA(telaJogo), FIGURA(telaInstrucoes),
    FIGURA(telaIdentidade), FIGURA(homem),        FIGURA(mulher),   FIGURA(genderqueer),
    FIGURA(homemTrans),     FIGURA(mulherTrans),  FIGURA(cor1),     FIGURA(cor2),
    FIGURA(cor3),           FIGURA(placaH1),      FIGURA(placaH2),  FIGURA(placaH3),
    FIGURA(placaM1),        FIGURA(placaM2),      FIGURA(placaM3),  FIGURA(botao),
    FIGURA(botao2),         FIGURA(erro),         FIGURA(quadrado), FIGURA(barra),
    FIGURA(barraTempo),
};
#undef FIGURA

bool mesmosPixels(BITMAP* a, BITMAP* b) {
  if (a->w != b->w || a->h != b->h || bitmap_color_depth(a) != bitmap_color_depth(b)) return false;
  for (int y = 0; y < a->h; y++)
    if (std::memcmp(a->line[y], b->line[y], a->w * ((bitmap_color_depth(a) + 7) / 8)) != 0)
      return false;
  return true;
}

bool termina(const std::string& s, const std::string& fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

TEST(Catalogo, CadaArquivoCarregaNoSeuHandleNaOrdemDoJogo) {
  teste::iniciaAllegro();
  Recursos r;
  char erro[4608] = "";
  {
    teste::NaPasta jogo(GAME_DIR);
    ASSERT_TRUE(jogo.ok()) << GAME_DIR;
    ASSERT_TRUE(carregaRecursos(r, erro, sizeof erro)) << erro;
  }

  const int figuras = sizeof ORDEM_DAS_FIGURAS / sizeof ORDEM_DAS_FIGURAS[0];
  ASSERT_EQ(TOTAL_RECURSOS, figuras + 2) << "25 pictures, the music, the font";
  for (int i = 0; i < figuras; i++) {
    const auto& f = ORDEM_DAS_FIGURAS[i];
    const char* arquivo = arquivoRecurso(i);
    ASSERT_NE(arquivo, nullptr) << i;
    EXPECT_EQ(std::string(arquivo), std::string(f.nome) + ".bmp")
        << "place " << i << " of the load order";
    BITMAP* doArquivo = load_bitmap(caminho(std::string(f.nome) + ".bmp").c_str(), nullptr);
    ASSERT_NE(doArquivo, nullptr) << f.nome;
    ASSERT_NE(r.*f.campo, nullptr) << f.nome;
    EXPECT_TRUE(mesmosPixels(r.*f.campo, doArquivo))
        << "the handle " << f.nome << " holds another picture";
    destroy_bitmap(doArquivo);
  }

  const std::string musica = arquivoRecurso(figuras), fonte = arquivoRecurso(figuras + 1);
  EXPECT_TRUE(termina(musica, ".mid")) << musica;
  EXPECT_TRUE(termina(fonte, ".pcx")) << fonte;
  EXPECT_EQ(arquivoRecurso(TOTAL_RECURSOS), nullptr);
  EXPECT_EQ(arquivoRecurso(-1), nullptr);
  MIDI* m = load_midi(caminho(musica).c_str());
  ASSERT_TRUE(m && r.gameMusic);
  EXPECT_EQ(r.gameMusic->divisions, m->divisions);
  for (int t = 0; t < MIDI_TRACKS; t++) {
    ASSERT_EQ(r.gameMusic->track[t].len, m->track[t].len) << "track " << t;
    if (m->track[t].len) {
      EXPECT_EQ(std::memcmp(r.gameMusic->track[t].data, m->track[t].data, m->track[t].len), 0) << t;
    }
  }
  destroy_midi(m);
  // The font: the same text, drawn with both, leaves the same pixels.
  FONT* f = load_font(caminho(fonte).c_str(), nullptr, nullptr);
  ASSERT_TRUE(f && r.fonte);
  BITMAP* a = create_bitmap(400, 40);
  BITMAP* b = create_bitmap(400, 40);
  clear_to_color(a, makecol(255, 255, 255));
  clear_to_color(b, makecol(255, 255, 255));
  textout_ex(a, r.fonte, "SCORE: 0123456789 GO", 0, 0, makecol(0, 0, 0), -1);
  textout_ex(b, f, "SCORE: 0123456789 GO", 0, 0, makecol(0, 0, 0), -1);
  EXPECT_TRUE(mesmosPixels(a, b)) << "the font handle holds another font";
  destroy_bitmap(a);
  destroy_bitmap(b);
  destroy_font(f);
  liberaRecursos(r);
}

// Pictures used together on the screen.
class Tela : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::iniciaAllegro();
    quadro = create_bitmap(800, 600);
  }
  void TearDown() override {
    teste::salvaSeFalhou(quadro);
    destroy_bitmap(quadro);
    for (BITMAP* b : carregados) destroy_bitmap(b);
  }
  BITMAP* carrega(const char* arquivo) {
    BITMAP* b = load_bitmap(caminho(arquivo).c_str(), nullptr);
    if (b) carregados.push_back(b);
    return b;
  }
  // Draws as the game does: masked, the background first.
  void monta(const char* fundo, const char* botao, int x, int y) {
    BITMAP* f = carrega(fundo);
    ASSERT_NE(f, nullptr);
    clear_to_color(quadro, makecol(0, 0, 0));
    draw_sprite(quadro, f, 0, 0);
    if (botao) {
      BITMAP* b = carrega(botao);
      ASSERT_NE(b, nullptr);
      draw_sprite(quadro, b, x, y);
    }
  }
  BITMAP* quadro = nullptr;
  std::vector<BITMAP*> carregados;
};

// The buttons' tangerine, in any of its shades (face, highlight, lip and the blends between
// them), and no other colour of the screens near the buttons: not the outline, not the label.
bool corDeBotao(teste::Rgb c) {
  return c.r >= paleta::BOTAO_LABIO.r - 16 && c.g >= paleta::BOTAO_LABIO.g - 16 &&
         c.g <= paleta::BOTAO_BRILHO.g + 16 && c.b <= paleta::BOTAO_BRILHO.b + 16 &&
         c.r - c.b >= 120;
}

struct Hotspot {
  const char* nome;
  const char* fundo;
  const char* botao;  // drawn by the game over the background, or null
  int bx, by;
  Area area;
};

const Hotspot HOTSPOTS[] = {
    {"comecar", arquivo::telaInstrucoes, nullptr, 0, 0, INICIAR},
    {"identidades", arquivo::telaInstrucoes, arquivo::botao2, X_BOTAO2, Y_BOTAO2, IR_IDENTIDADE},
    {"reiniciar", arquivo::telaGameOver, arquivo::botao, X_BOTAO, Y_BOTAO, REINICIAR},
    {"voltar", arquivo::telaIdentidade, arquivo::botao, X_BOTAO, Y_BOTAO, VOLTAR},
};

// The rim of every click area is button face, and so is most of its inside (the rest is
// the label); the button picture itself covers every part of the area right of where it is
// drawn, so the hotspot is on the button and not only on artwork behind it.
TEST_F(Tela, HotspotsFicamSobreOsBotoes) {
  for (const Hotspot& h : HOTSPOTS) {
    SCOPED_TRACE(h.nome);
    const int x0 = h.area.x1, x1 = h.area.x2, y0 = h.area.y1, y1 = h.area.y2;
    monta(h.fundo, h.botao, h.bx, h.by);
    int borda = 0, bordaBotao = 0, dentro = 0, dentroBotao = 0;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        bool ehBotao = corDeBotao(teste::pixel(quadro, x, y));
        bool naBorda = x < x0 + 2 || x > x1 - 2 || y < y0 + 2 || y > y1 - 2;
        borda += naBorda;
        bordaBotao += naBorda && ehBotao;
        dentro++;
        dentroBotao += ehBotao;
      }
    EXPECT_EQ(bordaBotao, borda) << "part of the click area's rim is off the button";
    EXPECT_GT(dentroBotao, dentro * 6 / 10);
    if (h.botao) {
      BITMAP* b = carregados.back();
      int fora = 0;
      for (int y = y0; y <= y1; y++)
        for (int x = std::max(x0, h.bx); x <= x1; x++)
          fora += teste::pixel(b, x - h.bx, y - h.by) == MASCARA;
      EXPECT_EQ(fora, 0) << h.botao << " leaves holes inside the click area";
    }
  }
}

// Black text is drawn straight on the backgrounds: those places must stay light and plain.
struct AreaDeTexto {
  const char* fundo;
  int x0, y0, x1, y1;
};

TEST_F(Tela, LugaresDoTextoFicamClaros) {
  const int X_CONTAGEM = LARGURA_TELA / 2 + DX_CONTAGEM;
  const AreaDeTexto areas[] = {
      {arquivo::telaJogo, X_SCORE, Y_SCORE, X_SCORE + 150, Y_SCORE + 23},  // "SCORE: 99990"
      {arquivo::telaTransicao, X_CONTAGEM - 25, Y_CONTAGEM, X_CONTAGEM + 25,
       Y_CONTAGEM + 23},  // "3" .. "GO", centred
      {arquivo::telaGameOver, X_SCORE_FINAL - 60, Y_SCORE_FINAL, X_SCORE_FINAL + 60,
       Y_SCORE_FINAL + 23},  // the final score, centred
  };
  for (const AreaDeTexto& a : areas) {
    SCOPED_TRACE(a.fundo);
    monta(a.fundo, nullptr, 0, 0);
    int escuros = 0;
    for (int y = a.y0; y <= a.y1; y++)
      for (int x = a.x0; x <= a.x1; x++) {
        teste::Rgb c = teste::pixel(quadro, x, y);
        escuros += (c.r * 3 + c.g * 6 + c.b) / 10 < 200;
      }
    EXPECT_EQ(escuros, 0);
  }
}

// The play background leaves the error boxes and the time bar on plain areas, and the bar
// spans the whole frame window when the phase starts and is gone from it at the time limit.
TEST_F(Tela, BarraDeTempoPreencheAJanelaESaiNoFim) {
  BITMAP* barra = carrega(arquivo::barra);
  BITMAP* tempo = carrega(arquivo::barraTempo);
  ASSERT_TRUE(barra && tempo);
  auto visivel = [&](int tempoFase) {
    monta(arquivo::telaJogo, nullptr, 0, 0);
    draw_sprite(quadro, tempo, PASSO_BARRA * tempoFase, 0);
    draw_sprite(quadro, barra, 0, 0);
    int n = 0;
    for (int x = 0; x < 800; x++)
      n += teste::pixel(barra, x, 20) == MASCARA &&
           teste::pixel(quadro, x, 20) == teste::pixel(tempo, x, 20);
    return n;
  };
  int janela = 0;
  for (int x = 0; x < 800; x++) janela += teste::pixel(barra, x, 20) == MASCARA;
  EXPECT_GT(janela, 700);
  EXPECT_EQ(visivel(0), janela) << "the full bar does not fill the window";
  EXPECT_LT(visivel(40), janela * 6 / 10);
  EXPECT_EQ(visivel(80), 0) << "bar still showing when the phase is lost";
}

class Fonte : public ::testing::Test {
 protected:
  void SetUp() override {
    teste::iniciaAllegro();
    fonte = load_font(caminho(arquivo::fonte).c_str(), nullptr, nullptr);
    ASSERT_NE(fonte, nullptr);
    folha = create_bitmap(800, 600);
    clear_to_color(folha, makecol(255, 255, 255));
  }
  void TearDown() override {
    teste::salvaSeFalhou(folha);
    if (folha) destroy_bitmap(folha);
    if (fonte) destroy_font(fonte);
  }
  bool preto(int x, int y) { return teste::pixel(folha, x, y) == teste::rgb(0, 0, 0); }
  // Black pixels inside [x0, x1) x [y0, y1).
  int tinta(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(600, y1); y++)
      for (int x = std::max(0, x0); x < std::min(800, x1); x++) n += preto(x, y);
    return n;
  }
  int tintaTotal() { return tinta(0, 0, 800, 600); }
  FONT* fonte = nullptr;
  BITMAP* folha = nullptr;
};

TEST_F(Fonte, MonocromaticaDe32a126) {
  EXPECT_TRUE(is_mono_font(fonte)) << "a colour font would ignore the black the game asks for";
  EXPECT_EQ(get_font_range_begin(fonte, -1), 32);
  EXPECT_GE(get_font_range_end(fonte, -1), 126);
  int h = text_height(fonte);
  EXPECT_GE(h, 18);
  EXPECT_LE(h, 28);
  EXPECT_GT(text_length(fonte, " "), 0);
  for (int c = 33; c <= 126; c++) {
    char s[2] = {static_cast<char>(c), 0};
    clear_to_color(folha, makecol(255, 255, 255));
    textout_ex(folha, fonte, s, 10, 10, makecol(0, 0, 0), -1);
    EXPECT_GT(tinta(10, 10, 10 + text_length(fonte, s), 10 + h), 0) << "no glyph for '" << s << "'";
  }
}

// Glyphs land where the game expects: the right shape in the right cell, not a neighbour's.
TEST_F(Fonte, GlifosNaAlturaCerta) {
  struct Caso {
    char c;
    double de, ate;  // where its ink lies, as fractions of the text height
  };
  const Caso casos[] = {{'_', 0.7, 1.0}, {'-', 0.35, 0.75}, {'^', 0.0, 0.6}, {'.', 0.55, 0.85}};
  int h = text_height(fonte);
  for (const Caso& k : casos) {
    char s[2] = {k.c, 0};
    clear_to_color(folha, makecol(255, 255, 255));
    textout_ex(folha, fonte, s, 10, 10, makecol(0, 0, 0), -1);
    int total = tintaTotal();
    int faixa =
        tinta(0, 10 + static_cast<int>(k.de * h), 800, 10 + static_cast<int>(k.ate * h + 0.999));
    EXPECT_GT(total, 0) << k.c;
    EXPECT_EQ(faixa, total) << "'" << k.c << "' drawn at the wrong height";
  }
  std::set<std::vector<bool>> digitos;
  for (char d = '0'; d <= '9'; d++) {
    char s[2] = {d, 0};
    clear_to_color(folha, makecol(255, 255, 255));
    textout_ex(folha, fonte, s, 0, 0, makecol(0, 0, 0), -1);
    std::vector<bool> forma;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < 16; x++) forma.push_back(preto(x, y));
    digitos.insert(forma);
  }
  EXPECT_EQ(digitos.size(), 10u) << "two digits share a glyph";
}

TEST_F(Fonte, PlacarDoJogoEmPreto) {
  const char* texto = "SCORE: 120";
  textprintf_ex(folha, fonte, 20, 80, makecol(0, 0, 0), -1, "SCORE: %d", 120);
  int w = text_length(fonte, texto), h = text_height(fonte);
  int dentro = tinta(20, 80, 20 + w, 80 + h);
  EXPECT_GT(dentro, 100);
  EXPECT_EQ(tintaTotal(), dentro) << "ink outside the text's box";
  // Every character but the space leaves ink in its own cell.
  int x = 20;
  for (const char* p = texto; *p; p++) {
    char s[2] = {*p, 0};
    int cw = text_length(fonte, s);
    if (*p == ' ') {
      EXPECT_EQ(tinta(x, 80, x + cw, 80 + h), 0);
    } else {
      EXPECT_GT(tinta(x, 80, x + cw, 80 + h), 0) << "'" << *p << "'";
    }
    x += cw;
  }
  // Nothing but black and the untouched white.
  for (int yy = 80; yy < 80 + h; yy++)
    for (int xx = 20; xx < 20 + w; xx++) {
      teste::Rgb c = teste::pixel(folha, xx, yy);
      ASSERT_TRUE(c == teste::rgb(0, 0, 0) || c == teste::rgb(255, 255, 255)) << c;
    }
}

TEST_F(Fonte, GoDaContagemCentrado) {
  textout_centre_ex(folha, fonte, "GO", 480, 340, makecol(0, 0, 0), -1);
  int w = text_length(fonte, "GO"), h = text_height(fonte);
  int x0 = 480 - w / 2;
  int dentro = tinta(x0, 340, x0 + w, 340 + h);
  EXPECT_GT(dentro, 40);
  EXPECT_EQ(tintaTotal(), dentro);
  // The O is a ring: ink left and right of its white middle.
  int g = text_length(fonte, "G"), o = text_length(fonte, "O");
  int meioX = x0 + g + o / 2;
  EXPECT_FALSE(preto(meioX, 340 + h / 2));
  EXPECT_GT(tinta(x0 + g, 340 + h / 2, meioX, 340 + h / 2 + 1), 0);
  EXPECT_GT(tinta(meioX, 340 + h / 2, x0 + g + o, 340 + h / 2 + 1), 0);
}

// A small reader of Standard MIDI Files: enough to prove the file is well formed.
struct Midi {
  int formato = -1, divisao = 0;
  std::vector<long> fimDasTrilhas;  // tick of each End of Track
  std::set<int> canaisComNotas;
  std::set<int> canaisComPrograma;
  long microsPorSeminima = 500000;
  std::string erro;
};

uint32_t be(const std::vector<uint8_t>& d, size_t i, int n) {
  uint32_t v = 0;
  for (int k = 0; k < n; k++) v = (v << 8) | d[i + k];
  return v;
}

Midi leMidi(const std::vector<uint8_t>& d) {
  Midi m;
  if (d.size() < 14 || be(d, 0, 4) != 0x4D546864 || be(d, 4, 4) != 6) {
    m.erro = "no MThd header of length 6";
    return m;
  }
  m.formato = be(d, 8, 2);
  int trilhas = be(d, 10, 2);
  m.divisao = be(d, 12, 2);
  size_t i = 14;
  for (int t = 0; t < trilhas; t++) {
    if (i + 8 > d.size() || be(d, i, 4) != 0x4D54726B) {
      m.erro = "track " + std::to_string(t) + ": no MTrk chunk";
      return m;
    }
    size_t fim = i + 8 + be(d, i + 4, 4);
    if (fim > d.size()) {
      m.erro = "track " + std::to_string(t) + " runs past the end of the file";
      return m;
    }
    i += 8;
    long tick = 0;
    int status = 0;
    bool terminou = false;
    auto vlq = [&]() {
      uint32_t v = 0;
      for (int k = 0; k < 4 && i < fim; k++) {
        uint8_t b = d[i++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
      }
      return v;
    };
    while (i < fim && !terminou) {
      tick += vlq();
      if (d[i] & 0x80) status = d[i++];
      if (status == 0xFF) {
        int tipo = d[i++];
        uint32_t n = vlq();
        if (tipo == 0x51 && n == 3) m.microsPorSeminima = be(d, i, 3);
        if (tipo == 0x2F) terminou = true;
        i += n;
      } else if (status == 0xF0 || status == 0xF7) {
        i += vlq();
      } else {
        if (status < 0x80) {
          m.erro = "data byte with no running status";
          return m;
        }
        int tipo = status & 0xF0, canal = status & 0x0F;
        int bytes = (tipo == 0xC0 || tipo == 0xD0) ? 1 : 2;
        if (tipo == 0x90 && d[i + 1] > 0) m.canaisComNotas.insert(canal);
        if (tipo == 0xC0) m.canaisComPrograma.insert(canal);
        i += bytes;
      }
    }
    if (!terminou || i != fim) {
      m.erro = "track " + std::to_string(t) + " does not end with its End of Track event";
      return m;
    }
    m.fimDasTrilhas.push_back(tick);
  }
  if (i != d.size()) m.erro = "bytes after the last track";
  return m;
}

TEST(Musica, ArquivoMidiValidoComMelodiaBaixoEBateria) {
  std::ifstream f(caminho(arquivo::gameMusic), std::ios::binary);
  ASSERT_TRUE(f) << "the tune was not generated";
  std::vector<uint8_t> dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Midi m = leMidi(dados);
  ASSERT_EQ(m.erro, "");
  EXPECT_EQ(m.formato, 1);
  ASSERT_GT(m.divisao, 0);
  ASSERT_LT(m.divisao, 0x8000) << "expected ticks per quarter note";
  EXPECT_TRUE(m.canaisComNotas.count(9)) << "no drums on channel 10";
  int melodicos = 0;
  for (int c : m.canaisComNotas) melodicos += c != 9 && m.canaisComPrograma.count(c);
  EXPECT_GE(melodicos, 2) << "melody and bass, each with its instrument";
  ASSERT_FALSE(m.fimDasTrilhas.empty());
  long fim = m.fimDasTrilhas.front();
  for (long t : m.fimDasTrilhas) EXPECT_EQ(t, fim) << "tracks of different lengths break the loop";
  double segundos = static_cast<double>(fim) / m.divisao * m.microsPorSeminima / 1e6;
  EXPECT_GE(segundos, 30.0) << "repeats too soon";

  teste::iniciaAllegro();
  MIDI* midi = load_midi(caminho(arquivo::gameMusic).c_str());
  ASSERT_NE(midi, nullptr);
  destroy_midi(midi);
}

}  // namespace
