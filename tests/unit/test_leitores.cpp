// Damaged asset files, made from the game's own: each is refused with the reason a player
// reads, before the library sees it. Files other programs save: each is accepted and loads
// exactly as the library loads it.
#include <allegro.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Carga.h"
#include "Catalogo.h"
#include "Leitores.h"
#include "Recursos.h"
#include "arquivos.h"
#include "headless.h"
#include "sistema.h"

namespace {

using teste::Bytes;

std::string noJogo(const std::string& arquivo) { return std::string(GAME_DIR) + "/" + arquivo; }
Bytes doJogo(const std::string& arquivo) { return teste::leArquivo(noJogo(arquivo)); }

// The picture has 24 bits per pixel, so a row takes 100 × 3 = 300 bytes, already a multiple of
// four, and the whole file 54 + 300 × 120 = 36,054 bytes. The cut-short reasons below are worked
// out from that total.
const int PESSOA_W = 100, PESSOA_H = 120;  // the man's picture

// A change to a file and the reason it must bring. Reasons are matched from their start.
struct Dano {
  // Becomes the last part of the parameterized test's name, so it must be unique within its list
  // and use only letters, digits and underscores.
  const char* nome;
  // Edits a test's own copy of the file in place, and may change its length.
  std::function<void(Bytes&)> muda;
  // In the font list this may hold {W} and {H} marks, which the test fills in before comparing.
  std::string motivo;
};
// GoogleTest finds this by argument lookup when it prints a parameter, so it must stay in the same
// namespace as Dano. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Dano& d, std::ostream* os) { *os << d.nome; }

// The new length is rounded down: 36,054 × 0.99 = 35,693.46 leaves 35,693 bytes, the figure the
// expected reason must quote.
std::function<void(Bytes&)> corta(double fracao) {
  return [fracao](Bytes& d) { d.resize(static_cast<size_t>(d.size() * fracao)); };
}
// `n` is meant to be below the file's length, since a larger one would make resize add zeros
// instead of cutting.
std::function<void(Bytes&)> cortaEm(size_t n) {
  return [n](Bytes& d) { d.resize(n); };
}
// Here and in the helpers below the arguments are captured by value, because the function returned
// is kept in a list and runs long after this call has ended.
std::function<void(Bytes&)> poe16(size_t pos, unsigned v) {
  return [=](Bytes& d) { teste::poe16(d, pos, v); };
}
std::function<void(Bytes&)> poe32(size_t pos, unsigned long v) {
  return [=](Bytes& d) { teste::poe32(d, pos, v); };
}
// Overwrites bytes without changing the length, so `pos` plus the length of `v` must fit in the
// file: std::copy does not make room.
std::function<void(Bytes&)> poeBytes(size_t pos, Bytes v) {
  return [=](Bytes& d) { std::copy(v.begin(), v.end(), d.begin() + pos); };
}
// Pushes everything from `pos` onward further back. No length or offset field in the header is
// adjusted, so a caller that needs them to agree must set them itself.
std::function<void(Bytes&)> insere(size_t pos, Bytes v) {
  return [=](Bytes& d) { d.insert(d.begin() + pos, v.begin(), v.end()); };
}

// Base of the plain tests and, joined with WithParamInterface, of the damaged-file suites, so that
// each of them starts with Allegro ready.
class Leitor : public ::testing::Test {
 protected:
  void SetUp() override { teste::iniciaAllegro(); }
  // A picture in the pixels the library gives it, for writing in other encodings.
  static BITMAP* pessoa() { return load_bitmap(noJogo(arquivo::homem).c_str(), nullptr); }
  // Writes a file where the loaders read files from; gone with the test's build folder.
  static std::string grava(const std::string& nome, const Bytes& d) {
    // The name is relative, so the file lands in the current folder. It is returned to let a call
    // to this sit directly inside a load.
    teste::gravaArquivo(nome, d);
    return nome;
  }
};

// The reason up to the length of the expected one, which may leave out a row number.
std::string inicio(const std::string& motivo, const std::string& esperado) {
  // A reason shorter than the expected one comes back whole and so fails the comparison. An empty
  // expected text matches anything, so a caller that passes one needs a second check.
  return motivo.substr(0, esperado.size());
}

// A width and height of 0 ask for no particular size. The word "accepted" stands in for success so
// that one string comparison covers both outcomes, and a failure prints the reason that was given
// instead.
std::string motivoBmp(const Bytes& d, int w = 0, int h = 0) {
  char m[256] = "";
  // The returned string copies the characters before `m` goes out of scope. `m` starts empty, so a
  // refusal that wrote no reason would show as an empty string and match no expected reason.
  return verificaBmp(d.data(), d.size(), w, h, m, sizeof m) ? "accepted" : m;
}
std::string motivoPcx(const Bytes& d) {
  char m[256] = "";
  return verificaPcx(d.data(), d.size(), m, sizeof m) ? "accepted" : m;
}
std::string motivoMidi(const Bytes& d) {
  char m[256] = "";
  return verificaMidi(d.data(), d.size(), m, sizeof m) ? "accepted" : m;
}

// The ASSERT lines leave only this function, not the test that called it. Callers therefore carry
// on after a null picture and must check for null before destroying it.
void esperaIguais(BITMAP* esperado, BITMAP* lido, const char* oQue) {
  ASSERT_NE(esperado, nullptr) << oQue;
  ASSERT_NE(lido, nullptr) << oQue;
  ASSERT_EQ(lido->w, esperado->w) << oQue;
  ASSERT_EQ(lido->h, esperado->h) << oQue;
  // Pixel values mean the same thing only at equal colour depth, so this comes before any getpixel
  // comparison, just as the sizes do to keep the loop inside both pictures.
  ASSERT_EQ(bitmap_color_depth(lido), bitmap_color_depth(esperado)) << oQue;
  // Differences are counted and reported once, since a check per pixel could print thousands of
  // failures for one bad picture.
  long diferentes = 0;
  for (int y = 0; y < lido->h; y++)
    for (int x = 0; x < lido->w; x++)
      diferentes += getpixel(lido, x, y) != getpixel(esperado, x, y);
  EXPECT_EQ(diferentes, 0) << oQue;
  teste::salvaSeFalhou(lido, std::string("_") + oQue);
}

// ---- BMP ---------------------------------------------------------------------------------

// Offsets of the Windows BMP header fields.
const size_t INICIO = 10, CABECALHO = 14, LARGURA = 18, ALTURA = 22, PLANOS = 26, BITS = 28,
             COMPRESSAO = 30, CORES_USADAS = 46, MASCARA_VERMELHA = 54;
// 14 bytes of file header, 40 of picture header and 256 colours of 4 bytes each put the first row
// at byte 1,078. This holds only for files with the 40-byte header and a full palette.
const size_t PIXELS_8 = 54 + 1024;  // after the 256-colour palette

// Worked figures: a height of -121 means 121 rows stored top first, so 54 + 300 × 121 = 36,354
// bytes are needed; pixels at byte 1,000,000 need 1,036,000; a 124-byte header ends at 14 + 124 =
// 138, past pixels at 54. The width 0x80000000 is reported as a negative number, but for the
// height the sign only tells the row order, so its magnitude, 2147483648, is reported. One byte
// alone is refused for its signature, while 30 bytes are refused for length, so the signature is
// judged first.
const std::vector<Dano> DANOS_PESSOA = {
    {"cut_to_10_percent", corta(0.10), "cut short: 36,054 bytes expected, 3,605 found"},
    {"cut_to_50_percent", corta(0.50), "cut short: 36,054 bytes expected, 18,027 found"},
    {"cut_to_90_percent", corta(0.90), "cut short: 36,054 bytes expected, 32,448 found"},
    {"cut_to_99_percent", corta(0.99), "cut short: 36,054 bytes expected, 35,693 found"},
    {"cut_inside_the_header", cortaEm(30), "cut short: 54 bytes expected, 30 found"},
    {"cut_to_one_byte", cortaEm(1), "not a BMP picture"},
    {"signature", poeBytes(0, {'B', 'A'}), "not a BMP picture (it does not start with \"BM\")"},
    {"header_of_another_version", poe32(CABECALHO, 64),
     "a 64-byte picture header: 12, 40, 108 or 124 bytes expected; save it as a 24-bit BMP"},
    {"newer_header_with_the_pixels_inside", poe32(CABECALHO, 124),
     "pixels at byte 54, inside the 138-byte header"},
    {"no_planes", poe16(PLANOS, 0), "0 colour planes: 1 expected"},
    {"zero_bits", poe16(BITS, 0), "0 bits per pixel: 1, 4, 8, 16, 24 or 32 expected"},
    {"64_bits", poe16(BITS, 64), "64 bits per pixel: 1, 4, 8, 16, 24 or 32 expected"},
    {"zero_width", poe32(LARGURA, 0), "0×120 pixels: 1×1 to 4096×4096 expected"},
    {"zero_height", poe32(ALTURA, 0), "100×0 pixels: 1×1 to 4096×4096 expected"},
    {"width_2_to_the_31", poe32(LARGURA, 0x80000000),
     "-2147483648×120 pixels: 1×1 to 4096×4096 expected"},
    {"65536_square",
     [](Bytes& d) { teste::poe32(d, LARGURA, 65536), teste::poe32(d, ALTURA, 65536); },
     "65536×65536 pixels: 1×1 to 4096×4096 expected"},
    {"height_2_to_the_31", poe32(ALTURA, 0x80000000),
     "100×2147483648 pixels: 1×1 to 4096×4096 expected"},
    {"rows_top_first_cut_short", [](Bytes& d) { teste::poe32(d, ALTURA, -121L); },
     "cut short: 36,354 bytes expected, 36,054 found"},
    {"width_4097", poe32(LARGURA, 4097), "4097×120 pixels: 1×1 to 4096×4096 expected"},
    {"compressed_24_bits", poe32(COMPRESSAO, 1),
     "compression 1 cannot be read with 24 bits per pixel"},
    {"jpeg_inside", poe32(COMPRESSAO, 4), "compression 4 cannot be read with 24 bits per pixel"},
    {"pixels_past_the_end", poe32(INICIO, 1000000),
     "cut short: 1,036,000 bytes expected, 36,054 found"},
    {"pixels_inside_the_header", poe32(INICIO, 20), "pixels at byte 20, inside the 54-byte header"},
};

class BmpDanificado : public Leitor, public ::testing::WithParamInterface<Dano> {};

TEST_P(BmpDanificado, RecusadoComOMotivo) {
  Bytes d = doJogo(arquivo::homem);
  // The untouched file has to pass first, otherwise the refusal below might come from something
  // other than the damage.
  ASSERT_EQ(motivoBmp(d), "accepted");
  GetParam().muda(d);
  EXPECT_EQ(inicio(motivoBmp(d), GetParam().motivo), GetParam().motivo);
}
// The last argument builds the end of each test's name from `nome`, giving names such as
// Pessoa/BmpDanificado.RecusadoComOMotivo/zero_bits, which can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(Pessoa, BmpDanificado, ::testing::ValuesIn(DANOS_PESSOA),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Leitor, FundoSoComOTamanhoDaJanela) {
  Bytes d = doJogo(arquivo::telaJogo);
  EXPECT_EQ(motivoBmp(d, 800, 600), "accepted");
  // Half of 800 × 600 × 3 + 54 = 1,440,054 bytes is 720,027. The copy is taken before the header
  // of `d` is edited, so it still claims the full size and fails for length alone.
  Bytes metade(d.begin(), d.begin() + d.size() / 2);
  EXPECT_EQ(motivoBmp(metade, 800, 600), "cut short: 1,440,054 bytes expected, 720,027 found");
  // A 10×10 picture needs rows of 30 bytes padded to 32, 374 bytes in all, and the file is far
  // longer. The surplus is no reason to refuse it, so what remains is the size the header states.
  teste::poe32(d, LARGURA, 10), teste::poe32(d, ALTURA, 10);
  EXPECT_EQ(motivoBmp(d, 800, 600), "800×600 expected for a background, 10×10 found");
  EXPECT_EQ(motivoBmp(d), "accepted") << "any size will do for other pictures";
}

