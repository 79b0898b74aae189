/*
 * Sets up Allegro for drawing without a window, then reads, builds and saves its bitmaps.
 * iniciaAllegro comes first, since the other helpers use the library's colour layout. Pixels are
 * split by the bitmap's own depth, so pictures of different depths compare alike.
 */
#include "headless.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace teste {

namespace {
GFX_DRIVER telaFalsa;
}  // namespace

void iniciaAllegro(bool comTela) {
  // Again after a test that started the library with its real system driver, then ended it.
  if (!system_driver) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
  }
  if (comTela) {
    telaFalsa.w = 800;
    telaFalsa.h = 600;
    gfx_driver = &telaFalsa;
  } else {
    // With no driver SCREEN_W and SCREEN_H read 0; setting the pointer on each call keeps an
    // earlier test's choice from lingering.
    gfx_driver = nullptr;
  }
}

void salvaPng(BITMAP* bmp, const std::string& caminho) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp->w, bmp->h);
  unsigned char* dados = cairo_image_surface_get_data(s);
  int passo = cairo_image_surface_get_stride(s);
  cairo_surface_flush(s);
  for (int y = 0; y < bmp->h; y++) {
    // Cairo may pad rows, so the offset is counted in bytes before the cast.
    auto* linha = reinterpret_cast<uint32_t*>(dados + y * passo);
    for (int x = 0; x < bmp->w; x++) {
      int c = getpixel(bmp, x, y);
      int d = bitmap_color_depth(bmp);
      // RGB24 wants 0x00RRGGBB: 255, 0, 128 becomes 0xFF0080.
      linha[x] = (uint32_t(getr_depth(d, c)) << 16) | (uint32_t(getg_depth(d, c)) << 8) |
                 uint32_t(getb_depth(d, c));
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, caminho.c_str());
  cairo_surface_destroy(s);
}

void salvaSeFalhou(BITMAP* bmp, const std::string& sufixo) {
  if (!::testing::Test::HasFailure() || !bmp) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string nome = std::string(info->test_suite_name()) + "." + info->name() + sufixo;
  // Parameterised names contain slashes, which would be taken as folders: "A/B.C/d" becomes
  // "A_B.C_d".
  for (char& c : nome)
    if (c == '/') c = '_';
  std::string caminho = nome + ".png";
  salvaPng(bmp, caminho);
  std::fprintf(stderr, "frame saved as %s\n", caminho.c_str());
}

Rgb pixel(BITMAP* bmp, int x, int y) {
  // Outside the bitmap this gives -1, which at 32 bits reads as white.
  int c = getpixel(bmp, x, y);
  int d = bitmap_color_depth(bmp);
  return {getr_depth(d, c), getg_depth(d, c), getb_depth(d, c)};
}

Rgb rgb(int r, int g, int b) { return {r, g, b}; }

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

BITMAP* bitmapCheio(int w, int h, int r, int g, int b) {
  // The caller destroys the bitmap.
  BITMAP* bmp = create_bitmap_ex(32, w, h);
  clear_to_color(bmp, makecol_depth(32, r, g, b));
  return bmp;
}

}  // namespace teste
