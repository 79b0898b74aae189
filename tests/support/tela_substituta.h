// The game drawn without a window: the real library started with no system driver, and a
// stand-in screen that reports the window's size, so the game's own code draws the pixels the
// window would show into memory. Shared by the tools, the tests and the benchmark that draw so.
#pragma once
#include <allegro.h>

#include <string>

#include "Recursos.h"

// Starts the library once per process, or again after allegro_exit() (32-bit colour). With
// comTela, SCREEN_W/SCREEN_H report the window's size; without, there is no screen driver.
bool iniciaSemJanela(bool comTela = true);

// Writes a bitmap of any colour depth as an RGB PNG, making its folder; false if it cannot.
bool salvaPng(BITMAP* bmp, const std::string& caminho);

// The library started as above, `screen` and a back buffer the window's size, both cleared,
// and the game's files loaded from `pasta`, which becomes the current folder, as the game
// runs from its own. `erro` is empty when all of it went well; the destructor releases it all.
struct TelaDoJogo {
  explicit TelaDoJogo(const std::string& pasta);
  ~TelaDoJogo();
  TelaDoJogo(const TelaDoJogo&) = delete;
  TelaDoJogo& operator=(const TelaDoJogo&) = delete;

  Recursos r;
  BITMAP* buffer = nullptr;
  std::string erro;
  bool carregou = false;
};
