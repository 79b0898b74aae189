#pragma once
#include <allegro.h>

#include "Catalogo.h"

// Every picture, the music and the font, one field per line of the catalogue, under its handle.
#define HANDLE_FUNDO BITMAP
#define HANDLE_FIGURA BITMAP
#define HANDLE_MUSICA MIDI
#define HANDLE_FONTE FONT
#define CAMPO_DO_RECURSO(campo, nome, tipo, ordem) HANDLE_##tipo* campo = nullptr;
struct Recursos {
  CATALOGO_RECURSOS(CAMPO_DO_RECURSO)
};
#undef CAMPO_DO_RECURSO
#undef HANDLE_FUNDO
#undef HANDLE_FIGURA
#undef HANDLE_MUSICA
#undef HANDLE_FONTE

// One picture's field, for tables that walk them.
using CampoFigura = BITMAP* Recursos::*;

// File name of asset i in load order, nullptr past the last.
const char* arquivoRecurso(int i);

// Loads everything from the current folder, in catalogue order. On the first file that is
// missing or unreadable, writes one line naming it and the folder into `erro`, releases what
// was loaded and returns false.
bool carregaRecursos(Recursos& r, char* erro, int tamanhoErro);

// Releases everything loaded, once each, in the game's release order.
void liberaRecursos(Recursos& r);
