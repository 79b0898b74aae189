#pragma once
#include <allegro.h>

#include "Regras.h"

// The queue of people before the doors: person codes (Categoria.h) in a fixed array, front at
// index 0.
class Fila {
 public:
  Fila();
  ~Fila();

  void set_tamanho(int auxTamanho);
  void set_tamanhoAtual(int auxTamanhoAtual);
  int get_tamanho() const;
  int get_tamanhoAtual() const;

  // A full queue ignores the insert.
  void insere_elemento(int pessoa);
  // Returns the front code, or 5 when the queue is empty.
  int retira_elemento();
  // Reads slot 0 whatever the size: after the last removal it still holds that person.
  int get_primeiroDaFila() const;

  void desenha_pessoa(BITMAP* buffer, BITMAP* mulher, BITMAP* homem, BITMAP* mulherTrans,
                      BITMAP* homemTrans, BITMAP* genderqueer);
  void imprimir() const;

 private:
  int tamanho;
  int tamanhoAtual;
  int vetor[CAPACIDADE_FILA];
};
