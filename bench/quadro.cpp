// Frame benchmark: one pass of the play, countdown and game-over screens, each beside
//   (a) the same library calls made directly, with no game logic around them, and
//   (b) the memory floor: memcpy/memset of exactly the bytes those calls write.
// Headless with the real library and the real assets; the window's screen is a memory bitmap.
// Also times loading the pictures, per folder given with --pictures=NAME:DIR (repeatable).
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Carga.h"
#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"
#include "Regras.h"
#include "Textos.h"
#include "tela_substituta.h"

namespace {

// The factors sum to 45, so 2250 means PONTOS * PESSOAS_POR_FASE is 50. The game state and the
// expected calls both take the score from here, so the two texts agree.
const int SCORE_FASE_10 = PONTOS * PESSOAS_POR_FASE * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9);  // 2250

// Borrowed from the TelaDoJogo that lives in main, which sets both pointers before building any
// scene. The functions below use them without a null check.
TelaDoJogo* tela = nullptr;
BITMAP* buffer = nullptr;

// Leaves through std::exit, which does not destroy main's local variables.
[[noreturn]] void desiste(const char* motivo) {
  std::fprintf(stderr, "bench_quadro: %s\n", motivo);
  std::exit(1);
}

// One library call of a pass, as data: the same list drives (a) and (b).
struct Chamada {
  enum Tipo { SPRITE, SPRITE_ESPELHADO, TEXTO, TEXTO_CENTRO, NUMERO_CENTRO, TELA, LIMPA } tipo;
  // Null for the text kinds, TELA and LIMPA, which do not read it.
  BITMAP* figura;
  // The top left corner, except for the two centred kinds, where x is the middle of the text.
  int x, y;
  const char* texto;  // TEXTO: a printf format with one int; TEXTO_CENTRO: the text itself
  // Read by TEXTO and NUMERO_CENTRO; the latter takes its format from FORMATO_PONTUACAO, so its
  // texto stays null.
  int valor;
};

struct Cena {
  // The scenes are globals, built before main has a buffer; each monta function replaces this
  // placeholder with a Jogo on the real one.
  Jogo jogo{nullptr};
  std::vector<Chamada> chamadas;
};

// (a): exactly the calls the game makes, in its order, with its arguments.
void chamaBiblioteca(const std::vector<Chamada>& chamadas) {
  for (const Chamada& c : chamadas) {
    switch (c.tipo) {
      case Chamada::SPRITE: draw_sprite(buffer, c.figura, c.x, c.y); break;
      case Chamada::SPRITE_ESPELHADO:
        draw_sprite_ex(buffer, c.figura, c.x, c.y, DRAW_SPRITE_NORMAL, DRAW_SPRITE_H_FLIP);
        break;
      case Chamada::TEXTO:
        // Background -1 makes the library draw only the glyphs and keep the picture behind them.
        textprintf_ex(buffer, tela->r.fonte, c.x, c.y, makecol(0, 0, 0), -1, c.texto, c.valor);
        break;
      case Chamada::TEXTO_CENTRO:
        textout_centre_ex(buffer, tela->r.fonte, c.texto, c.x, c.y, makecol(0, 0, 0), -1);
        break;
      case Chamada::NUMERO_CENTRO:
        textprintf_centre_ex(buffer, tela->r.fonte, c.x, c.y, makecol(0, 0, 0), -1,
                             FORMATO_PONTUACAO, c.valor);
        break;
      case Chamada::TELA: draw_sprite(screen, buffer, 0, 0); break;
      case Chamada::LIMPA: clear_bitmap(buffer); break;
    }
  }
}

// A rectangle of 32-bit pixels copied row by row: what a draw would write if nothing were masked.
void copia(BITMAP* destino, BITMAP* origem, int x, int y, bool espelhado) {
  // Clips to the destination. A picture 100 wide at x = -30 on a wide enough bitmap gives x0 = 0
  // and x1 = 70, so 70 columns are copied: from source column 30 when plain, from column 0 when
  // mirrored. A mirrored row is copied in its stored order, since only the amount of memory moved
  // matters here.
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + origem->w > destino->w ? destino->w : x + origem->w;
  int y1 = y + origem->h > destino->h ? destino->h : y + origem->h;
  // Wholly outside. Without this return a negative width would reach memcpy as a huge unsigned
  // size.
  if (x1 <= x0 || y1 <= y0) return;
  int largura = x1 - x0;
  // Mirrored, the visible columns come from the other side of the picture.
  int sx = espelhado ? origem->w - (x1 - x) : x0 - x;
  for (int yy = y0; yy < y1; yy++)
    std::memcpy(destino->line[yy] + 4 * x0, origem->line[yy - y] + 4 * sx, 4 * largura);
}

