#pragma once
#include <allegro.h>

// Every picture, the music and the font, under the names of their files.
struct Recursos {
  BITMAP* telaTransicao = nullptr;
  BITMAP* telaGameOver = nullptr;
  BITMAP* telaJogo = nullptr;
  BITMAP* telaInstrucoes = nullptr;
  BITMAP* telaIdentidade = nullptr;
  BITMAP* homem = nullptr;
  BITMAP* mulher = nullptr;
  BITMAP* genderqueer = nullptr;
  BITMAP* homemTrans = nullptr;
  BITMAP* mulherTrans = nullptr;
  BITMAP* cor1 = nullptr;
  BITMAP* cor2 = nullptr;
  BITMAP* cor3 = nullptr;
  BITMAP* placaH1 = nullptr;
  BITMAP* placaH2 = nullptr;
  BITMAP* placaH3 = nullptr;
  BITMAP* placaM1 = nullptr;
  BITMAP* placaM2 = nullptr;
  BITMAP* placaM3 = nullptr;
  BITMAP* botao = nullptr;
  BITMAP* botao2 = nullptr;
  BITMAP* erro = nullptr;
  BITMAP* quadrado = nullptr;
  BITMAP* barra = nullptr;
  BITMAP* barraTempo = nullptr;
  MIDI* gameMusic = nullptr;
  FONT* fonte = nullptr;
};

const int TOTAL_RECURSOS = 27;
// File name of asset i in load order (0..24 pictures, 25 the music, 26 the font).
const char* arquivoRecurso(int i);

// Loads everything from the current folder, in catalogue order. On the first file that is
// missing or unreadable, writes one line naming it and the folder into `erro`, releases what
// was loaded and returns false.
bool carregaRecursos(Recursos& r, char* erro, int tamanhoErro);

// Releases everything loaded, once each, in the game's release order.
void liberaRecursos(Recursos& r);
