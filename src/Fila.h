#pragma once
#include <allegro.h>

// What a person code (0..24) stands for: 0-9 a woman, 10-19 a man, 20-21 a trans woman, 22-23 a
// trans man, 24 a genderqueer person; NENHUMA for any other code. The queue's drawing and the
// routing rules both ask this, so the ranges live here alone.
enum class Categoria { MULHER, HOMEM, MULHER_TRANS, HOMEM_TRANS, GENDERQUEER, NENHUMA };
Categoria categoria(int pessoa);

// The queue of people before the doors: person codes 0..24 in a fixed array, front at index 0.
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

  static const int CAPACIDADE = 50;

 private:
  int tamanho;
  int tamanhoAtual;
  int vetor[CAPACIDADE];
};