// Pictures with a palette or colour masks, and compressed rows.
TEST_F(Leitor, BmpDanificadoNaPaletaNasMascarasENasLinhasComprimidas) {
  BITMAP* p = pessoa();
  ASSERT_NE(p, nullptr);
  // These three files are the undamaged bases that the cases below refer to. They hold encoded
  // bytes of their own, so the bitmap can go as soon as they are made.
  const Bytes paleta = teste::bmpDe(p, teste::Bmp::PALETA8);
  const Bytes mascaras = teste::bmpDe(p, teste::Bmp::BITS32_MASCARAS);
  const Bytes rle = teste::bmpDe(p, teste::Bmp::PALETA8_RLE);
  destroy_bitmap(p);
  // Each base must be valid before it is damaged, for the same reason as in the parameterized
  // test.
  ASSERT_EQ(motivoBmp(paleta), "accepted");
  ASSERT_EQ(motivoBmp(mascaras), "accepted");
  ASSERT_EQ(motivoBmp(rle), "accepted");
  // The first pair of compressed bytes: a run across the bottom row, which is all mask colour.
  ASSERT_EQ(rle[PIXELS_8], PESSOA_W);

  struct Caso {
    // Refers to one of the local files above, which must outlive the list. The loop copies it
    // before changing anything.
    const Bytes& base;
    Dano dano;
  };
  // How the values break each file: pixels at 54 + 16 × 4 leave room for 16 colours; three 4-byte
  // masks end at 54 + 12 = 66, so pixels at 70 do not follow them. In compressed rows a pair
  // (count, colour) is a run, so a count of 101 overruns 100 columns; 0 then 200 announces 200
  // stored pixels; 0, 2, x, y moves right and up, so 120 rows up or 101 columns across leaves the
  // picture. Half of 1,078 + 12,000 = 13,078 bytes is 6,539.
  const std::vector<Caso> casos = {
      {paleta,
       {"short_palette", poe32(INICIO, 54 + 16 * 4),
        "a palette of 16 colours where 256 are needed"}},
      {paleta,
       {"too_many_colours", poe32(CORES_USADAS, 300),
        "300 colours in use: at most 256 with 8 bits per pixel"}},
      {paleta,
       {"rle4_with_8_bits", poe32(COMPRESSAO, 2),
        "compression 2 cannot be read with 8 bits per pixel"}},
      {paleta, {"cut", corta(0.5), "cut short: 13,078 bytes expected, 6,539 found"}},
      {mascaras,
       {"unknown_masks", poe32(MASCARA_VERMELHA, 0xFF), "32-bit colour masks that cannot be read"}},
      {mascaras,
       {"pixels_apart_from_masks", poe32(INICIO, 70),
        "pixels at byte 70: they must follow the colour masks, at byte 66"}},
      {mascaras,
       {"masks_on_24_bits", poe16(BITS, 24),
        "compression 3 cannot be read with 24 bits per pixel"}},
      {rle,
       {"run_past_the_row", poeBytes(PIXELS_8, {PESSOA_W + 1}),
        "damaged compressed rows: a run goes past the end of row 1"}},
      {rle,
       {"stored_pixels_past_the_row", poeBytes(PIXELS_8, {0, 200}),
        "damaged compressed rows: a run goes past the end of row 1"}},
      {rle,
       {"move_above_the_picture", insere(PIXELS_8, {0, 2, 0, PESSOA_H}),
        "damaged compressed rows: a move leaves the picture"}},
      {rle,
       {"move_past_the_row", insere(PIXELS_8, {0, 2, PESSOA_W + 1, 0}),
        "damaged compressed rows: a move leaves the picture"}},
      {rle,
       {"rows_top_first", poe32(ALTURA, static_cast<unsigned long>(-PESSOA_H)),
        "compressed rows stored top row first, which no picture has; save it as a 24-bit BMP"}},
      {rle,
       {"no_end_mark", [](Bytes& d) { d.resize(d.size() - 2); },
        "cut short: the compressed rows stop at row 120 of 120, with no end mark"}},
      {rle, {"cut_in_the_middle", corta(0.5), "cut short: the compressed rows stop at row "}},
      {rle,
       {"cut_inside_stored_pixels",
        [](Bytes& d) {
          // Four compressed bytes are kept. The pair 0, 50 promises 50 pixels stored as they are
          // and only two bytes follow it, so the data ends while still in row 1.
          d.resize(PIXELS_8 + 4);
          d[PIXELS_8] = 0, d[PIXELS_8 + 1] = 50;
        },
        "cut short: the compressed rows stop at row 1 of 120"}},
  };
  for (const Caso& c : casos) {
    // A fresh copy for each case, because several share one base and their damage must not add up.
    Bytes d = c.base;
    c.dano.muda(d);
    EXPECT_EQ(inicio(motivoBmp(d), c.dano.motivo), c.dano.motivo) << c.dano.nome;
  }
}

