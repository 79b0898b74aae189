// The library's MIDI loader checks little more than the chunk names; its player then trusts
// every length, number and data byte while the tune plays, and divides by the division and
// the tempo. Every track is walked here, event by event, as the player will walk it.
#include <cstdint>

#include "Leitores.h"

namespace {
const int TRILHAS_MAXIMAS = 32;  // the library's limit
// The player times ticks with a timer of 1,193,181 steps a second; shorter ticks make it spin.
const unsigned long TICK_MINIMO_US = 10;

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

bool percorre(Trilha& t, unsigned divisao) {
  unsigned corrente = 0;  // running status
  while (true) {
    unsigned long delta;
    if (!t.numero7(delta)) return false;
    if (t.p >= t.fim) return t.falha("it ends without its end-of-track mark");
    unsigned status = *t.p;
    if (status == 0xFF) {
      t.p++;
      if (t.p >= t.fim) return t.falha("an event runs past its end");
      unsigned tipo = *t.p++;
      unsigned long n;
      if (!t.numero7(n)) return false;
      const unsigned char* dados = t.p;
      if (!t.pula(n)) return false;
      if (tipo == 0x2F) return true;
      if (tipo == 0x51) {
        if (n != 3) return t.falha("a tempo change that is not three bytes long");
        unsigned long tempo = dados[0] << 16 | dados[1] << 8 | dados[2];
        if (tempo < TICK_MINIMO_US * divisao) return t.falha("a tempo too fast to be timed");
      }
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
  for (uint32_t i = 1; i <= trilhas; i++) {
    if (tamanho - p < 8) return cortado(motivo, tamanhoMotivo, p + 8, tamanho);
    if (be32(dados + p) != be32(reinterpret_cast<const unsigned char*>("MTrk")))
      return recusa(motivo, tamanhoMotivo, "track %u of %u is missing (\"MTrk\" expected)", i,
                    trilhas);
    unsigned long long comprimento = be32(dados + p + 4);
    p += 8;
    if (comprimento > tamanho - p) return cortado(motivo, tamanhoMotivo, p + comprimento, tamanho);
    Trilha t{dados + p, dados + p + comprimento, int(i), motivo, tamanhoMotivo};
    if (!percorre(t, divisao)) return false;
    p += comprimento;
  }
  return true;
}
