#include "Fila.h"

#include <iostream>

#include "Layout.h"

namespace {
const int VAZIA = 5;
}  // namespace

Fila::Fila() {
  set_tamanho(CAPACIDADE);
  set_tamanhoAtual(0);
}

Fila::~Fila() {}

void Fila::set_tamanho(int auxTamanho) { tamanho = auxTamanho; }
void Fila::set_tamanhoAtual(int auxTamanhoAtual) { tamanhoAtual = auxTamanhoAtual; }
int Fila::get_tamanho() const { return tamanho; }
int Fila::get_tamanhoAtual() const { return tamanhoAtual; }

void Fila::insere_elemento(int pessoa) {
  if (tamanhoAtual < tamanho) {
    vetor[tamanhoAtual] = pessoa;
    tamanhoAtual++;
  }
}

int Fila::retira_elemento() {
  if (tamanhoAtual <= 0) return VAZIA;
  int primeiro = vetor[0];
  for (int i = 0; i < tamanhoAtual; i++) {
    if (i + 1 < tamanhoAtual) vetor[i] = vetor[i + 1];
  }
  tamanhoAtual--;
  return primeiro;
}

int Fila::get_primeiroDaFila() const { return vetor[0]; }

void Fila::desenha_pessoa(BITMAP* buffer, BITMAP* mulher, BITMAP* homem, BITMAP* mulherTrans,
                          BITMAP* homemTrans, BITMAP* genderqueer) {
  // Back to front, so that each person covers the one behind.
  for (int i = tamanhoAtual - 1; i >= 0; i--) {
    int y = SCREEN_H / 2 - PASSO_FILA * i;
    int p = vetor[i];
    if (p >= 0 && p <= 9) draw_sprite(buffer, mulher, X_FILA, y);
    if (p >= 10 && p <= 19) draw_sprite(buffer, homem, X_FILA, y);
    if (p == 20 || p == 21) draw_sprite(buffer, mulherTrans, X_FILA, y);
    if (p == 22 || p == 23) draw_sprite(buffer, homemTrans, X_FILA, y);
    if (p == 24) draw_sprite(buffer, genderqueer, X_FILA, y);
  }
}

void Fila::imprimir() const {
  for (int i = 0; i < tamanhoAtual; i++) std::cout << vetor[i] << std::endl;
}