// Valid files as other programs save them, each against the library's own load of that file.
TEST_F(Leitor, BmpDeOutrosProgramasCarregaComoABiblioteca) {
  BITMAP* p = pessoa();
  ASSERT_NE(p, nullptr);
  // Compressed rows close with the pair 0, 1 for end of picture, while 0, 0 ends a row. Zeroing
  // the last byte turns the first into the second and leaves the length unchanged.
  Bytes soFimDeLinha = teste::bmpDe(p, teste::Bmp::PALETA8_RLE);
  soFimDeLinha.back() = 0;  // the last row ends like the others, with no end-of-picture mark
  Bytes comFolga = teste::bmpDe(p, teste::Bmp::PALETA8);  // two spare bytes before the pixels
  comFolga.insert(comFolga.begin() + PIXELS_8, {0xAA, 0xBB});
  // The pixel offset has to move with the inserted bytes, from 1,078 to 1,080, or the two spare
  // bytes would be read as pixels. The total length, at byte 2, is brought up to date as well so
  // that the file agrees with itself.
  teste::poe32(comFolga, INICIO, PIXELS_8 + 2);
  teste::poe32(comFolga, 2, comFolga.size());
  struct Variante {
    const char* nome;
    Bytes dados;
  };
  // The list holds finished files, so the bitmap they are encoded from is needed only until the
  // list is built.
  const std::vector<Variante> variantes = {
      {"8_bit_palette", teste::bmpDe(p, teste::Bmp::PALETA8)},
      {"8_bit_palette_gap_before_the_pixels", comFolga},
      {"8_bit_rle", teste::bmpDe(p, teste::Bmp::PALETA8_RLE)},
      {"8_bit_rle_rows_only", soFimDeLinha},
      {"16_bit", teste::bmpDe(p, teste::Bmp::BITS16)},
      {"16_bit_565_masks", teste::bmpDe(p, teste::Bmp::BITS16_565)},
      {"24_bit", teste::bmpDe(p, teste::Bmp::BITS24)},
      {"32_bit", teste::bmpDe(p, teste::Bmp::BITS32)},
      {"32_bit_masks", teste::bmpDe(p, teste::Bmp::BITS32_MASCARAS)},
      // 4x2, 16 colours: a run, pixels stored as they are, a move, end of picture.
      {"4_bit_rle",
       [] {
         // The 14-byte file header, with the length at byte 2 and the pixel offset at byte 10 left
         // as zero until both are known, at the end of this function.
         Bytes d = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         // The first 20 bytes of the 40-byte picture header: its own size, width 4, height 2, one
         // plane, 4 bits per pixel and compression 2, which is run-length encoding for 4 bits.
         Bytes h = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 0, 2, 0, 0, 0};
         d.insert(d.end(), h.begin(), h.end());
         // Fills the rest of the header with zeros and makes room for 16 colours of 4 bytes. A
         // count of colours in use of 0 means the full 16.
         d.resize(54 + 64);
         // Gives each index a different colour, so that a pixel decoded to the wrong index would
         // show up in the comparison. Only the blue and green bytes are set.
         for (int i = 0; i < 16; i++)
           d[54 + 4 * i] = d[55 + 4 * i] = static_cast<unsigned char>(16 * i);
         // Rows come bottom first. 4, 0x12 is a run of four pixels alternating 1 and 2, so 1 2 1
         // 2; 0, 0 ends the row; 0, 2, 1, 0 moves one column right; 0, 3, 0x34, 0x50 stores the
         // three pixels 3 4 5, the last half byte being padding; 0, 1 ends the picture. The move
         // leaves the first pixel of the upper row unwritten, so both loads must also agree on
         // what it holds.
         Bytes corpo = {4, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x34, 0x50, 0, 1};
         d.insert(d.end(), corpo.begin(), corpo.end());
         // Pixels start at 54 + 64 = 118, and with the 14 bytes of rows the file is 132 bytes
         // long.
         teste::poe32(d, INICIO, 54 + 64);
         teste::poe32(d, 2, d.size());
         return d;
       }()},
  };
  destroy_bitmap(p);
  for (const Variante& v : variantes) {
    std::string arquivo = grava(std::string("variante_") + v.nome + ".bmp", v.dados);
    EXPECT_EQ(motivoBmp(v.dados), "accepted") << v.nome;
    char motivo[256] = "";
    BITMAP* lido = carregaFigura(arquivo.c_str(), 0, 0, motivo, sizeof motivo);
    // The library's load of the same file is the reference, so no expected pixels are written down
    // here.
    BITMAP* biblioteca = load_bitmap(arquivo.c_str(), nullptr);
    esperaIguais(biblioteca, lido, v.nome);
    EXPECT_STREQ(motivo, "") << v.nome;
    // The comparison above may have stopped on a null picture, so each is checked before it is
    // freed.
    if (lido) destroy_bitmap(lido);
    if (biblioteca) destroy_bitmap(biblioteca);
  }
}

