// One reader per asset format, over the file's bytes. Each reads just enough to know the
// library can read the file safely and the game can use what comes out; on refusal it writes
// a short reason a player understands into `motivo`. None of them allocates or decodes a
// picture.
#pragma once
#include <cstddef>

// Largest picture side the game accepts: far above any of its own, far below what exhausts
// memory.
const int LADO_MAXIMO = 4096;

// A BMP picture. With largura/altura > 0 the picture must be exactly that size (a background).
bool verificaBmp(const unsigned char* dados, size_t tamanho, int largura, int altura, char* motivo,
                 int tamanhoMotivo);
// Turns a picture verificaBmp accepted into one the library reads the same: a 40-byte header,
// rows bottom first. In place; returns the new size.
size_t reescreveBmp(unsigned char* dados, size_t tamanho);

// A PCX picture, 256-colour or true colour, as a font image.
bool verificaPcx(const unsigned char* dados, size_t tamanho, char* motivo, int tamanhoMotivo);

// A Standard MIDI File: every chunk, and every track as the library's player and its instrument
// scan walk it; a tune that lasts no time cannot loop.
bool verificaMidi(const unsigned char* dados, size_t tamanho, char* motivo, int tamanhoMotivo);

// Shared by the readers: the reason, and numbers written the way people read them (1,440,054).
bool recusa(char* motivo, int tamanhoMotivo, const char* formato, ...)
    __attribute__((format(printf, 3, 4)));
const char* milhares(unsigned long long n, char* texto, int tamanhoTexto);
bool cortado(char* motivo, int tamanhoMotivo, unsigned long long esperado, size_t achado);
