// The generator as a program: same bytes on every run, clear errors, and the files the build
// leaves beside the game (contact sheet, icons, instrument patches).
#include <allegro.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "headless.h"
#include "sistema.h"

namespace fs = std::filesystem;

namespace {

using teste::citado;

// `codigo` is the exit status, or -1 when the shell could not be started or the program did not
// exit normally; `saida` holds stdout and stderr together.
struct Execucao {
  int codigo;
  std::string saida;
};

Execucao roda(const std::string& argumentos) {
  // Only the program's path is quoted here. `argumentos` reaches the shell as it is, so callers
  // quote their own paths.
  std::string comando = citado(GERADOR) + " " + argumentos + " 2>&1";
  Execucao e{-1, ""};
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return e;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) e.saida += buf;
  // This is a wait status and not the exit code, so it has to be unpacked with the macros below.
  int status = pclose(p);
  e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return e;
}

// A file that cannot be opened gives an empty string, so a missing file compares like an empty
// one.
std::string le(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file under `raiz`, by relative path.
std::map<std::string, std::string> arquivos(const fs::path& raiz) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(raiz))
    if (e.is_regular_file()) m[fs::relative(e.path(), raiz).string()] = le(e.path());
  return m;
}

class Gerador : public ::testing::Test {
 protected:
  void SetUp() override {
    // A space and quotes in the path: the generator is run through sh.
    char modelo[] = "/tmp/gerador de 'teste'-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why `modelo` is a writable array and is
    // copied to `temp` only afterwards.
    ASSERT_NE(mkdtemp(modelo), nullptr);
    temp = modelo;
  }
  void TearDown() override { fs::remove_all(temp); }
  // Runs the generator once into its own subfolder and returns that folder. The sheet and the
  // icons go beside `jogo`, so one walk of the folder finds all the output. A failed run is
  // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string gera(const std::string& nome) {
    fs::path d = temp / nome;
    Execucao e = roda(citado(d / "jogo") + " --folha " + citado(d / "folha.png") + " --icones " +
                      citado(d / "icones"));
    EXPECT_EQ(e.codigo, 0) << e.saida;
    return d.string();
  }
  fs::path temp;
};

TEST_F(Gerador, DuasExecucoesDaoOsMesmosBytes) {
  auto a = arquivos(gera("a"));
  auto b = arquivos(gera("b"));
  EXPECT_EQ(a.size(), 27u + 1u + 6u) << "25 pictures, tune, font, sheet, 6 icons";
  // With equal sizes, finding each name of `a` in `b` proves that the two sets of names are the
  // same.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [nome, dados] : a) {
    // Has to stop here on a missing name: `b[nome]` below would insert an empty entry.
    ASSERT_TRUE(b.count(nome)) << nome;
    EXPECT_TRUE(dados == b[nome]) << nome << " differs between two runs";
  }
  // And the build's own copy is what the generator makes now.
  for (const auto& [nome, dados] : a) {
    // True for names that start with "jogo/"; substr(5) then drops that prefix to get the name
    // inside GAME_DIR. The sheet and the icons are not compared with the build's copies.
    if (nome.rfind("jogo/", 0) == 0) {
      EXPECT_TRUE(le(fs::path(GAME_DIR) / nome.substr(5)) == dados) << nome << " is stale";
    }
  }
}

TEST_F(Gerador, EntradaRuimDaMensagemClara) {
  Execucao semPasta = roda("");
  EXPECT_EQ(semPasta.codigo, 2);
  EXPECT_NE(semPasta.saida.find("usage"), std::string::npos) << semPasta.saida;

  Execucao opcaoDesconhecida = roda(citado(temp) + " --cor azul");
  EXPECT_EQ(opcaoDesconhecida.codigo, 2);

  // A plain file stands where the folder should go. The temporary stream closes at the end of this
  // statement, so the file is complete before the run.
  std::ofstream(temp / "arquivo") << "not a folder";
  Execucao pastaImpossivel = roda(citado(temp / "arquivo"));
  EXPECT_EQ(pastaImpossivel.codigo, 1);
  EXPECT_NE(pastaImpossivel.saida.find("arquivo"), std::string::npos) << pastaImpossivel.saida;
}

// Returns the width, or -1 if the PNG could not be loaded, leaving `*altura` untouched. The caller
// destroys `*s` in both cases, since cairo returns an error surface rather than null.
int larguraPng(const std::string& caminho, int* altura, cairo_surface_t** s) {
  *s = cairo_image_surface_create_from_png(caminho.c_str());
  if (cairo_surface_status(*s) != CAIRO_STATUS_SUCCESS) return -1;
  *altura = cairo_image_surface_get_height(*s);
  return cairo_image_surface_get_width(*s);
}

TEST(ArquivosDoBuild, FolhaDeContatos) {
  int h = 0;
  cairo_surface_t* s;
  int w = larguraPng(CONTACT_SHEET, &h, &s);
  EXPECT_GE(w, 800) << CONTACT_SHEET << " missing or not a PNG";
  EXPECT_GE(h, 600);
  cairo_surface_destroy(s);
}

TEST(ArquivosDoBuild, IconesEmCadaTamanho) {
  for (int lado : {16, 32, 48, 64, 128, 256}) {
    std::string n = std::to_string(lado);
    std::string caminho = std::string(ICON_DIR) + "/" + n + "x" + n + "/apps/fila-banheiro.png";
    SCOPED_TRACE(caminho);
    int h = 0;
    cairo_surface_t* s;
    EXPECT_EQ(larguraPng(caminho, &h, &s), lado);
    EXPECT_EQ(h, lado);
    // The EXPECTs above do not stop the test, and an error surface has no pixels to read.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      // Rounded corners see through; the middle is the picture.
      cairo_surface_flush(s);
      // Each pixel is one native-endian 32-bit word with alpha in the top byte, hence the shifts
      // by 24. The stride is in bytes, so a quarter of it is the step from row to row.
      auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
      int passo = cairo_image_surface_get_stride(s) / 4;
      EXPECT_EQ(px[0] >> 24, 0u);
      EXPECT_EQ(px[(lado / 2) * passo + lado / 2] >> 24, 255u);
    }
    cairo_surface_destroy(s);
  }
}

TEST(ArquivosDoBuild, PatchesDaMusicaAoLadoDoJogo) {
  teste::iniciaAllegro();
  std::string caminho = std::string(GAME_DIR) + "/patches.dat";
  DATAFILE* d = load_datafile(caminho.c_str());
  ASSERT_NE(d, nullptr) << caminho << " missing or not a datafile";
  int objetos = 0;
  while (d[objetos].type != DAT_END) objetos++;
  EXPECT_GE(objetos, 4) << "instruments of the tune";
  unload_datafile(d);
}

}  // namespace
