// Draws every picture, the font, the tune and the icon of the game, always the same bytes.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Catalogo.h"
#include "Categoria.h"
#include "Layout.h"
#include "paleta.h"

// A finished picture: 0xRRGGBB per pixel, MASCARA where the game must not draw.
constexpr uint32_t MASCARA = 0xFF00FF;
struct Imagem {
  std::string nome;
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

// ---- drawing helpers (desenho.cpp)
enum class Fonte { Titulo, Texto, Negrito, Serifa };
enum Alinha { ESQ, CENTRO, DIR };

// Fails with a clear message when a font file is missing; false then.
bool carregaFontes(std::string& erro);
void usaFonte(cairo_t* cr, Fonte f, double tamanho);
double largura(cairo_t* cr, const std::string& texto);
// y is the baseline.
void escreve(cairo_t* cr, const std::string& texto, double x, double y, Alinha a = ESQ);
// Word-wraps at larguraMax; returns the baseline after the last line.
double paragrafo(cairo_t* cr, const std::string& texto, double x, double y, double larguraMax,
                 double entrelinha);
void cor(cairo_t* cr, paleta::Cor c, double alfa = 1.0);
paleta::Cor mistura(paleta::Cor a, paleta::Cor b, double t);
// Adds a segment to the path; the caller strokes.
void linha(cairo_t* cr, double x0, double y0, double x1, double y1);
void retanguloRedondo(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with `c`, then outlines it in ink.
void pintaContorno(cairo_t* cr, paleta::Cor c, double linha);

cairo_surface_t* superficie(int w, int h);
// Sprites: alpha below one half becomes the mask colour; backgrounds must be opaque.
Imagem paraImagem(const std::string& nome, cairo_surface_t* s, bool sprite);

// ---- the art (pessoas.cpp, cenario.cpp, telas.cpp)
// The people are drawn by the game's own categories (src/Categoria.h).
// A person in a 100x120 box at (x, y); head and badge lie in the top 40 px.
void desenhaPessoa(cairo_t* cr, Categoria id, double x, double y, double escala = 1.0);
void desenhaInsignia(cairo_t* cr, Categoria id, double cx, double cy, double raio);
// A sign in a 72x84 box.
void desenhaPlaca(cairo_t* cr, bool homens, int variante, double x, double y, double escala = 1.0);
// A 368x192 wall with its door at the right end (the game mirrors it for the right side).
void desenhaParede(cairo_t* cr, int variante, double x, double y);
void desenhaBotao(cairo_t* cr, double x, double y, double w, double h, const std::string& rotulo,
                  int icone);
void desenhaTecla(cairo_t* cr, const std::string& letra, double x, double y, double lado);
// The three buttons at their places on the 800x600 screen, so the sprite and the artwork
// under it in a background come from the same drawing.
void botaoInicio(cairo_t* cr);       // restart and back, sprite at (X_BOTAO, Y_BOTAO)
void botaoIdentidades(cairo_t* cr);  // sprite at (X_BOTAO2, Y_BOTAO2)
void botaoComecar(cairo_t* cr);      // part of the instructions background, around INICIAR

std::vector<Imagem> desenhaSprites();
std::vector<Imagem> desenhaTelas();
// The icon's ground; a maskable icon holds the icon at this share of its side, on that ground.
constexpr paleta::Cor COR_ICONE{150, 212, 226};
constexpr double ESCALA_MASCARAVEL = 0.68;
void desenhaIcone(cairo_t* cr, int lado);

// ---- font, tune, sheets (fonte.cpp, musica.cpp, saida.cpp)
// An 8-bit picture of glyph cells as the library's font grabber reads it.
struct ImagemFonte {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // 255 border, 0 paper, 1 ink
  int altura = 0;           // of every glyph
  struct Celula {
    int x, y, w;  // interior of the cell
  };
  std::vector<Celula> celulas;  // characters from PRIMEIRO on
  static constexpr int PRIMEIRO = 32;
};
ImagemFonte desenhaFonte();
std::vector<uint8_t> compoeMusica();

bool salvaBmp(const Imagem& im, const std::string& caminho);
bool salvaPcx(const ImagemFonte& f, const std::string& caminho);
bool salvaArquivo(const std::vector<uint8_t>& dados, const std::string& caminho);
bool salvaFolhaContatos(const std::vector<Imagem>& imagens, const ImagemFonte& fonte,
                        const std::string& caminho);
bool salvaIcones(const std::string& pasta);
// One icon of `lado` pixels; `mascaravel`: for launchers that crop it to their own shape.
bool salvaIcone(const std::string& caminho, int lado, bool mascaravel);
// The icon as XPM source, the form the library takes a window icon in on X11.
bool salvaXpm(const std::string& caminho, int lado);
