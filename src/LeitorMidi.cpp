// The library's MIDI loader checks little more than the chunk names. Two walks then trust every
// byte: the instrument scan before the tune plays, and the player, over and over as it loops.
// Every track is walked here as each of them walks it.
#include <cstdint>

#include "Leitores.h"

namespace {
const int TRILHAS_MAXIMAS = 32;  // the library's limit

uint32_t be16(const unsigned char* p) { return p[0] << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

struct Trilha {
  const unsigned char* p;
  const unsigned char* fim;
  int numero;
  char* motivo;
  int tamanhoMotivo;

  bool falha(const char* oQue) {
    return recusa(motivo, tamanhoMotivo, "track %d is damaged: %s", numero, oQue);
  }
  // Variable-length number: at most four bytes, all inside the track.
  bool numero7(unsigned long& n) {
    n = 0;
    for (int i = 0; i < 4; i++) {
      if (p >= fim) return falha("a number runs past its end");
      n = n << 7 | (*p & 0x7F);
      if (!(*p++ & 0x80)) return true;
    }
    return falha("a number longer than four bytes");
  }
  bool pula(unsigned long n) {
    if (n > static_cast<unsigned long>(fim - p)) return falha("an event runs past its end");
    p += n;
    return true;
  }
};

int bytesDeDados(unsigned status) { return (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2; }

// The player's walk, up to the end mark. `duracao`: the track's length in ticks.
bool percorre(Trilha& t, unsigned long long& duracao) {
  unsigned corrente = 0;  // running status
  duracao = 0;
  while (true) {
    unsigned long delta;
    if (!t.numero7(delta)) return false;
    duracao += delta;
    if (t.p >= t.fim) return t.falha("it ends without its end-of-track mark");
    unsigned status = *t.p;
    if (status == 0xFF) {
      t.p++;
      if (t.p >= t.fim) return t.falha("an event runs past its end");
      unsigned tipo = *t.p++;
      unsigned long n;
      if (!t.numero7(n)) return false;
      if (!t.pula(n)) return false;
      if (tipo == 0x2F) return true;
      if (tipo == 0x51 && n != 3) return t.falha("a tempo change that is not three bytes long");
    } else if (status == 0xF0 || status == 0xF7) {
      t.p++;
      unsigned long n;
      if (!t.numero7(n) || !t.pula(n)) return false;
    } else if (status >= 0xF0) {
      return t.falha("a system message that has no place in a MIDI file");
    } else {
      if (status & 0x80) {
        corrente = status;
        t.p++;
      } else if (!corrente) {
        return t.falha("a data byte with no status before it");
      }
      for (int i = 0; i < bytesDeDados(corrente); i++) {
        if (t.p >= t.fim) return t.falha("an event runs past its end");
        if (*t.p++ & 0x80) return t.falha("a note or control value above 127");
      }
    }
  }
}

// The instrument scan's walk, over the whole chunk: it starts at the first byte as if it were
// an event (a first wait of 128 ticks or more puts it out of step), reads on past the end mark,
// and marks each instrument number it finds in a table of 128.
bool varreInstrumentos(Trilha t) {
  const unsigned char* const inicio = t.p;
  const size_t fim = t.fim - t.p;
  size_t i = 0;
  const char* const FORA = "the library's instrument scan would read past its end";
  // Lengths longer than four bytes could move the scan anywhere; waits are only skipped.
  auto numero = [&](unsigned long& n, bool comprimento) {
    n = 0;
    for (int k = 0;; k++) {
      if (i >= fim) return t.falha(FORA);
      if (comprimento && k == 4) return t.falha("a number longer than four bytes");
      n = n << 7 | (inicio[i] & 0x7F);
      if (!(inicio[i++] & 0x80)) return true;
    }
  };
  auto instrumento = [&]() {
    if (i >= fim) return t.falha(FORA);
    if (inicio[i] < 128) return true;
    return t.falha("the library's instrument scan would read an instrument above 127");
  };
  unsigned corrente = 0;
  unsigned long n;
  while (i < fim) {
    unsigned evento = inicio[i];
    if (evento & 0x80) {
      i++;
      if (evento != 0xF0 && evento != 0xF7 && evento != 0xFF) corrente = evento;
    } else {
      evento = corrente;
    }
    switch (evento >> 4) {
      case 0xC:
        if (!instrumento()) return false;
        i += 1;
        break;
      case 0x9:  // a note on channel 10 names a drum
        if ((evento & 0xF) == 9 && !instrumento()) return false;
        i += 2;
        break;
      case 0x8:
      case 0xA:
      case 0xB:
      case 0xE: i += 2; break;
      case 0xD: i += 1; break;
      case 0xF:
        if (evento == 0xFF) i++;
        if (evento == 0xF0 || evento == 0xF7 || evento == 0xFF) {
          if (!numero(n, true)) return false;
          i += n;
        } else if (evento == 0xF2) {
          i += 2;
        } else if (evento == 0xF3) {
          i += 1;
        }
        break;
    }
    if (i < fim && !numero(n, false)) return false;
  }
  return true;
}

}  // namespace

bool verificaMidi(const unsigned char* dados, size_t tamanho, char* motivo, int tamanhoMotivo) {
  if (tamanho < 4 || be32(dados) != be32(reinterpret_cast<const unsigned char*>("MThd")))
    return recusa(motivo, tamanhoMotivo, "not a MIDI file (it does not start with \"MThd\")");
  if (tamanho < 14) return cortado(motivo, tamanhoMotivo, 14, tamanho);
  uint32_t cabecalho = be32(dados + 4);
  if (cabecalho != 6)
    return recusa(motivo, tamanhoMotivo, "a %u-byte header: 6 expected", cabecalho);
  uint32_t formato = be16(dados + 8), trilhas = be16(dados + 10), divisao = be16(dados + 12);
  if (formato > 1)
    return recusa(motivo, tamanhoMotivo, "MIDI format %u: only 0 and 1 can be played", formato);
  if (trilhas < 1 || trilhas > TRILHAS_MAXIMAS)
    return recusa(motivo, tamanhoMotivo, "%u tracks: 1 to %d expected", trilhas, TRILHAS_MAXIMAS);
  if (divisao == 0)
    return recusa(motivo, tamanhoMotivo, "division 0: the tune has no beat to keep");
  if (divisao & 0x8000)
    return recusa(motivo, tamanhoMotivo, "time in frames per second: ticks per beat expected");

  size_t p = 14;
  bool dura = false;
  for (uint32_t i = 1; i <= trilhas; i++) {
    if (tamanho - p < 8) return cortado(motivo, tamanhoMotivo, p + 8, tamanho);
    if (be32(dados + p) != be32(reinterpret_cast<const unsigned char*>("MTrk")))
      return recusa(motivo, tamanhoMotivo, "track %u of %u is missing (\"MTrk\" expected)", i,
                    trilhas);
    unsigned long long comprimento = be32(dados + p + 4);
    p += 8;
    if (comprimento > tamanho - p) return cortado(motivo, tamanhoMotivo, p + comprimento, tamanho);
    Trilha t{dados + p, dados + p + comprimento, int(i), motivo, tamanhoMotivo};
    const Trilha inteira = t;
    unsigned long long duracao;
    if (!percorre(t, duracao) || !varreInstrumentos(inteira)) return false;
    dura = dura || duracao > 0;
    p += comprimento;
  }
  // Looped, a tune that ends where it starts restarts forever inside the library's timer.
  if (!dura)
    return recusa(motivo, tamanhoMotivo,
                  "every track ends at its first tick: the tune lasts no time to loop");
  return true;
}