// Owns the bitmaps in subs but has no destructor: whoever asks memoriaDe for one must destroy them
// after the last moveMemoria, because blocos points at them too.
struct Memoria {
  struct Bloco {
    BITMAP* destino;
    BITMAP* origem;  // nullptr: memset
    int x, y;
    bool espelhado;
  };
  std::vector<Bloco> blocos;
  std::vector<BITMAP*> subs;  // text boxes, made once
  long bytes = 0;
};

// Bytes that copia moves for the same arguments. The clipping must stay the same in both, or the
// reported count no longer fits the work. A 100×50 picture at x = -30, y = 0, clipped only on the
// left, gives 4 × 70 × 50 = 14000.
long area(BITMAP* destino, BITMAP* origem, int x, int y) {
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + origem->w > destino->w ? destino->w : x + origem->w;
  int y1 = y + origem->h > destino->h ? destino->h : y + origem->h;
  return x1 <= x0 || y1 <= y0 ? 0 : 4L * (x1 - x0) * (y1 - y0);
}

// (b): the same bytes, moved by memcpy (every picture and the text boxes) and memset (clear).
Memoria memoriaDe(const std::vector<Chamada>& chamadas) {
  Memoria m;
  char texto[64];
  for (const Chamada& c : chamadas) {
    switch (c.tipo) {
      case Chamada::SPRITE:
      case Chamada::SPRITE_ESPELHADO:
        m.blocos.push_back({buffer, c.figura, c.x, c.y, c.tipo == Chamada::SPRITE_ESPELHADO});
        m.bytes += area(buffer, c.figura, c.x, c.y);
        break;
      case Chamada::TEXTO:
      case Chamada::TEXTO_CENTRO:
      case Chamada::NUMERO_CENTRO: {
        // The text is formatted only to measure its box; nothing is drawn from it.
        if (c.tipo == Chamada::TEXTO) std::snprintf(texto, sizeof texto, c.texto, c.valor);
        if (c.tipo == Chamada::TEXTO_CENTRO) std::snprintf(texto, sizeof texto, "%s", c.texto);
        if (c.tipo == Chamada::NUMERO_CENTRO)
          std::snprintf(texto, sizeof texto, FORMATO_PONTUACAO, c.valor);
        int w = text_length(tela->r.fonte, texto), h = text_height(tela->r.fonte);
        // Centred text starts half its width to the left: centre 400 and width 101 give x = 350.
        int x = c.tipo == Chamada::TEXTO ? c.x : c.x - w / 2;
        // Any pixels of the right size will do as a source, so the box borrows the corner of the
        // play background. A sub-bitmap shares its parent's pixels but is still an object of its
        // own to destroy.
        BITMAP* caixa = create_sub_bitmap(tela->r.telaJogo, 0, 0, w, h);
        m.subs.push_back(caixa);
        m.blocos.push_back({buffer, caixa, x, c.y, false});
        m.bytes += area(buffer, caixa, x, c.y);
        break;
      }
      case Chamada::TELA:
        m.blocos.push_back({screen, buffer, 0, 0, false});
        m.bytes += area(screen, buffer, 0, 0);
        break;
      case Chamada::LIMPA:
        // The null source tells moveMemoria to clear the whole destination instead of copying.
        m.blocos.push_back({buffer, nullptr, 0, 0, false});
        m.bytes += 4L * buffer->w * buffer->h;
        break;
    }
  }
  return m;
}

void moveMemoria(const Memoria& m) {
  for (const Memoria::Bloco& b : m.blocos) {
    if (b.origem) copia(b.destino, b.origem, b.x, b.y, b.espelhado);
    else
      for (int y = 0; y < b.destino->h; y++) std::memset(b.destino->line[y], 0, 4 * b.destino->w);
  }
}

