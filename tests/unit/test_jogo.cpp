// Whole passes of the game, headless: inputs are set the way the library sets them, then the
// pass runs on memory bitmaps and the state and the pixels on `screen` are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Jogo.h"
#include "headless.h"

// The rules' numbers (81 ticks, 3 errors, 10 points, 5 people a phase, 50 at most, the codes
// drawn as rand() % 25) are written out here rather than read from Regras.h, so that a change to
// a rule shows in a test.
namespace {

const int MULHER = 3, HOMEM = 15, MULHER_TRANS = 20, HOMEM_TRANS = 23, GENDERQUEER = 24;

// Fixture pictures: each a solid colour of its own, so a pixel tells which one is on screen.
struct Cor {
  int r, g, b;
};
const Cor C_TRANSICAO{200, 200, 100}, C_GAMEOVER{100, 0, 0}, C_JOGO{220, 220, 220},
    C_INSTRUCOES{0, 100, 0}, C_IDENTIDADE{0, 0, 100}, C_ERRO{255, 0, 0}, C_QUADRADO{255, 255, 255},
    C_BOTAO{50, 50, 150}, C_BOTAO2{150, 50, 50}, C_BARRA_TEMPO{0, 200, 0};

BITMAP* cheio(int w, int h, Cor c) { return teste::bitmapCheio(w, h, c.r, c.g, c.b); }
teste::Rgb rgb(Cor c) { return teste::rgb(c.r, c.g, c.b); }

class JogoTeste : public ::testing::Test {
 protected:
  Recursos r;
  BITMAP* tela = nullptr;
  BITMAP* buffer = nullptr;
  Jogo* j = nullptr;

  void SetUp() override {
    teste::iniciaAllegro();
    r.telaTransicao = cheio(800, 600, C_TRANSICAO);
    r.telaGameOver = cheio(800, 600, C_GAMEOVER);
    r.telaJogo = cheio(800, 600, C_JOGO);
    r.telaInstrucoes = cheio(800, 600, C_INSTRUCOES);
    r.telaIdentidade = cheio(800, 600, C_IDENTIDADE);
    BITMAP** pessoas[] = {&r.homem, &r.mulher, &r.genderqueer, &r.homemTrans, &r.mulherTrans};
    for (int i = 0; i < 5; i++) *pessoas[i] = cheio(60, 100, {30 * i, 10, 200});
    BITMAP** paredes[] = {&r.cor1, &r.cor2, &r.cor3};
    for (int i = 0; i < 3; i++) *paredes[i] = cheio(300, 192, {10, 40 * i, 10});
    BITMAP** placas[] = {&r.placaH1, &r.placaH2, &r.placaH3, &r.placaM1, &r.placaM2, &r.placaM3};
    for (int i = 0; i < 6; i++) *placas[i] = cheio(70, 30, {120, 20 * i, 60});
    r.botao = cheio(80, 84, C_BOTAO);
    r.botao2 = cheio(80, 84, C_BOTAO2);
    r.erro = cheio(50, 50, C_ERRO);
    r.quadrado = cheio(50, 50, C_QUADRADO);
    // The frame is a border around a transparent middle, so the bar shows through it.
    r.barra = cheio(800, 40, {40, 40, 40});
    rectfill(r.barra, 4, 4, 795, 35, makecol(255, 0, 255));
    r.barraTempo = cheio(800, 40, C_BARRA_TEMPO);
    r.fonte = font;  // the library's own font: black text on known backgrounds

    tela = create_bitmap(800, 600);
    clear_bitmap(tela);
    screen = tela;
    buffer = create_bitmap(800, 600);
    clear_bitmap(buffer);
    j = new Jogo(buffer);

    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    mouse_x = mouse_y = 0;
    mouse_b = 0;
    tempoPause = 0;
    tempoFase = 0;
    exit_program = false;
    srand(7);
  }

