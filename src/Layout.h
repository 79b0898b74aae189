// Where things go on the 800x600 screen and the sizes of the pictures drawn there. The game
// draws at these places, the generator draws its pictures and backgrounds to fit them and the
// benchmark replays them: moving something is a change here. Plain numbers, no library.
#pragma once

constexpr int LARGURA_TELA = 800, ALTURA_TELA = 600;

// A click area; bounds inclusive, as the game tests the mouse.
struct Area {
  int x1, x2, y1, y2;
};

// Buttons, top-left of their pictures. The restart and back button (game over and identity
// screens) and the identity button (instructions) each have their click area on the picture.
constexpr int X_BOTAO = 660, Y_BOTAO = 50;
constexpr int X_BOTAO2 = 660, Y_BOTAO2 = 500;
constexpr int LARGURA_BOTAO = 84, ALTURA_BOTAO = 92;
constexpr Area REINICIAR = {X_BOTAO - 4, X_BOTAO + 79, Y_BOTAO + 3, Y_BOTAO + 84};
constexpr Area VOLTAR = REINICIAR;
constexpr Area IR_IDENTIDADE = {X_BOTAO2 - 4, X_BOTAO2 + 79, Y_BOTAO2 + 1, Y_BOTAO2 + 84};
// The start button is part of the instructions background.
constexpr Area INICIAR = {271, 534, 476, 529};

// The queue: the front person at half the screen's height, each one behind 40 px higher.
constexpr int X_FILA = 350, PASSO_FILA = 40;
constexpr int LARGURA_PESSOA = 100, ALTURA_PESSOA = 120;

// The doors: the left wall starts off screen; the right one is the same picture mirrored.
constexpr int X_PAREDE_ESQ = -50, X_PAREDE_DIR = 482, Y_PAREDE = 408;
constexpr int LARGURA_PAREDE = 368, ALTURA_PAREDE = 192;
constexpr int X_PLACA_ESQ = 285, X_PLACA_DIR = 443, Y_PLACA = 393;
constexpr int LARGURA_PLACA = 72, ALTURA_PLACA = 84;

// Play screen: the two error boxes, the score and the time bar, which moves right by
// PASSO_BARRA for every tick of the phase timer under its frame.
constexpr int X_ERRO1 = 570, X_ERRO2 = 640, Y_ERRO = 80;
constexpr int LADO_ERRO = 56;
constexpr int X_SCORE = 20, Y_SCORE = 80;
constexpr int PASSO_BARRA = 10;
constexpr int ALTURA_BARRA = 40;

// Texts centred on x: the countdown right of the screen's centre, the final score.
constexpr int DX_CONTAGEM = 80, Y_CONTAGEM = 340;
constexpr int X_SCORE_FINAL = 550, Y_SCORE_FINAL = 408;