BITMAP* pessoa(int codigo) {
  // Indexed by the numeric value of categoria, so the order here must follow that enumeration.
  BITMAP* const figuras[] = {tela->r.mulher, tela->r.homem, tela->r.mulherTrans, tela->r.homemTrans,
                             tela->r.genderqueer};
  return figuras[static_cast<int>(categoria(codigo))];
}

// Anything other than 1 or 2 falls to the third picture.
BITMAP* variante(int v, BITMAP* a, BITMAP* b, BITMAP* c) { return v == 1 ? a : v == 2 ? b : c; }

BITMAP* placa(int tipo, int v) {
  return tipo == PORTA_HOMENS ? variante(v, tela->r.placaH1, tela->r.placaH2, tela->r.placaH3)
                              : variante(v, tela->r.placaM1, tela->r.placaM2, tela->r.placaM3);
}

// Phase 10 on the play screen: a full queue (50 people), no key held, the time bar full.
void montaJogo(Cena& c) {
  c.jogo = Jogo(buffer);
  // A fixed seed before the set-up rolls the queue and the doors, so that runs with the same
  // library time the same scene.
  srand(10);
  c.jogo.fase = 10;
  c.jogo.jogando = PREPARA_FASE;
  blocoPreparaFase(c.jogo);
  c.jogo.score = SCORE_FASE_10;
  // The list below puts the time bar at 0,0, its place when no time has passed.
  tempoFase = 0;
  if (c.jogo.f1.get_tamanhoAtual() != CAPACIDADE_FILA) desiste("phase 10 did not fill the queue");

  // Taking a person out is the only way used here to read the queue, so a copy is emptied and the
  // scene keeps its own full.
  Fila fila = c.jogo.f1;
  std::vector<int> codigos;
  while (fila.get_tamanhoAtual() > 0) codigos.push_back(fila.retira_elemento());
  const Banheiro& b = c.jogo.b1;
  auto& l = c.chamadas;
  l.push_back({Chamada::SPRITE, tela->r.telaJogo, 0, 0, nullptr, 0});
  // From the last in line to the first, so that the front person, i = 0 at mid-screen, is drawn
  // over those behind. The cast matters: an unsigned i would always be >= 0 and the loop would not
  // end.
  for (int i = int(codigos.size()) - 1; i >= 0; i--)
    l.push_back({Chamada::SPRITE, pessoa(codigos[i]), X_FILA, ALTURA_TELA / 2 - PASSO_FILA * i,
                 nullptr, 0});
  l.push_back({Chamada::SPRITE, variante(b.get_corEsq(), tela->r.cor1, tela->r.cor2, tela->r.cor3),
               X_PAREDE_ESQ, Y_PAREDE, nullptr, 0});
  l.push_back({Chamada::SPRITE, placa(b.get_banheiroEsq(), b.get_placaEsq()), X_PLACA_ESQ, Y_PLACA,
               nullptr, 0});
  l.push_back({Chamada::SPRITE_ESPELHADO,
               variante(b.get_corDir(), tela->r.cor1, tela->r.cor2, tela->r.cor3), X_PAREDE_DIR,
               Y_PAREDE, nullptr, 0});
  l.push_back({Chamada::SPRITE, placa(b.get_banheiroDir(), b.get_placaDir()), X_PLACA_DIR, Y_PLACA,
               nullptr, 0});
  l.push_back({Chamada::SPRITE, tela->r.barraTempo, 0, 0, nullptr, 0});
  l.push_back({Chamada::SPRITE, tela->r.barra, 0, 0, nullptr, 0});
  l.push_back({Chamada::SPRITE, tela->r.quadrado, X_ERRO2, Y_ERRO, nullptr, 0});
  l.push_back({Chamada::SPRITE, tela->r.quadrado, X_ERRO1, Y_ERRO, nullptr, 0});
  l.push_back({Chamada::TEXTO, nullptr, X_SCORE, Y_SCORE, FORMATO_SCORE, SCORE_FASE_10});
  l.push_back({Chamada::TELA, nullptr, 0, 0, nullptr, 0});
  l.push_back({Chamada::LIMPA, nullptr, 0, 0, nullptr, 0});
}

