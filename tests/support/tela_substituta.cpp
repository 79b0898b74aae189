/*
 * Starts Allegro without a system driver and puts a bare driver record in the window's place, so
 * drawing needs only memory bitmaps. Frames leave through cairo as PNG files.
 */
#include "tela_substituta.h"

#include <cairo.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "Layout.h"

namespace {
GFX_DRIVER telaFalsa;  // only so that SCREEN_W/H report the window's size
}  // namespace

bool iniciaSemJanela(bool comTela) {
  // Again after a test that started the library with its real system driver, then ended it.
  if (!system_driver) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
    set_color_depth(32);
  }
  // Chosen again at each call, even when the library is already running; with no driver SCREEN_W
  // and SCREEN_H read 0.
  if (comTela) {
    telaFalsa.w = LARGURA_TELA;
    telaFalsa.h = ALTURA_TELA;
    gfx_driver = &telaFalsa;
  } else {
    gfx_driver = nullptr;
  }
  return true;
}

bool salvaPng(BITMAP* bmp, const std::string& caminho) {
  // The error is not looked at: without the folder the PNG write fails and the result is false.
  std::error_code e;
  std::filesystem::path pasta = std::filesystem::path(caminho).parent_path();
  if (!pasta.empty()) std::filesystem::create_directories(pasta, e);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp->w, bmp->h);
  unsigned char* dados = cairo_image_surface_get_data(s);
  // Cairo may pad its rows, so each row starts at y times this byte count.
  int passo = cairo_image_surface_get_stride(s);
  const int d = bitmap_color_depth(bmp);
  cairo_surface_flush(s);
  for (int y = 0; y < bmp->h; y++) {
    auto* linha = reinterpret_cast<uint32_t*>(dados + y * passo);
    for (int x = 0; x < bmp->w; x++) {
      int c = getpixel(bmp, x, y);
      // Packed as 0x00RRGGBB: 255, 128, 0 gives 0xFF8000.
      linha[x] = (uint32_t(getr_depth(d, c)) << 16) | (uint32_t(getg_depth(d, c)) << 8) |
                 uint32_t(getb_depth(d, c));
    }
  }
  cairo_surface_mark_dirty(s);
  bool ok = cairo_surface_write_to_png(s, caminho.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}
