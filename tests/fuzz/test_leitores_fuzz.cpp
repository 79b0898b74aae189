// Byte-flipped copies of the game's files through each reader, and through the library
// whenever the reader lets one pass. Built with the address and undefined-behaviour
// sanitizers: a report, a crash or a hang fails the run. Seeded and bounded in time
// (FUZZ_SEED, FUZZ_SECONDS); the file being tried stays behind as fuzz_atual.* if it fails.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Carga.h"
#include "Catalogo.h"
#include "Instrumentos.h"
#include "arquivos.h"
#include "headless.h"
#include "sistema.h"

namespace {

using teste::Bytes;

unsigned long semente() {
  const char* s = std::getenv("FUZZ_SEED");
  return s ? std::strtoul(s, nullptr, 10) : 20261215;
}
double segundos() {
  const char* s = std::getenv("FUZZ_SECONDS");
  return s ? std::atof(s) : 8.0;
}

const unsigned ESPERA_MAXIMA = 10;  // seconds for one file: anything longer is a hang

void travou(int) {
  const char msg[] = "\nhang: one file took longer than the limit; it is left as fuzz_atual.*\n";
  (void)!write(2, msg, sizeof msg - 1);
  std::_Exit(1);
}

std::string noJogo(const std::string& arquivo) { return std::string(GAME_DIR) + "/" + arquivo; }

// A few bytes flipped, set to 0, 0xFF or anything, half of them in the headers; sometimes
// the file is cut too.
Bytes estraga(const Bytes& original, std::mt19937& g) {
  Bytes d = original;
  int n = 1 + g() % 6;
  for (int i = 0; i < n; i++) {
    size_t p = (g() % 2 ? g() % std::min<size_t>(d.size(), 128) : g() % d.size());
    switch (g() % 4) {
      case 0: d[p] ^= 1 << (g() % 8); break;
      case 1: d[p] = static_cast<unsigned char>(g()); break;
      case 2: d[p] = 0; break;
      default: d[p] = 0xFF; break;
    }
  }
  if (g() % 8 == 0) d.resize(g() % d.size());
  return d;
}

// Tries damaged copies of `originais` for the time allowed; `carrega` loads one file and
// returns whether it was accepted (and then used, and released).
void tenta(const std::vector<Bytes>& originais, const std::string& arquivo,
           const std::function<bool(const char*)>& carrega) {
  for (const Bytes& o : originais) ASSERT_FALSE(o.empty());
  std::mt19937 g(semente());
  std::signal(SIGALRM, travou);
  long aceitos = 0, recusados = 0;
  auto fim = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos());
  while (std::chrono::steady_clock::now() < fim) {
    teste::gravaArquivo(arquivo, estraga(originais[g() % originais.size()], g));
    alarm(ESPERA_MAXIMA);
    (carrega(arquivo.c_str()) ? aceitos : recusados)++;
    alarm(0);
  }
  std::remove(arquivo.c_str());
  std::printf("seed %lu: %ld files accepted, %ld refused\n", semente(), aceitos, recusados);
  EXPECT_GT(aceitos + recusados, 0);
}

class Fuzz : public ::testing::Test {
 protected:
  void SetUp() override { teste::iniciaAllegro(); }
};

TEST_F(Fuzz, Bmp) {
  BITMAP* erro = load_bitmap(noJogo(arquivo::erro).c_str(), nullptr);
  ASSERT_NE(erro, nullptr);
  std::vector<Bytes> originais = {teste::leArquivo(noJogo(arquivo::homem)),
                                  teste::leArquivo(noJogo(arquivo::erro))};
  for (teste::Bmp c : {teste::Bmp::PALETA8, teste::Bmp::PALETA8_RLE, teste::Bmp::BITS16_565,
                       teste::Bmp::BITS32_MASCARAS})
    originais.push_back(teste::bmpDe(erro, c));
  // As today's editors save them: rewritten before the library reads them.
  originais.push_back(teste::comCabecalho(teste::bmpDe(erro, teste::Bmp::PALETA8_RLE), 124));
  originais.push_back(teste::comCabecalho(teste::bmpDe(erro, teste::Bmp::BITS32_MASCARAS), 108));
  originais.push_back(
      teste::doTopo(teste::comCabecalho(teste::bmpDe(erro, teste::Bmp::BITS24), 124)));
  originais.push_back(teste::doTopo(teste::bmpDe(erro, teste::Bmp::PALETA8)));
  destroy_bitmap(erro);
  tenta(originais, "fuzz_atual.bmp", [](const char* arquivo) {
    char motivo[256];
    BITMAP* b = carregaFigura(arquivo, 0, 0, motivo, sizeof motivo);
    if (!b) return false;
    // Drawn once, as the game draws its pictures.
    BITMAP* tela = create_bitmap(64, 64);
    draw_sprite(tela, b, 0, 0);
    destroy_bitmap(tela);
    destroy_bitmap(b);
    return true;
  });
}

bool usaFonte(const char* arquivo) {
  char motivo[256];
  FONT* f = carregaFonte(arquivo, motivo, sizeof motivo);
  if (!f) return false;
  BITMAP* tela = create_bitmap(200, 40);
  textout_ex(tela, f, "SCORE: 0123456789 GO", 0, 0, makecol(0, 0, 0), -1);
  destroy_bitmap(tela);
  destroy_font(f);
  return true;
}

TEST_F(Fuzz, FontePcx) {
  tenta({teste::leArquivo(noJogo(arquivo::fonte))}, "fuzz_atual.pcx", usaFonte);
}