// The first second of the countdown.
void montaContagem(Cena& c) {
  c.jogo = Jogo(buffer);
  c.jogo.jogando = CONTAGEM;
  // The countdown text depends on this shared counter; zero goes with TEXTOS_CONTAGEM[0] in the
  // list.
  tempoPause = 0;
  c.chamadas = {{Chamada::SPRITE, tela->r.telaTransicao, 0, 0, nullptr, 0},
                {Chamada::TEXTO_CENTRO, nullptr, LARGURA_TELA / 2 + DX_CONTAGEM, Y_CONTAGEM,
                 TEXTOS_CONTAGEM[0], 0},
                {Chamada::TELA, nullptr, 0, 0, nullptr, 0}};
}

// Lost in phase 10, the mouse away from the restart button.
void montaGameOver(Cena& c) {
  c.jogo = Jogo(buffer);
  c.jogo.jogando = JOGANDO;
  // The state stays JOGANDO; this flag is what selects the game-over screen.
  c.jogo.perdeu = true;
  c.jogo.score = SCORE_FASE_10;
  c.chamadas = {
      {Chamada::SPRITE, tela->r.telaGameOver, 0, 0, nullptr, 0},
      {Chamada::NUMERO_CENTRO, nullptr, X_SCORE_FINAL, Y_SCORE_FINAL, nullptr, SCORE_FASE_10},
      {Chamada::SPRITE, tela->r.botao, X_BOTAO, Y_BOTAO, nullptr, 0},
      {Chamada::TELA, nullptr, 0, 0, nullptr, 0}};
}

// Global because the registered benchmarks keep pointers to them until they run.
Cena cenaJogo, cenaContagem, cenaGameOver;

// Expects two 32-bit bitmaps, b at least as large as a. Rows are compared one by one through their
// line pointers.
bool iguais(BITMAP* a, BITMAP* b) {
  for (int y = 0; y < a->h; y++)
    if (std::memcmp(a->line[y], b->line[y], 4 * a->w) != 0) return false;
  return true;
}

// The list must be what the game really draws: one pass of each must leave the same screen.
void confere(Cena& c, const char* nome) {
  BITMAP* pelaBiblioteca = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  // Both bitmaps are cleared before each of the two passes, so that leftovers of one cannot hide
  // something the other fails to draw.
  clear_bitmap(buffer);
  clear_bitmap(screen);
  chamaBiblioteca(c.chamadas);
  // Kept aside because the game's pass draws over the same screen.
  blit(screen, pelaBiblioteca, 0, 0, 0, 0, LARGURA_TELA, ALTURA_TELA);
  clear_bitmap(buffer);
  clear_bitmap(screen);
  Jogo antes = c.jogo;
  passo(c.jogo, tela->r);
  bool ok = iguais(screen, pelaBiblioteca);
  // The benchmark repeats passo on this same Jogo, so a pass that moved to another state, or
  // changed the queue, would make later iterations time a different screen.
  bool mesmoEstado = c.jogo.jogando == antes.jogando && c.jogo.perdeu == antes.perdeu &&
                     c.jogo.f1.get_tamanhoAtual() == antes.f1.get_tamanhoAtual();
  destroy_bitmap(pelaBiblioteca);
  if (!ok || !mesmoEstado) {
    char motivo[160];
    std::snprintf(motivo, sizeof motivo, "the %s pass %s", nome,
                  ok ? "changed screen between passes"
                     : "draws something else than its list of library calls");
    desiste(motivo);
  }
}

void passoDoJogo(benchmark::State& s, Cena* c) {
  for (auto _ : s) {
    // The state carries over from one iteration to the next; confere has checked beforehand that a
    // pass leaves the screen's main state as it was.
    passo(c->jogo, tela->r);
    // Makes the compiler treat the pixels as read, so the writes cannot be dropped as unused.
    benchmark::ClobberMemory();
  }
}

void soBiblioteca(benchmark::State& s, Cena* c) {
  for (auto _ : s) {
    chamaBiblioteca(c->chamadas);
    benchmark::ClobberMemory();
  }
}