  void TearDown() override {
    teste::salvaSeFalhou(tela, "_screen");
    delete j;
    r.fonte = nullptr;  // not ours to destroy
    liberaRecursos(r);
    destroy_bitmap(buffer);
    destroy_bitmap(tela);
    screen = nullptr;
  }

  teste::Rgb naTela(int x, int y) { return teste::pixel(tela, x, y); }
  bool temPreto(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++)
        if (naTela(x, y) == teste::rgb(0, 0, 0)) return true;
    return false;
  }
  void clique(int x, int y, int botoes = 1) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = botoes;
  }
  void solta() { mouse_b = 0; }

  // Puts the game in play with this queue and the men's door on the given side. The search for
  // a seed that rolls those doors is bounded: doors that never come out that way are a fault.
  void emJogo(const std::vector<int>& fila, int homensNaDireita) {
    unsigned s = 0;
    for (; s < 100; s++) {
      srand(s);
      j->b1.novoBanheiro();
      if (j->b1.get_banheiroDir() == homensNaDireita) break;
    }
    if (s == 100)
      ADD_FAILURE() << "no seed in 100 rolls the men's door to the "
                    << (homensNaDireita ? "right" : "left");
    j->b1.geraBanheiro();
    for (int p : fila) j->f1.insere_elemento(p);
    j->jogando = JOGANDO;
  }
  void aperta(int tecla) { key[tecla] = 1; }
  void soltaTeclas() { key[KEY_A] = key[KEY_D] = 0; }
};

// ---- instructions and identity -------------------------------------------------------------

TEST_F(JogoTeste, InstrucoesNaPrimeiraPassada) {
  passo(*j, r);
  EXPECT_EQ(j->jogando, INSTRUCOES);
  EXPECT_EQ(naTela(10, 10), rgb(C_INSTRUCOES));
  EXPECT_EQ(naTela(700, 540), rgb(C_BOTAO2));
}

// Every hotspot through the block that owns it: each bound is inclusive (the point on it acts),
// the point just outside it does nothing, and only the left button alone counts.
TEST_F(JogoTeste, HotspotsSaoInclusivosESoComOBotaoEsquerdoSozinho) {
  enum Tela { NAS_INSTRUCOES, NA_IDENTIDADE, NO_GAME_OVER };
  const struct {
    const char* nome;
    Tela tela;
    int x1, x2, y1, y2;
    int efeito;  // jogando afterwards when it acts
    int parado;  // jogando afterwards when it does not
  } hotspots[] = {
      {"start", NAS_INSTRUCOES, 271, 534, 476, 529, CONTAGEM, INSTRUCOES},
      {"identity", NAS_INSTRUCOES, 656, 739, 501, 584, IDENTIDADE, INSTRUCOES},
      {"back", NA_IDENTIDADE, 656, 739, 53, 134, INSTRUCOES, IDENTIDADE},
      {"restart", NO_GAME_OVER, 656, 739, 53, 134, INSTRUCOES, JOGANDO},
  };
  for (const auto& h : hotspots) {
    const int mx = (h.x1 + h.x2) / 2, my = (h.y1 + h.y2) / 2;
    const struct {
      const char* onde;
      int x, y, botoes;
      bool age;
    } pontos[] = {
        {"left bound", h.x1, my, 1, true},        {"right bound", h.x2, my, 1, true},
        {"top bound", mx, h.y1, 1, true},         {"bottom bound", mx, h.y2, 1, true},
        {"top-left corner", h.x1, h.y1, 1, true}, {"bottom-right corner", h.x2, h.y2, 1, true},
        {"just left", h.x1 - 1, my, 1, false},    {"just right", h.x2 + 1, my, 1, false},
        {"just above", mx, h.y1 - 1, 1, false},   {"just below", mx, h.y2 + 1, 1, false},
        {"right button", mx, my, 2, false},       {"both buttons", mx, my, 3, false},
        {"middle button", mx, my, 4, false},      {"no button", mx, my, 0, false},
    };
    for (const auto& p : pontos) {
      delete j;
      j = new Jogo(buffer);
      clique(p.x, p.y, p.botoes);
      if (h.tela == NAS_INSTRUCOES) {
        blocoInstrucoes(*j, r);
      } else if (h.tela == NA_IDENTIDADE) {
        j->jogando = IDENTIDADE;
        blocoIdentidade(*j, r);
      } else {
        j->jogando = JOGANDO;
        j->perdeu = true;
        blocoGameOver(*j, r);
      }
      EXPECT_EQ(j->jogando, p.age ? h.efeito : h.parado)
          << h.nome << ", " << p.onde << " (" << p.x << ", " << p.y << ") buttons " << p.botoes;
      if (h.tela == NO_GAME_OVER) {
        EXPECT_EQ(j->perdeu, !p.age) << h.nome << ", " << p.onde;
      }
    }
  }
}

