// The check of the synthesiser's instruments fed damaged copies of the game's patches.dat: the
// sizes and counts that 64-bit Windows' 32-bit `long` would turn negative, each refused, then
// byte-flipped copies. Plain C++ and the check alone, so that the very same program is built
// for Linux (under the sanitizers) and for Windows (run under Wine): both must give every copy
// the same verdict, which they print as one line.
//   instrumentos_fuzz PATCHES.DAT SCRATCH-FILE [COPIES]
// Without COPIES, copies are tried for FUZZ_SECONDS (8 by default); FUZZ_SEED seeds them.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Instrumentos.h"

namespace {

using Bytes = std::vector<unsigned char>;

bool leTudo(const char* caminho, Bytes& d) {
  std::FILE* f = std::fopen(caminho, "rb");
  if (!f) return false;
  unsigned char bloco[65536];
  size_t n;
  while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0) d.insert(d.end(), bloco, bloco + n);
  std::fclose(f);
  return !d.empty();
}

// The verdict on `d`, written to `rascunho` first: the check reads a file.
std::string veredito(const Bytes& d, const char* rascunho) {
  std::FILE* f = std::fopen(rascunho, "w+b");
  if (!f) return "no scratch file";
  if (!d.empty() && std::fwrite(d.data(), 1, d.size(), f) != d.size()) {
    std::fclose(f);
    return "cannot write the scratch file";
  }
  const char* p = problemaInstrumentos(f);
  std::fclose(f);
  return p ? p : "accepted";
}

void be32(Bytes& d, size_t em, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[em + i] = (v >> (8 * (3 - i))) & 0xff;
}
void le32(Bytes& d, size_t em, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[em + i] = (v >> (8 * i)) & 0xff;
}
size_t acha(const Bytes& d, const char* marca) {
  const char* fim = marca + std::strlen(marca);
  return size_t(std::search(d.begin(), d.end(), marca, fim) - d.begin());
}

uint32_t deBe32(const Bytes& d, size_t em) {
  return uint32_t(d[em]) << 24 | uint32_t(d[em + 1]) << 16 | uint32_t(d[em + 2]) << 8 | d[em + 3];
}

// The game's objects of under 8 KB (drums of one wave, an instrument of many, then its
// configuration) in a datafile of their own: every kind of record, the patches' headers first,
// small enough to write thousands of copies of. `bom` has passed the check.
Bytes pequeno(const Bytes& bom) {
  Bytes d(bom.begin(), bom.begin() + 12);
  uint32_t n = 0;
  for (bool patches : {true, false}) {
    size_t p = 12;
    for (uint32_t i = deBe32(bom, 8); i > 0; --i) {
      const size_t inicio = p;
      while (std::memcmp(&bom[p], "prop", 4) == 0) p += 12 + deBe32(bom, p + 8);
      const bool patch = std::memcmp(&bom[p], "PAT ", 4) == 0;
      p += 12 + deBe32(bom, p + 8);
      if (p - inicio < 8192 && patch == patches) {
        d.insert(d.end(), bom.begin() + inicio, bom.begin() + p);
        n++;
      }
    }
  }
  be32(d, 8, n);
  return d;
}

