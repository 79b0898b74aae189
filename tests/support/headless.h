// Starts the real library without a window, so tests draw real pixels into memory bitmaps.
#pragma once
#include <allegro.h>

#include <string>

namespace teste {

// iniciaSemJanela (tela_substituta.h), failing the test if the library cannot start.
void iniciaAllegro(bool comTela = true);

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