TEST_F(JogoTeste, CliqueEmIniciarMostraO3NaMesmaPassada) {
  tempoPause = 3;  // the click resets the counter
  clique(400, 500);
  passo(*j, r);
  EXPECT_EQ(j->jogando, CONTAGEM);
  EXPECT_EQ(tempoPause, 0);
  EXPECT_EQ(naTela(10, 10), rgb(C_TRANSICAO));
  EXPECT_TRUE(temPreto(470, 340, 490, 350)) << "no \"3\" at (480, 340)";
}

TEST_F(JogoTeste, IdentidadeEVoltarDesenhamNaMesmaPassada) {
  clique(700, 540);
  passo(*j, r);
  EXPECT_EQ(j->jogando, IDENTIDADE);
  EXPECT_EQ(naTela(10, 10), rgb(C_IDENTIDADE));
  EXPECT_EQ(naTela(700, 90), rgb(C_BOTAO));
  // The button held still on the identity screen is not over its back hotspot: nothing happens.
  passo(*j, r);
  EXPECT_EQ(j->jogando, IDENTIDADE);
  clique(700, 90);
  passo(*j, r);
  EXPECT_EQ(j->jogando, INSTRUCOES);
  // The identity block runs last in a pass, so the instructions show from the next one on,
  // and the button still held there is over none of their hotspots.
  passo(*j, r);
  EXPECT_EQ(naTela(10, 10), rgb(C_INSTRUCOES));
  EXPECT_EQ(j->jogando, INSTRUCOES);
}

// ---- countdown ---------------------------------------------------------------------------

TEST_F(JogoTeste, ContagemMostraUmTextoPorSegundo) {
  const struct {
    int segundos;
    const char* texto;
  } casos[] = {{0, "3"}, {1, "2"}, {2, "1"}, {3, "GO"}};
  for (const auto& c : casos) {
    j->jogando = CONTAGEM;
    tempoPause = c.segundos;
    passo(*j, r);
    EXPECT_EQ(j->jogando, CONTAGEM) << c.texto;
    // The library's font is 8 px wide per character; the text is centred on x = 480.
    BITMAP* esperado = create_bitmap(800, 600);
    draw_sprite(esperado, r.telaTransicao, 0, 0);
    textout_centre_ex(esperado, font, c.texto, 480, 340, makecol(0, 0, 0), -1);
    for (int y = 335; y < 355; y++)
      for (int x = 440; x < 520; x++)
        ASSERT_EQ(naTela(x, y), teste::pixel(esperado, x, y)) << c.texto << " at " << x << "," << y;
    destroy_bitmap(esperado);
  }
}

TEST_F(JogoTeste, ContagemEmQuatroOuMaisPreparaEJogaNaMesmaPassada) {
  for (int segundos : {4, 5, 9}) {
    delete j;
    j = new Jogo(buffer);
    j->jogando = CONTAGEM;
    tempoPause = segundos;
    tempoFase = 50;
    passo(*j, r);
    EXPECT_EQ(j->jogando, JOGANDO) << segundos;
    EXPECT_EQ(j->f1.get_tamanhoAtual(), 5) << segundos;
    EXPECT_EQ(tempoFase, 0);
    EXPECT_EQ(naTela(10, 300), rgb(C_JOGO)) << "the first play frame is drawn in the same pass";
    EXPECT_FALSE(temPreto(440, 335, 520, 355)) << "no countdown text at " << segundos;
  }
}

