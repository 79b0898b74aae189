// Starts the real library without a window, so tests draw real pixels into memory bitmaps.
#pragma once
#include <allegro.h>

#include <string>

namespace teste {

// Installs the library once per process, or again after allegro_exit() (SYSTEM_NONE, 32-bit
// colour).
// With comTela, a stand-in driver makes SCREEN_W/SCREEN_H report 800x600 as the window does.
void iniciaAllegro(bool comTela = true);

// Writes a bitmap as PNG (used when a drawing test fails, so a person can look at the frame).
void salvaPng(BITMAP* bmp, const std::string& caminho);

// Saves `bmp` as <test name>.png beside the test output when the current test has failed.
void salvaSeFalhou(BITMAP* bmp, const std::string& sufixo = "");

// Colour components of a pixel, compared through the library, never as raw hex.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};
Rgb pixel(BITMAP* bmp, int x, int y);
Rgb rgb(int r, int g, int b);
std::ostream& operator<<(std::ostream& os, const Rgb& c);

// A bitmap filled with one colour: a small fixture picture whose pixels are known.
BITMAP* bitmapCheio(int w, int h, int r, int g, int b);

}  // namespace teste