void soMemoria(benchmark::State& s, Cena* c) {
  // Built before the timed loop, so measuring the texts and making their boxes costs the result
  // nothing.
  Memoria m = memoriaDe(c->chamadas);
  for (auto _ : s) {
    moveMemoria(m);
    benchmark::ClobberMemory();
  }
  // A plain counter: bytes of one pass, not multiplied by the iterations.
  s.counters["bytes"] = double(m.bytes);
  for (BITMAP* b : m.subs) destroy_bitmap(b);
}

long tamanhoArquivo(const std::string& caminho) {
  struct stat st;
  return stat(caminho.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Loading the 25 pictures from one folder, as the game does at start-up: each file read and
// checked by the game's own reader, then handed to the library.
void carregaFiguras(benchmark::State& s, std::string pasta) {
  long bytes = 0;
  // All sizes are taken before timing, so a missing picture skips this folder's benchmark with its
  // path and the others still run.
  for (int i = 0; i < 25; i++) {
    long t = tamanhoArquivo(pasta + "/" + arquivoRecurso(i));
    if (t < 0) {
      s.SkipWithError(("missing " + pasta + "/" + arquivoRecurso(i)).c_str());
      return;
    }
    bytes += t;
  }
  BITMAP* figuras[25];
  char motivo[512];
  for (auto _ : s) {
    for (int i = 0; i < 25; i++) {
      std::string caminho = pasta + "/" + arquivoRecurso(i);
      // Size 0, 0 accepts a picture of any dimensions.
      figuras[i] = carregaFigura(caminho.c_str(), 0, 0, motivo, sizeof motivo);
      if (!figuras[i]) {
        s.SkipWithError(("cannot load " + caminho + ": " + motivo).c_str());
        return;
      }
    }
    // Freeing is not part of loading, so the clock stops; it also lets the next iteration start
    // with no picture held.
    s.PauseTiming();
    for (BITMAP* f : figuras) destroy_bitmap(f);
    s.ResumeTiming();
  }
  s.counters["file_MiB"] = double(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Removes the benchmark library's own options from argv, so whatever remains must be a
  // --pictures option.
  benchmark::Initialize(&argc, argv);
  std::vector<std::pair<std::string, std::string>> pastas = {{"game", GAME_DIR}};
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    size_t dois = a.find(':');
    if (a.rfind("--pictures=", 0) != 0 || dois == std::string::npos) {
      std::fprintf(stderr, "bench_quadro: unknown argument %s (--pictures=NAME:DIR)\n", argv[i]);
      return 1;
    }
    // The prefix is 11 characters long: "--pictures=old:/a" has its first colon at 14, giving the
    // name "old" and the folder "/a". Later colons stay in the folder.
    pastas.emplace_back(a.substr(11, dois - 11), a.substr(dois + 1));
  }

  // Must come before the scenes, which take their pictures and buffer from it, and must outlive
  // the benchmarks.
  TelaDoJogo semJanela(GAME_DIR);
  if (!semJanela.erro.empty()) desiste((semJanela.erro + " (build the game first)").c_str());
  tela = &semJanela;
  buffer = semJanela.buffer;

  montaJogo(cenaJogo);
  montaContagem(cenaContagem);
  montaGameOver(cenaGameOver);
  // A list that differs from the game ends the program here, before any time is printed.
  confere(cenaJogo, "play");
  confere(cenaContagem, "countdown");
  confere(cenaGameOver, "game-over");

  struct {
    const char* nome;
    Cena* cena;
  } cenas[] = {{"play", &cenaJogo}, {"countdown", &cenaContagem}, {"gameover", &cenaGameOver}};
  for (auto& c : cenas) {
    std::string n = c.nome;
    // Registering only stores the function and its argument. The names, such as play/pass,
    // play/library and play/memory, put each scene's three costs side by side.
    benchmark::RegisterBenchmark((n + "/pass").c_str(), passoDoJogo, c.cena)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((n + "/library").c_str(), soBiblioteca, c.cena)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((n + "/memory").c_str(), soMemoria, c.cena)
        ->Unit(benchmark::kMicrosecond);
  }
  for (auto& p : pastas)
    benchmark::RegisterBenchmark(("load/" + p.first).c_str(), carregaFiguras, p.second)
        ->Unit(benchmark::kMillisecond);

  // The measuring happens here, while semJanela and the bitmaps behind tela and buffer still
  // exist.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