// ---- phase set-up ---------------------------------------------------------------------------

TEST_F(JogoTeste, PreparaFaseEnfileira5PorFaseAteACapacidade) {
  const struct {
    int fase, pessoas;
  } casos[] = {{1, 5}, {2, 10}, {9, 45}, {10, 50}, {11, 50}, {20, 50}};
  for (const auto& c : casos) {
    delete j;
    j = new Jogo(buffer);
    j->fase = c.fase;
    j->jogando = PREPARA_FASE;
    srand(42);
    blocoPreparaFase(*j);
    EXPECT_EQ(j->f1.get_tamanhoAtual(), c.pessoas) << "phase " << c.fase;
    EXPECT_EQ(j->jogando, JOGANDO);
    // The codes are the first rand() % 25 draws, front first; then the doors take their rolls,
    // even when the queue is full and codes are dropped.
    srand(42);
    std::vector<int> codigos;
    for (int i = 0; i < 5 * c.fase; i++) codigos.push_back(rand() % 25);
    int ladoEsperado = rand() % 2 == 0 ? 1 : 0;
    EXPECT_EQ(j->b1.get_banheiroDir(), ladoEsperado) << "phase " << c.fase;
    for (int i = 0; i < c.pessoas; i++) {
      ASSERT_EQ(j->f1.get_primeiroDaFila(), codigos[i]) << "phase " << c.fase << " place " << i;
      j->f1.retira_elemento();
    }
  }
}

// ---- play: routing, latch, errors ---------------------------------------------------------------

TEST_F(JogoTeste, RoteamentoPelasCincoRegras) {
  // kind of the door: 1 men's, 0 women's
  const struct {
    int pessoa, tecla, homensNaDireita;
    bool despacha;
  } casos[] = {
      // A grid of cases reads better than one a line.
      // clang-format off
      {MULHER, KEY_D, 0, true},         {MULHER, KEY_A, 0, false},
      {MULHER, KEY_A, 1, true},         {MULHER, KEY_D, 1, false},
      {HOMEM, KEY_D, 1, true},          {HOMEM, KEY_A, 1, false},
      {HOMEM, KEY_A, 0, true},          {HOMEM, KEY_D, 0, false},
      {MULHER_TRANS, KEY_D, 0, true},   {MULHER_TRANS, KEY_D, 1, false},
      {MULHER_TRANS, KEY_A, 1, true},   {HOMEM_TRANS, KEY_D, 1, true},
      {HOMEM_TRANS, KEY_D, 0, false},   {HOMEM_TRANS, KEY_A, 0, true},
      {GENDERQUEER, KEY_D, 0, true},    {GENDERQUEER, KEY_D, 1, true},
      {GENDERQUEER, KEY_A, 0, true},    {GENDERQUEER, KEY_A, 1, true},
      {0, KEY_D, 0, true},              {9, KEY_A, 1, true},
      {10, KEY_D, 1, true},             {19, KEY_A, 0, true},
      {21, KEY_D, 1, false},            {22, KEY_A, 1, false},
      // clang-format on
  };
  for (const auto& c : casos) {
    delete j;
    j = new Jogo(buffer);
    emJogo({c.pessoa, HOMEM, MULHER}, c.homensNaDireita);
    aperta(c.tecla);
    passo(*j, r);
    soltaTeclas();
    std::string caso = "person " + std::to_string(c.pessoa) +
                       (c.tecla == KEY_D ? " right" : " left") +
                       (c.homensNaDireita ? ", men's on the right" : ", men's on the left");
    EXPECT_EQ(j->score, c.despacha ? 10 : 0) << caso;
    EXPECT_EQ(j->errou, c.despacha ? 0 : 1) << caso;
    EXPECT_EQ(j->f1.get_tamanhoAtual(), c.despacha ? 2 : 3) << caso;
    EXPECT_EQ(j->f1.get_primeiroDaFila(), c.despacha ? HOMEM : c.pessoa) << caso;
  }
}