// Four rows of cells, space to "_": every character the game writes.
TEST_F(Fuzz, FontePcxEmCores) {
  tenta({teste::fonteEmCores(noJogo(arquivo::fonte), 4)}, "fuzz_atual_cores.pcx", usaFonte);
}

// The game's tune; a short one with bytes after its end mark for the instrument scan; and one
// a tick long, which a byte set to 0 turns into a tune that lasts no time.
std::vector<Bytes> musicas() {
  const Bytes curta = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,
                       0,    1,    0x01, 0xE0, 'M',  'T',  'r',  'k',  0,    0,
                       0,    18,   0x00, 0xC0, 0x05, 0x00, 0x99, 0x24, 0x40, 0x60,
                       0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0xC0, 0x07};
  const Bytes umTique = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,
                         0,    1,    0x01, 0xE0, 'M',  'T',  'r',  'k',  0,    0,
                         0,    15,   0x00, 0xC0, 0x05, 0x00, 0x99, 0x24, 0x40, 0x01,
                         0x89, 0x24, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  return {teste::leArquivo(noJogo(arquivo::gameMusic)), curta, umTique};
}

TEST_F(Fuzz, Midi) {
  tenta(musicas(), "fuzz_atual.mid", [](const char* arquivo) {
    char motivo[256];
    MIDI* m = carregaMusica(arquivo, motivo, sizeof motivo);
    if (!m) return false;
    destroy_midi(m);
    return true;
  });
}

// ALSA's default device as the game finds it, writing what it plays to a file: here nowhere.
const char* const ALSA_EM_ARQUIVO = R"(pcm.!default {
  type plug
  slave { pcm "gravado" format S16_LE rate 44100 channels 2 }
}
pcm.gravado {
  type file
  slave.pcm "descarte"
  file "/dev/null"
  format "raw"
}
pcm.descarte { type null }
)";

// The library's whole path for a tune, as the game takes it with a sound device open: the
// real system driver (on a private X server), its timer, the synthesiser with the game's
// instruments. Every tune the reader lets pass is played looped for a moment, then stopped and
// released: one the player cannot get through spins its timer thread, and stopping it hangs.
class FuzzComSom : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system_driver) allegro_exit();  // the headless library of the cases before
    if (const char* d = std::getenv("DISPLAY")) displayAntes = d;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    setenv("DISPLAY", x.display().c_str(), 1);
    // ALSA splits its configuration path at spaces: a folder without any.
    char modelo[] = "/tmp/fila-fuzz-som-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    pasta = modelo;
    std::FILE* c = std::fopen(configuracaoAlsa().c_str(), "w");
    ASSERT_NE(c, nullptr);
    std::fputs(ALSA_EM_ARQUIVO, c);
    std::fclose(c);
    setenv("ALSA_CONFIG_PATH", configuracaoAlsa().c_str(), 1);

    ASSERT_EQ(allegro_init(), 0) << allegro_error;
    ASSERT_EQ(install_timer(), 0) << allegro_error;
    // The instruments the game checks, named to the library as the game names them.
    const std::string instrumentos = noJogo("patches.dat");
    std::FILE* f = std::fopen(instrumentos.c_str(), "rb");
    ASSERT_NE(f, nullptr) << instrumentos;
    const char* problema = problemaInstrumentos(f);
    std::fclose(f);
    ASSERT_EQ(problema, nullptr) << instrumentos << ": " << problema;
    std::string configuracao = "[sound]\npatches = " + instrumentos + "\n";
    override_config_data(configuracao.c_str(), int(configuracao.size()));
    ASSERT_EQ(install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr), 0) << allegro_error;
    // Read as the device opened: gone now, so a run ended by the hang watchdog leaves nothing.
    apagaPasta();
    ASSERT_TRUE(digi_driver && digi_driver->id != DIGI_NONE) << "no sound device";
    ASSERT_TRUE(midi_driver && midi_driver->id == MIDI_DIGMID)
        << "no synthesiser: " << (midi_driver ? midi_driver->name : "none");
  }
  void TearDown() override {
    allegro_exit();
    unsetenv("ALSA_CONFIG_PATH");
    if (displayAntes.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", displayAntes.c_str(), 1);
    apagaPasta();
  }
  std::string configuracaoAlsa() const { return pasta + "/asound.conf"; }
  void apagaPasta() {
    if (pasta.empty()) return;
    std::remove(configuracaoAlsa().c_str());
    rmdir(pasta.c_str());
    pasta.clear();
  }

  teste::Xvfb x;
  std::string pasta, displayAntes;
};

TEST_F(FuzzComSom, Midi) {
  long tocadas = 0;
  tenta(musicas(), "fuzz_atual_som.mid", [&tocadas](const char* arquivo) {
    char motivo[256];
    MIDI* m = carregaMusica(arquivo, motivo, sizeof motivo);
    if (!m) return false;
    EXPECT_EQ(play_midi(m, -1), 0) << arquivo << " was accepted but cannot be played";
    // Long enough for the one-tick tune to come round many times.
    rest(40);
    if (midi_pos > 0) tocadas++;
    stop_midi();
    destroy_midi(m);
    return true;
  });
  // On a loaded machine some tunes may be stopped before the player's first turn; not all.
  std::printf("%ld of the accepted tunes seen playing\n", tocadas);
  EXPECT_GT(tocadas, 0) << "no accepted tune was ever played";
}

}  // namespace
