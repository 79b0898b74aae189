/*
 * Keeps people as codes packed from slot 0: inserting appends at the current size, removing shifts
 * everyone forward, and drawing reads only occupied slots.
 */
#include "Fila.h"

#include <iostream>

#include "Categoria.h"
#include "Layout.h"

namespace {
// Also a valid code in MULHER's range, so only the size tells an empty queue from that person.
const int VAZIA = 5;
}  // namespace

Fila::Fila() {
  set_tamanho(CAPACIDADE_FILA);
  set_tamanhoAtual(0);
}

Fila::~Fila() {}

// Must not exceed CAPACIDADE_FILA: inserts are checked against this value, not the array.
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
  // Codes 7, 12, 3 become 12, 3, 3 with size 2; the next insert overwrites the leftover.
  for (int i = 0; i < tamanhoAtual; i++) {
    if (i + 1 < tamanhoAtual) vetor[i] = vetor[i + 1];
  }
  tamanhoAtual--;
  return primeiro;
}

int Fila::get_primeiroDaFila() const { return vetor[0]; }

void Fila::desenha_pessoa(BITMAP* buffer, BITMAP* mulher, BITMAP* homem, BITMAP* mulherTrans,
                          BITMAP* homemTrans, BITMAP* genderqueer) {
  BITMAP* const figuras[] = {mulher, homem, mulherTrans, homemTrans, genderqueer};  // by Categoria
  // Back to front, so that each person covers the one behind.
  for (int i = tamanhoAtual - 1; i >= 0; i--) {
    Categoria c = categoria(vetor[i]);
    // NENHUMA has no entry in figuras, so it must not be used as an index.
    if (c != Categoria::NENHUMA)
      draw_sprite(buffer, figuras[static_cast<int>(c)], X_FILA, SCREEN_H / 2 - PASSO_FILA * i);
  }
}

void Fila::imprimir() const {
  for (int i = 0; i < tamanhoAtual; i++) std::cout << vetor[i] << std::endl;
}