TEST_F(JogoTeste, TeclaSeguraAgeUmaVezAteSoltarAsDuas) {
  emJogo({MULHER, MULHER, MULHER, HOMEM}, 1);  // women's on the left
  aperta(KEY_A);
  for (int i = 0; i < 5; i++) passo(*j, r);
  EXPECT_EQ(j->score, 10);
  // Pressing D as well while A is held does nothing: the latch is used up.
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->score, 10);
  EXPECT_EQ(j->errou, 0);
  // Releasing only one key is not enough.
  key[KEY_D] = 0;
  passo(*j, r);
  EXPECT_EQ(j->score, 10);
  soltaTeclas();
  passo(*j, r);
  aperta(KEY_A);
  passo(*j, r);
  EXPECT_EQ(j->score, 20);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 2);
}

TEST_F(JogoTeste, AsDuasTeclasJulgamSoAPortaDaDireita) {
  // A woman, the women's on the left: pressing both judges the right (men's) door: one error.
  emJogo({MULHER, HOMEM}, 1);
  aperta(KEY_A);
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->errou, 1);
  EXPECT_EQ(j->score, 0);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 2);
  // And a fit on the right dispatches one person only, though A is held as well.
  soltaTeclas();
  passo(*j, r);
  delete j;
  j = new Jogo(buffer);
  emJogo({MULHER, MULHER}, 0);  // women's on the right, on the left too for nobody
  aperta(KEY_A);
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->score, 10);
  EXPECT_EQ(j->errou, 0);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 1);
}

TEST_F(JogoTeste, AcertoSoltaEErroContaUmErro) {
  // Women's on the left: A sends the woman, then the same A with a man at the front is wrong.
  emJogo({MULHER, HOMEM, HOMEM}, 1);
  aperta(KEY_A);
  passo(*j, r);
  soltaTeclas();
  passo(*j, r);
  EXPECT_EQ(j->score, 10);
  aperta(KEY_A);
  passo(*j, r);
  EXPECT_EQ(j->errou, 1) << "a wrong press right after a right one is an error";
  EXPECT_EQ(j->score, 10);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 2);
  passo(*j, r);
  EXPECT_EQ(j->errou, 1) << "held, it counts once";
}

TEST_F(JogoTeste, UmaTeclaDespachaUmaPessoaMesmoQueAProximaTambemCaiba) {
  // Rules run in order and look at the new front after a dispatch, but the latch is used up.
  emJogo({MULHER, MULHER_TRANS, GENDERQUEER}, 0);
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->score, 10);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 2);
}

TEST_F(JogoTeste, MarcasDeErroEPerdaNoTerceiro) {
  emJogo({HOMEM, HOMEM, HOMEM, HOMEM}, 1);  // men's on the right; A is always wrong
  const struct {
    int erros;
    Cor caixa570, caixa640;
    bool perdeu;
  } passos[] = {{1, C_ERRO, C_QUADRADO, false},
                {2, C_ERRO, C_ERRO, false},
                {3, C_QUADRADO, C_QUADRADO, true}};
  for (const auto& p : passos) {
    aperta(KEY_A);
    blocoJogo(*j, r);
    EXPECT_EQ(j->errou, p.erros);
    EXPECT_EQ(j->perdeu, p.perdeu) << p.erros;
    EXPECT_EQ(naTela(575, 85), rgb(p.caixa570)) << p.erros << " errors";
    EXPECT_EQ(naTela(645, 85), rgb(p.caixa640)) << p.erros << " errors";
    EXPECT_EQ(j->f1.get_tamanhoAtual(), 4);
    soltaTeclas();
    blocoJogo(*j, r);
  }
}