// Pictures as today's editors save them (a newer header, rows top first), each against the
// same picture saved the usual way and read by the library: the game gets the same pixels.
TEST_F(Leitor, BmpDeEditoresDeHojeCarregaComoOUsual) {
  BITMAP* p = pessoa();
  ASSERT_NE(p, nullptr);
  struct Par {
    // Names the case and both of its files on disk.
    std::string nome;
    // Two encodings of one picture: the library reads the first, the game's loader the second.
    Bytes usual, hoje;
  };
  std::vector<Par> pares;
  // The first element spells out std::pair because the type of the list is deduced from it; the
  // bare braces after it then convert to the same type.
  for (auto [nome, codificacao] : {std::pair{"8_bit", teste::Bmp::PALETA8},
                                   {"8_bit_rle", teste::Bmp::PALETA8_RLE},
                                   {"16_bit", teste::Bmp::BITS16},
                                   {"16_bit_masks", teste::Bmp::BITS16_565},
                                   {"24_bit", teste::Bmp::BITS24},
                                   {"32_bit", teste::Bmp::BITS32},
                                   {"32_bit_masks", teste::Bmp::BITS32_MASCARAS}}) {
    const Bytes usual = teste::bmpDe(p, codificacao);
    // Compressed rows cannot be stored top first, and the reader refuses them, so this encoding
    // gets only the newer headers.
    const bool rle = codificacao == teste::Bmp::PALETA8_RLE;
    pares.push_back({std::string(nome) + "_108", usual, teste::comCabecalho(usual, 108)});
    pares.push_back({std::string(nome) + "_124", usual, teste::comCabecalho(usual, 124)});
    if (!rle) {
      pares.push_back({std::string(nome) + "_top_first", usual, teste::doTopo(usual)});
      // Both differences together: the rows are turned round first, then the header is made
      // longer.
      pares.push_back({std::string(nome) + "_124_top_first", usual,
                       teste::comCabecalho(teste::doTopo(usual), 124)});
    }
  }
  destroy_bitmap(p);
  // As ImageMagick saves it by default, and as it saves the 40-byte kind.
  const std::string im = "/usr/bin/convert";
  // The second text is passed to the convert command as options. The plain 24-bit case needs none.
  const std::pair<const char*, const char*> imagemagick[] = {
      {"imagemagick_24_bit", ""},
      {"imagemagick_32_bit_alpha", "-alpha set"},
      {"imagemagick_8_bit_rle", "-type Palette"},
  };
  for (auto [nome, opcoes] : imagemagick) {
    const std::string usual = std::string(nome) + "_usual.bmp", hoje = std::string(nome) + ".bmp";
    // The path becomes part of a shell command line, so it goes through citado before being joined
    // to it.
    const std::string origem = teste::citado(noJogo(arquivo::homem));
    // A convert that is absent or fails ends the test here, before files left by an earlier run
    // could be compared in place of new ones. The BMP3: prefix asks for the 40-byte header.
    ASSERT_EQ(std::system((im + " " + origem + " " + opcoes + " BMP3:" + usual).c_str()), 0);
    ASSERT_EQ(std::system((im + " " + origem + " " + opcoes + " " + hoje).c_str()), 0);
    pares.push_back({nome, teste::leArquivo(usual), teste::leArquivo(hoje)});
    // Confirms that the default output really has the newer header. With a 40-byte one, the pair
    // would compare two files of the same kind and prove nothing.
    ASSERT_EQ(teste::le32(pares.back().hoje, CABECALHO), 124u) << nome;
  }

  for (const Par& par : pares) {
    const std::string usual = grava("usual_" + par.nome + ".bmp", par.usual);
    const std::string hoje = grava("hoje_" + par.nome + ".bmp", par.hoje);
    EXPECT_EQ(motivoBmp(par.hoje), "accepted") << par.nome;
    char motivo[256] = "";
    // A size of 0×0 accepts the picture as it is, and no reason may be written when the load
    // succeeds.
    BITMAP* lido = carregaFigura(hoje.c_str(), 0, 0, motivo, sizeof motivo);
    // Unlike the test before this one, the library is given the other file of the pair, the form
    // saved the usual way.
    BITMAP* biblioteca = load_bitmap(usual.c_str(), nullptr);
    esperaIguais(biblioteca, lido, par.nome.c_str());
    EXPECT_STREQ(motivo, "") << par.nome;
    if (lido) destroy_bitmap(lido);
    if (biblioteca) destroy_bitmap(biblioteca);
  }
}

// Runs `f` on a thread whose stack holds the same byte everywhere, so that whatever it reads
// before setting shows as that byte, the same on every run.
void naPilhaSuja(void (*f)(void*), void* dados) {
  // 1 MiB, used whole as the thread's stack.
  const size_t TAMANHO = 1 << 20;
  // Static, since a megabyte is a large share of the caller's own stack, and aligned to 4,096
  // bytes as a stack handed to pthreads should be. One buffer serves every call, so two calls must
  // not run at once.
  static unsigned char pilha[TAMANHO] __attribute__((aligned(4096)));
  // Filled before the thread exists and again on each call, because the previous run leaves its
  // own values behind.
  std::memset(pilha, 0x2A, sizeof pilha);
  pthread_attr_t atributos;
  pthread_attr_init(&atributos);
  pthread_attr_setstack(&atributos, pilha, TAMANHO);
  // Packs the function and its argument into the single pointer a thread can receive. It lives in
  // this frame, and the join below keeps the frame alive until the thread has finished with it.
  struct Chamada {
    void (*f)(void*);
    void* dados;
  } chamada{f, dados};
  pthread_t t;
  // pthread_create returns an error number, with 0 for success. A failure leaves only this
  // function, so the caller has to notice for itself that `f` never ran.
  ASSERT_EQ(pthread_create(
                &t, &atributos,
                [](void* c) -> void* {
                  static_cast<Chamada*>(c)->f(static_cast<Chamada*>(c)->dados);
                  return nullptr;
                },
                &chamada),
            0);
  // After this, whatever `f` wrote can be read by the caller, and the static stack is free for the
  // next call.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&atributos);
}

// A palette shorter than the pixels need: those past it take a defined colour (black), not
// whatever the library's memory held.
TEST_F(Leitor, PixelAlemDaPaletaTemCorDefinida) {
  // 256x1, 8 bits, two colours (red, green); pixel x holds index x.
  Bytes d = {'B', 'M', 0,   0, 0, 0,   0, 0, 0, 0, 62, 0, 0, 0,  // file header
             40,  0,   0,   0, 0, 1,   0, 0, 1, 0, 0,  0, 1, 0, 8, 0, 0, 0, 0, 0,
             0,   1,   0,   0, 0, 0,   0, 0, 0, 0, 0,  0, 2, 0, 0, 0, 0, 0, 0, 0,  // info header
             0,   0,   255, 0, 0, 255, 0, 0};  // the palette: red, green

  // The header sets the pixel offset to 62, which is 54 plus two 4-byte colours, and states two
  // colours in use. One row of 256 bytes is a multiple of four, so it needs no padding and the
  // file ends at 318 bytes.
  for (int i = 0; i < 256; i++) d.push_back(static_cast<unsigned char>(i));
  teste::poe32(d, 2, d.size());
  // A palette shorter than the full 256 is accepted when the header declares it. Pixels that point
  // past it do not make the file invalid.
  ASSERT_EQ(motivoBmp(d), "accepted");
  std::string arquivo = grava("paleta_curta.bmp", d);
  // Stays null unless the load on the other thread succeeds.
  BITMAP* b = nullptr;
  // Carries the file name in and the loaded picture out through the one untyped pointer that
  // naPilhaSuja passes on.
  struct Carga {
    std::string* arquivo;
    BITMAP** b;
  } carga{&arquivo, &b};
  naPilhaSuja(
      [](void* c) {
        char motivo[256] = "";
        *static_cast<Carga*>(c)->b =
            carregaFigura(static_cast<Carga*>(c)->arquivo->c_str(), 0, 0, motivo, sizeof motivo);
      },
      &carga);
  // Also catches a thread that could not be started, since the ASSERT inside naPilhaSuja does not
  // stop this test.
  ASSERT_NE(b, nullptr);
  // makecol gives colours in the current colour depth, the one pictures are converted to on
  // loading, so the values can be compared directly.
  EXPECT_EQ(getpixel(b, 0, 0), makecol(255, 0, 0));
  EXPECT_EQ(getpixel(b, 1, 0), makecol(0, 255, 0));
  int outras = 0;
  for (int x = 2; x < 256; x++) outras += getpixel(b, x, 0) != makecol(0, 0, 0);
  EXPECT_EQ(outras, 0) << "indices 2 to 255, past the two colours, not all black";
  destroy_bitmap(b);
}

