// Loading an asset: the file is read whole, checked by its format's reader, and only then
// are those same bytes handed to the library, so what was checked is what gets loaded.
#pragma once
#include <allegro.h>

// Each returns nullptr with the reason in `motivo` when the file is missing, unreadable,
// damaged or unusable. largura/altura > 0: the picture must be exactly that size.
BITMAP* carregaFigura(const char* arquivo, int largura, int altura, char* motivo,
                      int tamanhoMotivo);
MIDI* carregaMusica(const char* arquivo, char* motivo, int tamanhoMotivo);
// The font must hold every character the game writes (Textos.h).
FONT* carregaFonte(const char* arquivo, char* motivo, int tamanhoMotivo);
