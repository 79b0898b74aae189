// The background tune: 32 bars at 150 bpm (about 51 s) in A minor, written out as a
// Standard MIDI File. Every track ends on the same tick so the game's loop is seamless.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "gerador.h"

namespace {

// Turns two text tables, a melody of note:length tokens and a list of chord names, into the bytes
// of a five-track MIDI file. compoeMusica walks both tables and appends events to Trilha lists at
// absolute ticks, in no strict order. bloco then sorts a list, rewrites the ticks as gaps between
// events and closes the track at the shared end tick. No event may lie past that tick, so both
// tables have to fill the same number of bars.
constexpr int PPQ = 480;
constexpr int COLCHEIA = PPQ / 2;
constexpr int COMPASSO = 4 * PPQ;
// 32 * 1920 = 61440 ticks. The chord loop stops at this count but the melody loop doesn't, so the
// lengths in MELODIA must add up to 256 eighths.
constexpr int COMPASSOS = 32;
constexpr int MICROS_POR_SEMINIMA = 400000;  // 150 bpm

struct Evento {
  int tick;
  // Needed where a key is struck again just as it ends: in odd bars the kick on eighth 4 ends on
  // the tick where eighth 5 starts, and a later note-off would silence the new hit.
  int ordem;  // note-offs before note-ons on the same tick
  std::vector<uint8_t> dados;
};

struct Trilha {
  std::vector<Evento> eventos;
  // Channel 1 gives status bytes 0x91 and 0x81. Key and velocity are not masked, so they must stay
  // within 0..127 or they would read as status bytes.
  void nota(int canal, int tick, int dur, int nota, int vel) {
    eventos.push_back({tick, 1, {uint8_t(0x90 | canal), uint8_t(nota), uint8_t(vel)}});
    eventos.push_back({tick + dur, 0, {uint8_t(0x80 | canal), uint8_t(nota), 0}});
  }
  void controle(int canal, int tick, int cc, int valor) {
    eventos.push_back({tick, 0, {uint8_t(0xB0 | canal), uint8_t(cc), uint8_t(valor)}});
  }
  void programa(int canal, int instrumento) {
    eventos.push_back({0, 0, {uint8_t(0xC0 | canal), uint8_t(instrumento)}});
  }
  void meta(int tick, int tipo, const std::vector<uint8_t>& d) {
    std::vector<uint8_t> v = {0xFF, uint8_t(tipo), uint8_t(d.size())};
    v.insert(v.end(), d.begin(), d.end());
    eventos.push_back({tick, 0, v});
  }
  void nome(const std::string& n) { meta(0, 0x03, std::vector<uint8_t>(n.begin(), n.end())); }
};

// Cuts v into groups of 7 bits, low group first, then writes them high group first with the top
// bit set on all but the last: 480 becomes 0x83 0x60. Zero still gives one byte, and five groups
// are enough for 32 bits.
void vlq(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) out.push_back(bytes[n] | (n ? 0x80 : 0));
}

