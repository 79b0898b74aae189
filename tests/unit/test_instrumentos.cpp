// The instrument set is checked before the library's synthesiser reads it: the game's own
// passes, and each kind of damage the synthesiser would trust is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Instrumentos.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives an empty vector if the file is missing, so both tests check the size before relying on the
// bytes.
Bytes original() {
  std::ifstream f(GAME_DIR "/patches.dat", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Null means the check found nothing wrong. A failed tmpfile returns a text instead, so it cannot
// pass for a good file. The file is handed over positioned after the last byte written, with no
// rewind.
const char* problema(const Bytes& dados) {
  std::FILE* f = std::tmpfile();
  if (!f) return "no temporary file";
  if (!dados.empty()) std::fwrite(dados.data(), 1, dados.size(), f);
  const char* p = problemaInstrumentos(f);
  std::fclose(f);
  return p;
}

// Overwrites four bytes at `em`, which must lie inside `d`. For 0x01020304, `big` stores 01 02 03
// 04 and otherwise 04 03 02 01. The datafile's own sizes are big-endian, the fields inside a patch
// little-endian.
void poe32(Bytes& d, size_t em, unsigned long v, bool big) {
  for (int i = 0; i < 4; ++i) d[em + i] = (v >> (big ? 8 * (3 - i) : 8 * i)) & 0xff;
}

TEST(Instrumentos, OsDoJogoPassam) {
  Bytes d = original();
  ASSERT_GT(d.size(), 1000u) << "no patches.dat in " GAME_DIR;
  EXPECT_EQ(problema(d), nullptr);
}

TEST(Instrumentos, CadaDanoEPego) {
  const Bytes bom = original();
  ASSERT_GT(bom.size(), 1000u);
  // The first patch object: its type, the two sizes, then the GF1 patch itself.
  const size_t obj = size_t(std::search(bom.begin(), bom.end(), "PAT ", "PAT " + 4) - bom.begin());
  ASSERT_LT(obj, bom.size());
  // Four bytes of type and two sizes of four bytes each: 4 + 4 + 4 = 12.
  const size_t pat = obj + 12;
  // The patch header takes 129 bytes and the instrument header 63, so the layer header starts at
  // pat + 192 and its wave count is at pat + 198. The layer header is 47 bytes long, which puts
  // the first wave header at pat + 239.
  const size_t ondas = pat + 129 + 63 + 6;     // wave count in the layer header
  const size_t amostra = pat + 129 + 63 + 47;  // first wave header
  const struct {
    const char* nome;
    std::function<void(Bytes&)> dano;
    const char* diz;  // part of the reason
  } casos[] = {
      {"empty", [](Bytes& d) { d.clear(); }, "empty"},
      {"cut in the file header", [](Bytes& d) { d.resize(10); }, "cut short"},
      {"cut before an object's sizes", [&](Bytes& d) { d.resize(obj + 6); }, "cut short"},
      {"cut inside a patch", [&](Bytes& d) { d.resize(pat + 1000); }, "points past its end"},
      {"cut by one byte", [](Bytes& d) { d.pop_back(); }, "points past its end"},
      {"compressed file", [](Bytes& d) { d[3] = '!'; }, "not an uncompressed datafile"},
      {"compressed object", [&](Bytes& d) { poe32(d, obj + 4, 0xfffff000ul, true); }, "compressed"},
      {"object larger than the file",
       [&](Bytes& d) {
         // Both sizes get the same value, unlike in the compressed case above, so only the length
         // is wrong.
         poe32(d, obj + 4, 0x7ffffff0ul, true);
         poe32(d, obj + 8, 0x7ffffff0ul, true);
       },
       "points past its end"},
      {"not a GF1 patch", [&](Bytes& d) { d[pat] = 'X'; }, "not a GF1 patch"},
      {"no wave", [&](Bytes& d) { d[ondas] = 0; }, "no wave"},
      {"wave larger than its patch", [&](Bytes& d) { poe32(d, amostra + 8, 0x7ffffffful, false); },
       "points past its end"},
      {"loop past the wave's end",
       [&](Bytes& d) {
         // The wave's length is read low byte first from its lower three bytes. A length of 1000
         // gives a loop end of 1001, one past the wave.
         unsigned long onda = d[amostra + 8] | d[amostra + 9] << 8 | d[amostra + 10] << 16;
         poe32(d, amostra + 16, onda + 1, false);
       },
       "loops outside itself"},
      {"loop start after its end", [&](Bytes& d) { poe32(d, amostra + 12, 0x7ffffff0ul, false); },
       "loops outside itself"},
      {"garbage after the first header",
       [&](Bytes& d) {
         // The first 22 bytes of the patch stay intact, so the signature still matches and the
         // damage has to be found further in. The fill depends only on `i`, so each run tests the
         // same bytes.
         for (size_t i = pat + 22; i < d.size(); ++i)
           d[i] = static_cast<unsigned char>(i * 131 + 7);
       },
       "damaged"},
  };
  for (const auto& c : casos) {
    // Each case damages a fresh copy, so no damage carries over to the next.
    Bytes d = bom;
    c.dano(d);
    const char* p = problema(d);
    // Has to stop on null, because strstr below would read through it.
    ASSERT_NE(p, nullptr) << c.nome;
    EXPECT_NE(std::strstr(p, c.diz), nullptr) << c.nome << ": " << p;
  }
}

}  // namespace