TEST_F(JogoTeste, TerceiroErroMostraOGameOverNaMesmaPassada) {
  emJogo({HOMEM, HOMEM}, 1);
  j->errou = 2;
  j->score = 120;
  aperta(KEY_A);
  passo(*j, r);
  EXPECT_TRUE(j->perdeu);
  EXPECT_EQ(naTela(10, 10), rgb(C_GAMEOVER));
  // The score centred on x = 550 at y = 408, exactly where the library puts that text.
  BITMAP* esperado = create_bitmap(800, 600);
  draw_sprite(esperado, r.telaGameOver, 0, 0);
  textprintf_centre_ex(esperado, font, 550, 408, makecol(0, 0, 0), -1, "%d", 120);
  for (int y = 398; y < 428; y++)
    for (int x = 480; x < 620; x++)
      ASSERT_EQ(naTela(x, y), teste::pixel(esperado, x, y)) << "score at " << x << "," << y;
  destroy_bitmap(esperado);
  // Later passes skip the play frame and keep showing the game over.
  soltaTeclas();
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->score, 120);
  EXPECT_EQ(naTela(10, 10), rgb(C_GAMEOVER));
}

// ---- play: time, bar, score, phase advance ------------------------------------------------------

TEST_F(JogoTeste, LimiteDeTempoEm81OuMais) {
  const struct {
    int ticks;
    bool perdeu;
  } casos[] = {{0, false}, {80, false}, {81, true}, {82, true}, {500, true}};
  for (const auto& c : casos) {
    delete j;
    j = new Jogo(buffer);
    emJogo({HOMEM}, 1);
    tempoFase = c.ticks;
    passo(*j, r);
    EXPECT_EQ(j->perdeu, c.perdeu) << c.ticks << " ticks";
  }
}

TEST_F(JogoTeste, BarraDeTempoAndaDezPixelsPorTique) {
  emJogo({HOMEM}, 1);
  for (int ticks : {0, 1, 30, 79}) {
    tempoFase = ticks;
    blocoJogo(*j, r);
    int x = 10 * ticks;
    EXPECT_EQ(naTela(x + 5, 20), rgb(C_BARRA_TEMPO)) << ticks;
    if (x > 4) {
      EXPECT_EQ(naTela(x - 1, 20), rgb(C_JOGO)) << ticks;
    }
  }
}

TEST_F(JogoTeste, PlacarEscritoComOsPontos) {
  emJogo({HOMEM, HOMEM}, 1);
  j->score = 110;
  aperta(KEY_D);
  passo(*j, r);
  BITMAP* esperado = create_bitmap(200, 20);
  clear_to_color(esperado, makecol(C_JOGO.r, C_JOGO.g, C_JOGO.b));
  textout_ex(esperado, font, "SCORE: 120", 0, 0, makecol(0, 0, 0), -1);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 100; x++)
      ASSERT_EQ(naTela(20 + x, 80 + y), teste::pixel(esperado, x, y)) << x << "," << y;
  destroy_bitmap(esperado);
}

TEST_F(JogoTeste, FilaVaziaAvancaDeFaseEVoltaAContagem) {
  emJogo({GENDERQUEER}, 1);
  j->fase = 3;
  tempoPause = 2;
  aperta(KEY_D);
  passo(*j, r);
  EXPECT_EQ(j->fase, 4);
  EXPECT_EQ(j->jogando, CONTAGEM);
  EXPECT_EQ(tempoPause, 0);
  EXPECT_FALSE(j->perdeu);
  // The frame still showed the person leaving; the next pass is the countdown's "3".
  passo(*j, r);
  EXPECT_EQ(naTela(10, 10), rgb(C_TRANSICAO));
  // At 4 seconds the next phase queues 5 x 4 people and the latch, still held, does nothing.
  tempoPause = 4;
  passo(*j, r);
  EXPECT_EQ(j->jogando, JOGANDO);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 20);
  EXPECT_EQ(j->score, 10);
  EXPECT_EQ(j->errou, 0);
}