// ---- PCX font ----------------------------------------------------------------------------

const size_t PCX_XMIN = 4, PCX_YMIN = 6, PCX_XMAX = 8, PCX_YMAX = 10, PCX_PLANOS = 65,
             PCX_POR_LINHA = 66;
const char* const FONTE = arquivo::fonte;

// The font image's size depends on the release's copy of the font it is drawn from, so the
// reasons say it as {W} and {H}, read from the undamaged file; {W-400} is the width once the
// left edge is moved to 400.
const std::vector<Dano> DANOS_FONTE = {
    {"cut_inside_the_header", cortaEm(100), "cut short: 128 bytes expected, 100 found"},
    {"cut_to_10_percent", corta(0.10), "cut short: the rows stop at row "},
    {"cut_to_50_percent", corta(0.50), "cut short: the rows stop at row "},
    {"cut_to_90_percent", corta(0.90), "cut short: the rows stop at row "},
    {"cut_to_99_percent", corta(0.99), "the 256-colour palette is missing after the rows"},
    {"palette_mark", [](Bytes& d) { d[d.size() - 769] = 0; },
     "the 256-colour palette is missing after the rows"},
    {"signature", poeBytes(0, {0}), "not a PCX picture (it does not start with byte 10)"},
    {"not_run_length", poeBytes(2, {0}), "encoding 0: only run-length encoding can be read"},
    {"4_bits", poeBytes(3, {4}), "4 bits per pixel in each plane: 8 expected"},
    {"2_planes", poeBytes(PCX_PLANOS, {2}),
     "2 colour planes: 1 (256 colours) or 3 (true colour) expected"},
    {"65536_wide", poe16(PCX_XMAX, 65535), "65536×{H} pixels: 1×1 to 4096×4096 expected"},
    {"65536_square",
     [](Bytes& d) { teste::poe16(d, PCX_XMAX, 65535), teste::poe16(d, PCX_YMAX, 65535); },
     "65536×65536 pixels: 1×1 to 4096×4096 expected"},
    {"left_past_right", poe16(PCX_XMIN, 400), "{W-400}×{H} pixels: 1×1 to 4096×4096 expected"},
    {"rows_too_short", poe16(PCX_POR_LINHA, 100),
     "100 bytes per row for a picture {W} pixels wide"},
};

class FonteDanificada : public Leitor, public ::testing::WithParamInterface<Dano> {};

// Low byte first, as PCX stores its numbers: 0x90, 0x01 reads as 400. Both bytes must exist, which
// holds for a file the reader has already accepted.
unsigned le16(const Bytes& d, size_t pos) { return d[pos] | d[pos + 1] << 8; }

void troca(std::string& s, const std::string& de, const std::string& para) {
  // The search resumes after the text just put in, so a replacement that contains `de` is not
  // replaced again. `de` must not be empty, or the search would never run out of matches.
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size()))
    s.replace(i, de.size(), para);
}

TEST_P(FonteDanificada, RecusadaComOMotivo) {
  Bytes d = doJogo(FONTE);
  ASSERT_EQ(motivoPcx(d), "accepted");
  // The size is read before the damage is done, because several cases overwrite these very fields.
  const int xmax = static_cast<int>(le16(d, PCX_XMAX));
  // Both edges belong to the picture, hence the + 1: a left edge of 0 and a right edge of 639 make
  // 640 pixels.
  const int w = xmax - static_cast<int>(le16(d, PCX_XMIN)) + 1;
  const int h = static_cast<int>(le16(d, PCX_YMAX) - le16(d, PCX_YMIN)) + 1;
  std::string motivo = GetParam().motivo;
  // With the left edge at 400 the width becomes xmax - 400 + 1, which is zero or negative for a
  // font image narrower than that: a right edge of 299 gives -100.
  troca(motivo, "{W-400}", std::to_string(xmax + 1 - 400));
  troca(motivo, "{W}", std::to_string(w));
  troca(motivo, "{H}", std::to_string(h));
  // Comes after the placeholders are filled in, so the expected reason describes the original size
  // and the check sees the damaged file.
  GetParam().muda(d);
  EXPECT_EQ(inicio(motivoPcx(d), motivo), motivo);
}
INSTANTIATE_TEST_SUITE_P(Fonte, FonteDanificada, ::testing::ValuesIn(DANOS_FONTE),
                         [](const auto& i) { return std::string(i.param.nome); });

// Font images the PCX reader accepts but the game cannot write with.
TEST_F(Leitor, FonteSemOsCaracteresDoJogoRecusada) {
  PALETTE pal;
  // Conversion is switched off so that the picture keeps its 8-bit indices instead of being turned
  // into the screen's depth. The setting is global to the library, so the old value goes back
  // right after the load, ahead of any check that could leave the test.
  int conversao = get_color_conversion();
  set_color_conversion(COLORCONV_NONE);
  BITMAP* grade = load_bitmap(noJogo(FONTE).c_str(), pal);
  set_color_conversion(conversao);
  ASSERT_NE(grade, nullptr);
  ASSERT_EQ(bitmap_color_depth(grade), 8);
  // The first row of cells only, space to "/": down the first cell to the border under it.
  const int borda = getpixel(grade, 0, 0);
  // Goes down column 1, just inside the left border, and starts below the top border line. It
  // stops at the first border pixel, or at the bottom of the picture if there is none.
  int embaixo = 1;
  while (embaixo < grade->h && getpixel(grade, 1, embaixo) != borda) embaixo++;
  // The + 1 keeps the border line that closes the cells from below. A sub-bitmap shares its
  // parent's pixels instead of copying them, so `grade` has to stay alive while `linha` is in use.
  BITMAP* linha = create_sub_bitmap(grade, 0, 0, grade->w, embaixo + 1);
  // A lone border pixel: a border with no cell inside it. The next picture is the reverse, 40×40
  // pixels of one colour with no grid drawn on it.
  BITMAP* pontinho = create_bitmap_ex(8, 1, 1);
  BITMAP* papel = create_bitmap_ex(8, 40, 40);
  clear_to_color(pontinho, borda);
  clear_to_color(papel, 0);
  struct Caso {
    const char* nome;
    BITMAP* imagem;
    const char* motivo;
  };
  const Caso casos[] = {
      {"one_pixel", pontinho, "no glyph cells: a font image is a grid of cells"},
      {"no_grid", papel, "no glyph cells: a font image is a grid of cells"},
      {"first_row_only", linha, "the font has no glyph for \"0\""},
  };
  for (const Caso& c : casos) {
    std::string arquivo = std::string("fonte_") + c.nome + ".pcx";
    ASSERT_EQ(save_pcx(arquivo.c_str(), c.imagem, pal), 0);
    // These files are sound as PCX pictures, so the refusal that follows has to come from the font
    // loader looking at the glyphs.
    EXPECT_EQ(motivoPcx(teste::leArquivo(arquivo)), "accepted") << c.nome;
    char motivo[256] = "";
    FONT* f = carregaFonte(arquivo.c_str(), motivo, sizeof motivo);
    EXPECT_EQ(f, nullptr) << c.nome;
    EXPECT_STREQ(motivo, c.motivo) << c.nome;
    // Frees a font that was wrongly accepted; the failure has already been recorded above.
    if (f) destroy_font(f);
  }
  // The sub-bitmap goes before the picture whose pixels it shares.
  destroy_bitmap(linha);
  destroy_bitmap(grade);
  destroy_bitmap(pontinho);
  destroy_bitmap(papel);
}

