// Who a person code stands for. The queue draws and the routing rules ask by category; the
// generator draws one figure per category. Plain numbers, no library.
#pragma once

enum class Categoria { MULHER, HOMEM, MULHER_TRANS, HOMEM_TRANS, GENDERQUEER, NENHUMA };

// Person codes are 0..CODIGOS_PESSOA-1, drawn as rand() % CODIGOS_PESSOA.
constexpr int CODIGOS_PESSOA = 25;

// Each category's codes, first and last inclusive: the only place the ranges are written (the
// Python tests and the benchmark read this table, tests/lib/regras.py).
struct Faixa {
  Categoria categoria;
  int primeiro, ultimo;
};
constexpr Faixa FAIXAS[] = {
    {Categoria::MULHER, 0, 9},         {Categoria::HOMEM, 10, 19},
    {Categoria::MULHER_TRANS, 20, 21}, {Categoria::HOMEM_TRANS, 22, 23},
    {Categoria::GENDERQUEER, 24, 24},
};

// NENHUMA for a code outside every range.
constexpr Categoria categoria(int pessoa) {
  for (const Faixa& f : FAIXAS)
    if (pessoa >= f.primeiro && pessoa <= f.ultimo) return f.categoria;
  return Categoria::NENHUMA;
}