TEST_F(JogoTeste, UltimaPessoaNoLimiteDeTempoPerdeEAvancaJuntos) {
  emJogo({GENDERQUEER}, 1);
  tempoFase = 81;
  aperta(KEY_A);
  passo(*j, r);
  EXPECT_TRUE(j->perdeu);
  EXPECT_EQ(j->jogando, CONTAGEM);
  EXPECT_EQ(j->fase, 2);
  // The countdown and the game over both run, the game over drawn last.
  passo(*j, r);
  EXPECT_EQ(naTela(10, 10), rgb(C_GAMEOVER));
  // The countdown still hands over to a set-up, but no play frame follows.
  tempoPause = 4;
  passo(*j, r);
  EXPECT_EQ(j->jogando, JOGANDO);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 10);
  EXPECT_EQ(naTela(10, 10), rgb(C_GAMEOVER));
  // A restart empties the queue all the same.
  clique(700, 90);
  passo(*j, r);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 0);
  EXPECT_EQ(j->jogando, INSTRUCOES);
}

// ---- game over and restart -------------------------------------------------------------

TEST_F(JogoTeste, ReiniciarVoltaAsInstrucoesComFase1PlacarZeroSemErros) {
  emJogo({HOMEM, HOMEM, MULHER, HOMEM, MULHER, HOMEM, HOMEM}, 1);
  j->fase = 2;
  j->score = 230;
  j->errou = 3;
  j->perdeu = true;
  j->verifica = true;
  passo(*j, r);
  EXPECT_EQ(naTela(10, 10), rgb(C_GAMEOVER));
  EXPECT_EQ(naTela(700, 90), rgb(C_BOTAO));
  clique(656, 53);
  passo(*j, r);
  EXPECT_EQ(j->jogando, INSTRUCOES);
  EXPECT_EQ(j->fase, 1);
  EXPECT_EQ(j->score, 0);
  EXPECT_EQ(j->errou, 0);
  EXPECT_FALSE(j->perdeu);
  EXPECT_FALSE(j->verifica);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 0);
  // The same pass shows the game over (restart happens inside it), the next the instructions.
  solta();
  passo(*j, r);
  EXPECT_EQ(naTela(10, 10), rgb(C_INSTRUCOES));
  // A new game: start, countdown, phase 1 with 5 people and score 0.
  clique(400, 500);
  passo(*j, r);
  solta();
  tempoPause = 4;
  passo(*j, r);
  EXPECT_EQ(j->jogando, JOGANDO);
  EXPECT_EQ(j->f1.get_tamanhoAtual(), 5);
  EXPECT_EQ(j->score, 0);
}

TEST_F(JogoTeste, BotaoSeguroNoReiniciarAoPerderReiniciaNaHora) {
  emJogo({HOMEM}, 1);
  j->errou = 2;
  clique(700, 90);
  aperta(KEY_A);
  passo(*j, r);
  EXPECT_FALSE(j->perdeu);
  EXPECT_EQ(j->jogando, INSTRUCOES);
  EXPECT_EQ(j->errou, 0);
}

TEST_F(JogoTeste, CliqueComOutroBotaoNoGameOverNaoReinicia) {
  j->perdeu = true;
  j->jogando = JOGANDO;
  clique(700, 90, 3);
  passo(*j, r);
  EXPECT_TRUE(j->perdeu);
}

// ---- Esc ----------------------------------------------------------------------------------

TEST_F(JogoTeste, EscEncerraDepoisDaPassadaEmQualquerTela) {
  for (int estado : {INSTRUCOES, CONTAGEM, JOGANDO, IDENTIDADE}) {
    delete j;
    j = new Jogo(buffer);
    if (estado == JOGANDO) emJogo({HOMEM}, 1);
    j->jogando = estado;
    exit_program = false;
    aperta(KEY_ESC);
    passo(*j, r);
    EXPECT_TRUE(exit_program) << estado;
    // The pass runs to its end: its screen is still drawn.
    EXPECT_NE(naTela(10, 10), teste::rgb(0, 0, 0)) << estado;
    key[KEY_ESC] = 0;
  }
  passo(*j, r);
  EXPECT_TRUE(exit_program) << "nothing clears the flag";
}

}  // namespace
