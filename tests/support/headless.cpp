/*
 * Ties the plain library helpers to the test framework: a failed start becomes a test failure, and
 * a failed test's bitmap becomes a PNG.
 */
#include "headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "tela_substituta.h"

namespace teste {

void iniciaAllegro(bool comTela) {
  // A failed assertion returns only from this function, so the caller's next lines still run.
  ASSERT_TRUE(iniciaSemJanela(comTela)) << "cannot start Allegro";
}

void salvaSeFalhou(BITMAP* bmp, const std::string& sufixo) {
  if (!::testing::Test::HasFailure() || !bmp) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string nome = std::string(info->test_suite_name()) + "." + info->name() + sufixo;
  // A slash would make salvaPng create folders: "A/B.C/0" is saved as "A_B.C_0.png".
  for (char& c : nome)
    if (c == '/') c = '_';
  std::string caminho = nome + ".png";
  salvaPng(bmp, caminho);
  std::fprintf(stderr, "frame saved as %s\n", caminho.c_str());
}

Rgb pixel(BITMAP* bmp, int x, int y) {
  int c = getpixel(bmp, x, y);
  // The raw value is packed in the bitmap's own depth, so it is unpacked with that one.
  int d = bitmap_color_depth(bmp);
  return {getr_depth(d, c), getg_depth(d, c), getb_depth(d, c)};
}

Rgb rgb(int r, int g, int b) { return {r, g, b}; }

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

BITMAP* bitmapCheio(int w, int h, int r, int g, int b) {
  BITMAP* bmp = create_bitmap_ex(32, w, h);
  clear_to_color(bmp, makecol_depth(32, r, g, b));
  return bmp;
}

}  // namespace teste