void be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> bloco(Trilha t, int fim) {
  // Stable, so events with equal tick and order stay as they were added, such as a track's name
  // before its program change.
  std::stable_sort(t.eventos.begin(), t.eventos.end(), [](const Evento& a, const Evento& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.ordem < b.ordem;
  });
  std::vector<uint8_t> corpo;
  int agora = 0;
  for (const Evento& e : t.eventos) {
    vlq(corpo, e.tick - agora);
    agora = e.tick;
    corpo.insert(corpo.end(), e.dados.begin(), e.dados.end());
  }
  // The closing gap stretches the track to fim: the last melody note stops 30 ticks early, so that
  // track closes with a gap of 30. An event past fim would make this negative and wrap to a huge
  // value.
  vlq(corpo, fim - agora);
  corpo.insert(corpo.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  be(out, corpo.size(), 4);
  out.insert(out.end(), corpo.begin(), corpo.end());
  return out;
}

// A4 is 9 + 12 * 5 = 69 and G#5 is 7 + 1 + 12 * 6 = 80. An unknown letter or a missing octave
// throws.
int altura(const std::string& nome) {
  static const std::map<char, int> graus = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  int n = graus.at(nome[0]);
  size_t i = 1;
  if (nome[i] == '#') n++, i++;
  if (nome[i] == 'b') n--, i++;
  return n + 12 * (std::stoi(nome.substr(i)) + 1);
}

// "E5:2 -:1 ..." : note (or - for a rest) and its length in eighths, bar after bar.
const char* const MELODIA =
    // A: the hook
    "A4:1 C5:1 E5:2 D5:1 C5:1 E5:2  F5:2 E5:1 C5:1 A4:2 C5:2  G4:1 C5:1 E5:2 G5:2 E5:1 C5:1 "
    "D5:3 B4:1 G4:2 -:2  A4:1 C5:1 E5:2 D5:1 C5:1 E5:2  F5:2 A5:1 G5:1 F5:2 E5:1 F5:1 "
    "E5:2 C5:1 G4:1 C5:2 E5:1 D5:1  D5:3 B4:1 D5:2 E5:2 "
    // B: the hook answered an octave up, syncopated
    "E5:1 E5:1 -:1 A5:1 -:1 G5:1 E5:2  F5:1 F5:1 -:1 A5:1 -:1 C6:1 A5:2 "
    "G5:1 G5:1 -:1 E5:1 -:1 G5:1 C6:2  B5:3 A5:1 G5:2 D5:2 "
    "E5:1 E5:1 -:1 A5:1 -:1 G5:1 E5:2  F5:1 A5:1 C6:2 A5:1 F5:1 A5:2 "
    "G5:2 E5:1 C5:1 E5:1 G5:1 C6:2  B5:4 D6:4 "
    // C: a singing middle
    "A5:2 G5:1 F5:1 C5:2 F5:2  G5:2 F5:1 D5:1 B4:2 D5:2  E5:2 G5:1 B5:1 A5:1 G5:1 E5:2 "
    "A5:4 E5:2 C5:2  A5:1 A5:1 G5:1 F5:1 G5:2 A5:2  B5:1 B5:1 A5:1 G5:1 A5:2 B5:2 "
    "C6:3 B5:1 A5:2 E5:2  A5:6 -:2 "
    // D: climbing arpeggios back to the top
    "D5:1 F5:1 A5:2 F5:1 D5:1 A4:2  E5:1 G5:1 B5:2 G5:1 E5:1 B4:2 "
    "F5:1 A5:1 C6:2 A5:1 F5:1 C5:2  E5:2 G#5:2 B5:2 G#5:2 "
    "D6:1 C6:1 A5:2 F5:1 A5:1 D6:2  E6:1 D6:1 B5:2 G5:1 B5:1 E6:2 "
    "C6:2 A5:1 F5:1 A5:2 C6:2  B5:4 G#5:2 E5:2";

// One chord per bar: root, then the triad's notes in the middle register.
const char* const ACORDES =
    "Am F C G Am F C G  Am F C G Am F C G  F G Em Am F G Am Am  Dm Em F E Dm Em F E";

struct Acorde {
  int raiz;
  int notas[3];
};

// Triads are folded into G3..F#4 so they sit under the melody whatever the root.
Acorde acorde(const std::string& nome) {
  bool menor = nome.size() > 1 && nome[1] == 'm';
  int r = altura(nome.substr(0, 1) + "2");
  Acorde a{r, {}};
  const int intervalos[3] = {0, menor ? 3 : 4, 7};
  for (int i = 0; i < 3; i++) {
    // For Am the tones 45, 48 and 52 rise to 57, 60 and 64; for F, 41 needs two octaves and ends
    // up on top at 65.
    int n = r + intervalos[i];
    while (n < 55) n += 12;
    a.notas[i] = n;
  }
  return a;
}

enum Canal { MELODIA_CH = 0, BAIXO_CH = 1, ACORDE_CH = 2, BATERIA_CH = 9 };
enum Tambor { BUMBO = 36, CAIXA = 38, CHIMBAL = 42, CHIMBAL_ABERTO = 46, PRATO = 49 };

}  // namespace