// A grid of 1×1 cells, a border every other pixel: 16,384 cells in 256×256 pixels. At 256
// colours the library grabs it at once; in true colour it would read the picture again for
// each cell, half a minute here, and hours at 1024×1024: refused before it starts.
TEST_F(Leitor, FonteEmCoresLentaDemaisRecusada) {
  // Every other pixel in each direction is a cell, so there are 128 × 128 = 16,384 of them.
  const int LADO = 256;
  struct Caso {
    const char* nome;
    int profundidade;
    const char* motivo;  // empty: accepted
  };
  const Caso casos[] = {
      {"256_colours", 8, ""},
      {"true_colour", 32,
       "16,384 glyph cells in a true-colour picture of 256×256 pixels: the library would read "
       "the whole picture again for each cell"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    BITMAP* grade = create_bitmap_ex(c.profundidade, LADO, LADO);
    // The library's font grid is drawn in index 255 in a 256-colour picture, and in bright yellow
    // in a true-colour one.
    const int borda = c.profundidade == 8 ? 255 : makecol_depth(32, 255, 255, 0);
    // Only pixels with both coordinates odd are cells: (1,1) is one, while (0,0), (1,0) and (2,1)
    // are border. That leaves each cell enclosed on all sides.
    for (int y = 0; y < LADO; y++)
      for (int x = 0; x < LADO; x++) putpixel(grade, x, y, x % 2 && y % 2 ? 0 : borda);
    PALETTE pal;
    get_palette(pal);
    std::string arquivo = std::string("fonte_celulas_") + c.nome + ".pcx";
    ASSERT_EQ(save_pcx(arquivo.c_str(), grade, pal), 0);
    destroy_bitmap(grade);
    char motivo[512] = "";
    FONT* f = carregaFonte(arquivo.c_str(), motivo, sizeof motivo);
    // For the accepted case the expected text is empty and this check passes whatever was written,
    // so the next line is the one that decides it.
    EXPECT_EQ(inicio(motivo, c.motivo), c.motivo);
    // A font must come back exactly when no reason is expected.
    EXPECT_EQ(f != nullptr, *c.motivo == '\0');
    if (f) destroy_font(f);
  }
}

// A folder under an asset's name is no file, whatever its size reads as.
TEST_F(Leitor, PastaNoLugarDoArquivoRecusada) {
  const struct {
    const char* nome;
    // One signature for three loaders that return different types. Each function frees what it
    // loaded and reports only whether there was anything.
    std::function<bool(const char*, char*, int)> carrega;
  } casos[] = {
      {"pasta.bmp",
       [](const char* a, char* m, int t) {
         BITMAP* b = carregaFigura(a, 0, 0, m, t);
         if (b) destroy_bitmap(b);
         return b != nullptr;
       }},
      {"pasta.mid",
       [](const char* a, char* m, int t) {
         MIDI* x = carregaMusica(a, m, t);
         if (x) destroy_midi(x);
         return x != nullptr;
       }},
      {"pasta.pcx",
       [](const char* a, char* m, int t) {
         FONT* f = carregaFonte(a, m, t);
         if (f) destroy_font(f);
         return f != nullptr;
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Clears a file or empty folder of that name left by an interrupted run, which would make
    // mkdir fail.
    std::remove(c.nome);
    mkdir(c.nome, 0755);
    char motivo[256] = "";
    EXPECT_FALSE(c.carrega(c.nome, motivo, sizeof motivo));
    EXPECT_STREQ(motivo, "a folder, not a file");
    // Removed again so that a later load or run does not meet a folder under this name.
    rmdir(c.nome);
  }
}

// The game's 256-colour font and the same font saved in true colour (yellow cells, pink paper).
TEST_F(Leitor, FonteEscreveComoABiblioteca) {
  const teste::Bytes cores = teste::fonteEmCores(noJogo(FONTE));
  // With no true-colour copy there is nothing to compare, so an empty result ends the test here.
  ASSERT_FALSE(cores.empty());
  grava("fonte_24_bits.pcx", cores);

  // The same checks run on both forms. The elements are spelled as std::string so that the list
  // has a single type.
  for (std::string arquivo : {noJogo(FONTE), std::string("fonte_24_bits.pcx")}) {
    EXPECT_EQ(motivoPcx(teste::leArquivo(arquivo)), "accepted") << arquivo;
    char motivo[256] = "";
    FONT* nossa = carregaFonte(arquivo.c_str(), motivo, sizeof motivo);
    EXPECT_STREQ(motivo, "") << arquivo;
    FONT* biblioteca = load_font(arquivo.c_str(), nullptr, nullptr);
    ASSERT_NE(biblioteca, nullptr) << arquivo;
    ASSERT_NE(nossa, nullptr) << arquivo;
    BITMAP* a = create_bitmap(400, 40);
    BITMAP* b = create_bitmap(400, 40);
    // A new bitmap's contents are undefined, so both are painted alike first. Otherwise pixels
    // that the text never touches could differ.
    clear_to_color(a, makecol(255, 255, 255));
    clear_to_color(b, makecol(255, 255, 255));
    // The background of -1 draws only the glyphs and leaves the white paper showing. Comparing a
    // drawn line tests the glyph shapes together with their widths and spacing.
    textout_ex(a, biblioteca, "SCORE: 0123456789 GO", 2, 2, makecol(0, 0, 0), -1);
    textout_ex(b, nossa, "SCORE: 0123456789 GO", 2, 2, makecol(0, 0, 0), -1);
    esperaIguais(a, b, "text");
    destroy_bitmap(a);
    destroy_bitmap(b);
    destroy_font(nossa);
    destroy_font(biblioteca);
  }
}

// ---- MIDI --------------------------------------------------------------------------------

const char* const MUSICA = arquivo::gameMusic;
// The tune's first track: its name, its tempo, its time signature, its end.
const size_t TRILHA1 = 14, EVENTOS1 = TRILHA1 + 8, NOME1 = EVENTOS1 + 1, TEMPO1 = EVENTOS1 + 21;

// First byte of the second track's events.
size_t eventos2(const Bytes& d) {
  // The track's length is four bytes, high byte first, and does not count the chunk's own 8-byte
  // heading. A first track of 41 bytes would end at 22 + 41 = 63, and skipping the second track's
  // heading gives byte 71.
  return EVENTOS1 +
         (d[TRILHA1 + 4] << 24 | d[TRILHA1 + 5] << 16 | d[TRILHA1 + 6] << 8 | d[TRILHA1 + 7]) + 8;
}
// The first byte at or after `de` equal to `b`.
size_t acha(const Bytes& d, size_t de, unsigned char b) {
  // Returns the file's length when the byte does not occur.
  return std::find(d.begin() + de, d.end(), b) - d.begin();
}
// Writes `v` at `mais` bytes after the first `status` byte of the second track. The search goes by
// value and does not decode events, so it depends on the tune having that status there and on no
// earlier byte in the track being equal to it.
std::function<void(Bytes&)> naTrilha2(unsigned char status, size_t mais, Bytes v) {
  return [=](Bytes& d) {
    size_t p = acha(d, eventos2(d), status) + mais;
    std::copy(v.begin(), v.end(), d.begin() + p);
  };
}

// Worked figures: the tune has five tracks, so claiming six calls for 8 more bytes of heading,
// 10,578 + 8 = 10,586. A length of 0x7FFFFFFF after the first 22 bytes gives 2,147,483,669.
// Lengths of 0x28 and 0x26 take one and three bytes off the end of track 1, the first cutting
// inside its end mark and the second removing the mark. In a number, a byte of 0x80 or more says
// another follows, so five of 0x81 run past the limit of four, while FF FF FF 7F is a legal
// 268,435,455.
const std::vector<Dano> DANOS_MUSICA = {
    {"cut_inside_the_header", cortaEm(10), "cut short: 14 bytes expected, 10 found"},
    {"cut_to_10_percent", corta(0.10), "cut short: "},
    {"cut_to_50_percent", corta(0.50), "cut short: "},
    {"cut_to_90_percent", corta(0.90), "cut short: "},
    {"cut_to_99_percent", corta(0.99), "cut short: "},
    {"signature", poeBytes(0, {'M', 'T', 'h', 'x'}),
     "not a MIDI file (it does not start with \"MThd\")"},
    {"header_length", poeBytes(4, {0, 0, 0, 7}), "a 7-byte header: 6 expected"},
    {"format_2", poeBytes(8, {0, 2}), "MIDI format 2: only 0 and 1 can be played"},
    {"no_tracks", poeBytes(10, {0, 0}), "0 tracks: 1 to 32 expected"},
    {"33_tracks", poeBytes(10, {0, 33}), "33 tracks: 1 to 32 expected"},
    {"a_track_more", poeBytes(10, {0, 6}), "cut short: 10,586 bytes expected, 10,578 found"},
    {"division_0", poeBytes(12, {0, 0}), "division 0: the tune has no beat to keep"},
    {"division_in_frames", poeBytes(12, {0xE7, 0x28}),
     "time in frames per second: ticks per beat expected"},
    {"track_name", [](Bytes& d) { d[eventos2(d) - 5] = 'X'; },
     "track 2 of 5 is missing (\"MTrk\" expected)"},
    {"track_longer_than_the_file", poeBytes(TRILHA1 + 4, {0x7F, 0xFF, 0xFF, 0xFF}),
     "cut short: 2,147,483,669 bytes expected, 10,578 found"},
    {"track_a_byte_short", poeBytes(TRILHA1 + 7, {0x28}),
     "track 1 is damaged: a number runs past its end"},
    {"track_without_its_end", poeBytes(TRILHA1 + 7, {0x26}),
     "track 1 is damaged: it ends without its end-of-track mark"},
    {"runaway_number", poeBytes(EVENTOS1, {0x81, 0x81, 0x81, 0x81, 0x81}),
     "track 1 is damaged: a number longer than four bytes"},
    {"meta_longer_than_the_track", poeBytes(NOME1 + 2, {0x7F}),
     "track 1 is damaged: an event runs past its end"},
    {"meta_length_of_2_to_the_28", poeBytes(NOME1 + 2, {0xFF, 0xFF, 0xFF, 0x7F}),
     "track 1 is damaged: an event runs past its end"},
    {"system_exclusive_past_the_track", poeBytes(NOME1, {0xF0, 0x7F}),
     "track 1 is damaged: an event runs past its end"},
    {"tempo_of_two_bytes", poeBytes(TEMPO1 + 2, {2}),
     "track 1 is damaged: a tempo change that is not three bytes long"},
    {"program_0xFF", naTrilha2(0xC0, 1, {0xFF}),
     "track 2 is damaged: a note or control value above 127"},
    {"note_velocity_0x80", naTrilha2(0x90, 2, {0x80}),
     "track 2 is damaged: a note or control value above 127"},
    {"data_with_no_status", naTrilha2(0xC0, 0, {0x40}),
     "track 2 is damaged: a data byte with no status before it"},
    {"song_position_message", naTrilha2(0xC0, 0, {0xF2}),
     "track 2 is damaged: a system message that has no place in a MIDI file"},
};

class MusicaDanificada : public Leitor, public ::testing::WithParamInterface<Dano> {};

TEST_P(MusicaDanificada, RecusadaComOMotivo) {
  Bytes d = doJogo(MUSICA);
  ASSERT_EQ(motivoMidi(d), "accepted");
  // The offsets above: the first track starts with its name, then its tempo.
  ASSERT_EQ(d[NOME1], 0xFF);
  // The damage is written at fixed places counted from this layout. If the tune were laid out
  // otherwise, these checks would stop the test before a change hit some unrelated byte.
  ASSERT_EQ(d[NOME1 + 1], 0x03);
  ASSERT_EQ(d[TEMPO1 + 1], 0x51);
  GetParam().muda(d);
  EXPECT_EQ(inicio(motivoMidi(d), GetParam().motivo), GetParam().motivo);
}
INSTANTIATE_TEST_SUITE_P(Musica, MusicaDanificada, ::testing::ValuesIn(DANOS_MUSICA),
                         [](const auto& i) { return std::string(i.param.nome); });

// A one-track tune around `corpo`, the track's events.
Bytes tuneDe(const Bytes& corpo) {
  // The header says 6 bytes follow, then format 0, one track and 0x01E0 = 480 ticks per beat. The
  // track's length is left as zero until the events are known.
  Bytes d = {'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
             1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  // Byte 18 follows the 14-byte header and the four letters of "MTrk". MIDI stores numbers high
  // byte first.
  teste::poe32be(d, 18, corpo.size());
  d.insert(d.end(), corpo.begin(), corpo.end());
  return d;
}
const Bytes FIM = {0xFF, 0x2F, 0x00};  // the end-of-track mark
// Takes `a` by value and returns it extended, so that calls can be nested and shared pieces such
// as the end mark stay unchanged.
Bytes mais(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Tunes the player would play but the library's other walks would not survive: the
// instrument scan reads the whole chunk, from its first byte, into tables of 128; a looped
// tune that lasts no time restarts forever inside the library's timer.
TEST_F(Leitor, MidiRecusadoPelasOutrasPassagensDaBiblioteca) {
  const Bytes nota = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};  // 96 ticks long
  Bytes duasTrilhasSemDuracao = tuneDe(mais({0x00}, FIM));
  // The low byte of the track count, so the header now announces two tracks.
  duasTrilhasSemDuracao[11] = 2;
  // The second track is a copy of the whole first chunk, from its "MTrk" at byte 14 on. Two tracks
  // check that the length of the tune is judged over all of them.
  duasTrilhasSemDuracao = mais(duasTrilhasSemDuracao, Bytes(duasTrilhasSemDuracao.begin() + 14,
                                                            duasTrilhasSemDuracao.end()));
  struct Caso {
    const char* nome;
    Bytes arquivo;
    std::string motivo;
  };
  // Most cases hold a good note and an end mark, then stray bytes that playing never reaches but
  // the scan does. 0xC0 is a program change, so its next byte is an instrument; 0x99 is a note on
  // the drum channel, where the note number picks the drum, and 0x80 = 128 falls just outside a
  // table of 128. In the last case the wait C0 80 00 is 0x40 × 16,384 = 1,048,576 ticks, and the
  // same bytes read as events ask for instrument 128.
  const std::vector<Caso> casos = {
      {"no_time_at_all", tuneDe(mais({0x00, 0xC0, 0x05, 0x00}, FIM)),
       "every track ends at its first tick: the tune lasts no time to loop"},
      {"two_tracks_of_no_time", duasTrilhasSemDuracao,
       "every track ends at its first tick: the tune lasts no time to loop"},
      {"program_0xFF_after_the_end",
       tuneDe(mais(mais(nota, {0x00}), {0xFF, 0x2F, 0x00, 0x00, 0xC0, 0xFF})),
       "track 1 is damaged: the library's instrument scan would read an instrument above 127"},
      {"drum_0x80_after_the_end",
       tuneDe(mais(mais(nota, {0x00}), {0xFF, 0x2F, 0x00, 0x00, 0x99, 0x80, 0x40})),
       "track 1 is damaged: the library's instrument scan would read an instrument above 127"},
      {"program_change_as_the_last_byte",
       tuneDe(mais(mais(nota, {0x00}), {0xFF, 0x2F, 0x00, 0x00, 0xC0})),
       "track 1 is damaged: the library's instrument scan would read past its end"},
      {"meta_cut_after_the_end", tuneDe(mais(mais(nota, {0x00}), {0xFF, 0x2F, 0x00, 0x00, 0xFF})),
       "track 1 is damaged: the library's instrument scan would read past its end"},
      {"runaway_length_after_the_end",
       tuneDe(
           mais(mais(nota, {0x00}), {0xFF, 0x2F, 0x00, 0x00, 0xF0, 0x81, 0x81, 0x81, 0x81, 0x01})),
       "track 1 is damaged: a number longer than four bytes"},
      // A first wait of 1,048,576 ticks: the scan reads its first byte as a program change.
      {"first_wait_read_as_a_program", tuneDe(mais({0xC0, 0x80, 0x00}, FIM)),
       "track 1 is damaged: the library's instrument scan would read an instrument above 127"},
  };
  // Reasons are compared whole here, not from their start.
  for (const Caso& c : casos) EXPECT_EQ(motivoMidi(c.arquivo), c.motivo) << c.nome;
}

// Running status, system messages, any tempo, a track of no time beside one that lasts, and
// bytes after the end mark the scan reads harmlessly: all play as they are.
TEST_F(Leitor, MidiValidoCarregaComoEsta) {
  // After the wait of 0 and the 0xF0 status comes a length of 3, which counts the closing 0xF7 as
  // well.
  const Bytes exclusiva = {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7};
  // After 96 ticks, 3C 00 comes with no status byte of its own: the 0x90 still applies, and a
  // velocity of 0 releases the note. 81 00 is then a wait of 128 ticks, and C1 05 a program change
  // on the second channel.
  const Bytes corrente = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x81, 0x00, 0xC1, 0x05};
  // A tempo is a three-byte number, high byte first: 500000 is 0x07A120 and becomes 07 A1 20. The
  // casts keep the low eight bits of each shift.
  auto tempo = [](unsigned long t) {
    return Bytes{0x00,
                 0xFF,
                 0x51,
                 0x03,
                 static_cast<unsigned char>(t >> 16),
                 static_cast<unsigned char>(t >> 8),
                 static_cast<unsigned char>(t)};
  };
  Bytes umaTrilhaSemDuracao = tuneDe(mais(corrente, mais({0x00}, FIM)));
  umaTrilhaSemDuracao[11] = 2;
  // A complete chunk of 4 bytes: a wait of 0 and the end mark. Put in at byte 14 it becomes the
  // first track, ahead of the one that has a length in time, and byte 11 is raised to 2 to match.
  Bytes vazia = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
  umaTrilhaSemDuracao.insert(umaTrilhaSemDuracao.begin() + 14, vazia.begin(), vazia.end());
  struct Caso {
    const char* nome;
    Bytes arquivo;
  };
  // The last case has no notes at all, but its wait of 0x60 = 96 ticks gives the tune a length,
  // and that is enough for it to loop.
  const std::vector<Caso> casos = {
      {"system_exclusive_and_running_status",
       tuneDe(mais(mais(exclusiva, mais(tempo(500000), corrente)), mais({0x00}, FIM)))},
      {"tempo_0", tuneDe(mais(tempo(0), mais(corrente, mais({0x00}, FIM))))},
      {"tempo_1", tuneDe(mais(tempo(1), mais(corrente, mais({0x00}, FIM))))},
      {"a_track_of_no_time_first", umaTrilhaSemDuracao},
      {"zeros_after_the_end", tuneDe(mais(corrente, mais({0x00}, mais(FIM, {0, 0, 0}))))},
      {"only_a_wait", tuneDe(mais({0x60}, FIM))},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(motivoMidi(c.arquivo), "accepted") << c.nome;
    char motivo[256] = "";
    MIDI* m = carregaMusica(grava(std::string("valida_") + c.nome + ".mid", c.arquivo).c_str(),
                            motivo, sizeof motivo);
    // An ASSERT, since the lines below read through the pointer.
    ASSERT_NE(m, nullptr) << c.nome << ": " << motivo;
    // The 480 ticks per beat written by tuneDe.
    EXPECT_EQ(m->divisions, 480) << c.nome;
    const Bytes& a = c.arquivo;
    // The loaded track must be as long as the file states in bytes 18 to 21, which shows that
    // bytes after the end mark are kept. In the case with two tracks this is the inserted one, of
    // 4 bytes.
    EXPECT_EQ(m->track[0].len, a[18] << 24 | a[19] << 16 | a[20] << 8 | a[21]) << c.nome;
    destroy_midi(m);
  }
}

// ---- The game's own folder ---------------------------------------------------------------

// Every generated asset passes, and each picture is the very one the library loads.
TEST_F(Leitor, OsArquivosDoJogoCarregamComoABiblioteca) {
  // The asset names below are given without a folder, so the game's folder has to be the current
  // one while they load.
  teste::NaPasta jogo(GAME_DIR);
  ASSERT_TRUE(jogo.ok()) << GAME_DIR;
  Recursos r;
  char erro[4608] = "";
  ASSERT_TRUE(carregaRecursos(r, erro, sizeof erro)) << erro;
  // Pointers to members, in the same order as the file names in the next list, so that one index
  // picks a picture and its file.
  CampoFigura campos[] = {&Recursos::telaJogo, &Recursos::homem, &Recursos::barra};
  const char* arquivos[] = {arquivo::telaJogo, arquivo::homem, arquivo::barra};
  for (int i = 0; i < 3; i++) {
    BITMAP* b = load_bitmap(arquivos[i], nullptr);
    esperaIguais(b, r.*campos[i], arquivos[i]);
    destroy_bitmap(b);
  }
  // The pictures in `r` are freed together here; the loop frees only those it loaded itself.
  liberaRecursos(r);
}

// A plain TEST without the fixture, as formatting a number does not need Allegro.
TEST(Milhares, SeparaDeTresEmTres) {
  // 999 and 1000 lie on either side of the first comma, 720027 needs a zero kept inside a group,
  // and 2147483669 is past the largest signed 32-bit number.
  const std::pair<unsigned long long, const char*> casos[] = {{0, "0"},
                                                              {999, "999"},
                                                              {1000, "1,000"},
                                                              {720027, "720,027"},
                                                              {2147483669ULL, "2,147,483,669"}};
  for (const auto& c : casos) {
    // The largest 64-bit number has 20 digits and 6 commas, which with the closing zero makes 27
    // characters, so 32 are enough.
    char t[32];
    EXPECT_STREQ(milhares(c.first, t, sizeof t), c.second);
  }
}

}  // namespace