// Numbers of 2^31 or more where the file has a count or a size; each must be refused.
int casosGrandes(const Bytes& bom, const char* rascunho) {
  const size_t prop = acha(bom, "prop"), obj = acha(bom, "PAT ");
  if (prop >= bom.size() || obj >= bom.size()) {
    std::printf("FAIL: no property or patch object in the instruments\n");
    return 1;
  }
  const size_t amostra = obj + 12 + 129 + 63 + 47;  // first wave header
  const uint32_t onda = uint32_t(bom[amostra + 8]) | uint32_t(bom[amostra + 9]) << 8 |
                        uint32_t(bom[amostra + 10]) << 16 | uint32_t(bom[amostra + 11]) << 24;
  const struct {
    const char* nome;
    std::function<void(Bytes&)> dano;
    const char* diz;  // part of the reason
  } casos[] = {
      {"2^31+1 objects", [](Bytes& d) { be32(d, 8, 0x80000001u); }, "cut short"},
      {"2^32-1 objects", [](Bytes& d) { be32(d, 8, 0xffffffffu); }, "cut short"},
      {"a property of 2^31 bytes", [&](Bytes& d) { be32(d, prop + 8, 0x80000000u); },
       "points past its end"},
      {"an object of 2^31 bytes",
       [&](Bytes& d) {
         be32(d, obj + 4, 0x80000000u);
         be32(d, obj + 8, 0x80000000u);
       },
       "points past its end"},
      {"a wave of 2^31 bytes", [&](Bytes& d) { le32(d, amostra + 8, 0x80000000u); },
       "points past its end"},
      {"a wave of 2^32-1 bytes", [&](Bytes& d) { le32(d, amostra + 8, 0xffffffffu); },
       "points past its end"},
      {"a loop ending at 2^31", [&](Bytes& d) { le32(d, amostra + 16, 0x80000000u); },
       "loops outside itself"},
      {"a loop starting at 2^32-1",
       [&](Bytes& d) {
         le32(d, amostra + 12, 0xffffffffu);
         le32(d, amostra + 16, onda);
       },
       "loops outside itself"},
  };
  int falhas = 0;
  for (const auto& c : casos) {
    Bytes d = bom;
    c.dano(d);
    const std::string v = veredito(d, rascunho);
    if (v.find(c.diz) == std::string::npos) {
      std::printf("FAIL: %s: \"%s\", expected \"...%s...\"\n", c.nome, v.c_str(), c.diz);
      falhas++;
    }
  }
  return falhas;
}

// A few bytes flipped, set to 0, 0xFF or anything, half of them in the headers, or a 32-bit
// number of 2^31 or more written anywhere; sometimes the file is cut too. Only the standard's
// exactly specified engine and plain arithmetic: the same copies on every system.
Bytes estraga(const Bytes& original, std::mt19937& g) {
  Bytes d = original;
  const int n = 1 + g() % 6;
  for (int i = 0; i < n; i++) {
    const size_t p = g() % 2 ? g() % std::min<size_t>(d.size(), 512) : g() % d.size();
    switch (g() % 5) {
      case 0: d[p] ^= 1 << (g() % 8); break;
      case 1: d[p] = static_cast<unsigned char>(g()); break;
      case 2: d[p] = 0; break;
      case 3: d[p] = 0xFF; break;
      default:
        if (p + 4 <= d.size()) {
          const uint32_t v = g() | 0x80000000u;
          g() % 2 ? be32(d, p, v) : le32(d, p, v);
        }
        break;
    }
  }
  if (g() % 8 == 0) d.resize(g() % d.size());
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PATCHES.DAT SCRATCH-FILE [COPIES]\n", argv[0]);
    return 2;
  }
  Bytes bom;
  if (!leTudo(argv[1], bom)) {
    std::printf("FAIL: cannot read %s\n", argv[1]);
    return 1;
  }
  const char* rascunho = argv[2];
  int falhas = 0;
  const std::string original = veredito(bom, rascunho);
  if (original != "accepted") {
    std::printf("FAIL: the game's own instruments: %s\n", original.c_str());
    falhas++;
  }
  if (falhas) return 1;
  const Bytes base = pequeno(bom);
  const std::string menor = veredito(base, rascunho);
  if (menor != "accepted") {
    std::printf("FAIL: the game's small objects on their own: %s\n", menor.c_str());
    return 1;
  }
  falhas += casosGrandes(base, rascunho);

  const char* s = std::getenv("FUZZ_SEED");
  const unsigned long semente = s ? std::strtoul(s, nullptr, 10) : 20261216;
  const char* t = std::getenv("FUZZ_SECONDS");
  const long copias = argc > 3 ? std::atol(argv[3]) : -1;
  const auto fim =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(t ? std::atof(t) : 8.0);
  std::mt19937 g(semente);
  long aceitas = 0, tentadas = 0;
  uint64_t resumo = 1469598103934665603ull;  // FNV-1a over every verdict, in order
  while (copias >= 0 ? tentadas < copias : std::chrono::steady_clock::now() < fim) {
    const std::string v = veredito(estraga(base, g), rascunho);
    aceitas += v == "accepted";
    for (char c : v + "\n") resumo = (resumo ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    tentadas++;
  }
  std::remove(rascunho);
  std::printf("seed %lu: %ld copies, %ld accepted, verdicts %016llx\n", semente, tentadas, aceitas,
              static_cast<unsigned long long>(resumo));
  if (tentadas == 0) falhas++;
  return falhas ? 1 : 0;
}