std::vector<uint8_t> compoeMusica() {
  const int fim = COMPASSOS * COMPASSO;
  Trilha tempo;
  tempo.nome("Fila do banheiro");
  // The tempo goes out as three bytes, high byte first: 400000 is 06 1A 80.
  tempo.meta(0, 0x51,
             {uint8_t(MICROS_POR_SEMINIMA >> 16), uint8_t(MICROS_POR_SEMINIMA >> 8),
              uint8_t(MICROS_POR_SEMINIMA)});
  tempo.meta(0, 0x58, {4, 2, 24, 8});

  Trilha melodia, baixo, harmonia, bateria;
  melodia.nome("Melodia");
  melodia.programa(MELODIA_CH, 80);  // square lead
  melodia.controle(MELODIA_CH, 0, 7, 100);
  melodia.controle(MELODIA_CH, 0, 10, 72);
  baixo.nome("Baixo");
  baixo.programa(BAIXO_CH, 38);  // synth bass
  baixo.controle(BAIXO_CH, 0, 7, 110);
  harmonia.nome("Acordes");
  harmonia.programa(ACORDE_CH, 4);  // electric piano
  harmonia.controle(ACORDE_CH, 0, 7, 80);
  harmonia.controle(ACORDE_CH, 0, 10, 48);
  bateria.nome("Bateria");
  bateria.controle(BATERIA_CH, 0, 7, 100);

  std::istringstream notas(MELODIA);
  std::string token;
  int tick = 0;
  while (notas >> token) {
    size_t dois = token.find(':');
    int dur = std::stoi(token.substr(dois + 1)) * COLCHEIA;
    if (token[0] != '-')
      melodia.nota(MELODIA_CH, tick, dur - 30, altura(token.substr(0, dois)), 100);
    // Advances by the full length, so the 30 ticks cut from the sounding note leave a gap without
    // shifting what follows.
    tick += dur;
  }

  std::istringstream cifras(ACORDES);
  for (int c = 0; c < COMPASSOS && cifras >> token; c++) {
    Acorde a = acorde(token);
    int inicio = c * COMPASSO;
    // Driving eighths: root, root, octave, root...
    const int padrao[8] = {0, 0, 12, 0, 0, 12, 7, 12};
    for (int i = 0; i < 8; i++)
      baixo.nota(BAIXO_CH, inicio + i * COLCHEIA, COLCHEIA - 40, a.raiz + padrao[i],
                 i % 2 ? 84 : 104);
    // Off-beat stabs.
    for (int i = 1; i < 8; i += 2)
      for (int n : a.notas) harmonia.nota(ACORDE_CH, inicio + i * COLCHEIA, COLCHEIA - 60, n, 70);

    bool viradaFinal = c % 8 == 7;
    for (int i = 0; i < 8; i++) {
      int t = inicio + i * COLCHEIA;
      if (i == 0 && c % 8 == 0) bateria.nota(BATERIA_CH, t, COLCHEIA, PRATO, 100);
      if (i == 0 || i == 4 || (i == 5 && c % 2)) bateria.nota(BATERIA_CH, t, COLCHEIA, BUMBO, 112);
      // In bars 7, 15, 23 and 31, counted from 0, the fill takes over from eighth 6, so the plain
      // snare hit is dropped there.
      if ((i == 2 || i == 6) && !(viradaFinal && i == 6))
        bateria.nota(BATERIA_CH, t, COLCHEIA, CAIXA, 100);
      bateria.nota(BATERIA_CH, t, COLCHEIA / 2, i == 7 ? CHIMBAL_ABERTO : CHIMBAL, i % 2 ? 58 : 76);
    }
    // Four sixteenths of 120 ticks, from tick 1440 of the bar up to the bar line at 1920, with
    // velocity rising from 80 to 110.
    if (viradaFinal)
      for (int i = 0; i < 4; i++)
        bateria.nota(BATERIA_CH, inicio + 6 * COLCHEIA + i * COLCHEIA / 2, COLCHEIA / 2, CAIXA,
                     80 + i * 10);
  }

  std::vector<uint8_t> arquivo = {'M', 'T', 'h', 'd'};
  be(arquivo, 6, 4);
  be(arquivo, 1, 2);  // format 1
  // Must match the number of tracks in the list below.
  be(arquivo, 5, 2);
  be(arquivo, PPQ, 2);
  for (const Trilha* t : {&tempo, &melodia, &baixo, &harmonia, &bateria}) {
    std::vector<uint8_t> b = bloco(*t, fim);
    arquivo.insert(arquivo.end(), b.begin(), b.end());
  }
  return arquivo;
}
