// gerador GAME_DIR [--folha SHEET.png] [--icones DIR] [--xpm ICON.xpm]
//                  [--icone SIDE FILE.png]... [--icone-mascaravel SIDE FILE.png]...
// Writes the game's 25 pictures, its font and its tune into GAME_DIR; optionally the contact
// sheet, the icon in hicolor sizes, the window's icon and single icons (the site's). Same input,
// same bytes: nothing depends on time.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gerador.h"

namespace {

// Status 2 means a bad command line; falha returns 1 for work that failed.
int uso() {
  std::fprintf(stderr,
               "usage: gerador GAME_DIR [--folha SHEET.png] [--icones DIR] [--xpm ICON.xpm]"
               " [--icone SIDE FILE.png]... [--icone-mascaravel SIDE FILE.png]...\n");
  return 2;
}

int falha(const std::string& o_que) {
  std::fprintf(stderr, "gerador: %s\n", o_que.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return uso();
  // Left empty, folha, icones and xpm mean that the output was not asked for.
  std::string pasta = argv[1], folha, icones, xpm;
  struct Avulso {
    int lado;
    std::string caminho;
    bool mascaravel;
  };
  std::vector<Avulso> avulsos;
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    // Needs two more arguments; with fewer, no other branch matches and the run ends in uso.
    if ((a == "--icone" || a == "--icone-mascaravel") && i + 2 < argc) {
      // atoi gives 0 for text that is not a number, so the check below refuses that too.
      int lado = std::atoi(argv[i + 1]);
      if (lado <= 0) return uso();
      avulsos.push_back({lado, argv[i + 2], a == "--icone-mascaravel"});
      i += 2;
    } else if (a == "--folha" && i + 1 < argc) folha = argv[++i];
    else if (a == "--icones" && i + 1 < argc) icones = argv[++i];
    else if (a == "--xpm" && i + 1 < argc) xpm = argv[++i];
    else return uso();
  }

  std::string erro;
  // Comes before any folder or file is created, so a missing font leaves no partial output.
  if (!carregaFontes(erro)) return falha(erro);
  // SYSTEM_NONE starts the library without a window.
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return falha("cannot start Allegro");
  std::error_code ec;
  // Passing ec keeps this from throwing; the directory test below decides, and also accepts a
  // folder that already existed.
  std::filesystem::create_directories(pasta, ec);
  if (!std::filesystem::is_directory(pasta)) return falha("cannot create the folder " + pasta);

  std::vector<Imagem> imagens = desenhaTelas();
  // Moves the pixels instead of copying them; the temporary vector lives until the loop ends.
  for (Imagem& im : desenhaSprites()) imagens.push_back(std::move(im));
  for (const Imagem& im : imagens)
    if (!salvaBmp(im, pasta + "/" + im.nome)) return falha("cannot write " + pasta + "/" + im.nome);

  // Kept in a variable because the contact sheet needs it again.
  ImagemFonte fonte = desenhaFonte();
  std::string caminhoFonte = pasta + "/" + arquivo::fonte;
  if (!salvaPcx(fonte, caminhoFonte)) return falha("cannot write " + caminhoFonte);
  std::string caminhoMusica = pasta + "/" + arquivo::gameMusic;
  if (!salvaArquivo(compoeMusica(), caminhoMusica)) return falha("cannot write " + caminhoMusica);

  // The optional outputs follow the game's files; the first failure ends the run and leaves what
  // was already written.
  if (!folha.empty() && !salvaFolhaContatos(imagens, fonte, folha))
    return falha("cannot write the contact sheet " + folha);
  if (!icones.empty() && !salvaIcones(icones)) return falha("cannot write the icons in " + icones);
  if (!xpm.empty() && !salvaXpm(xpm, 48)) return falha("cannot write the window icon " + xpm);
  for (const Avulso& a : avulsos)
    if (!salvaIcone(a.caminho, a.lado, a.mascaravel)) return falha("cannot write " + a.caminho);
  return 0;
}
// Allegro's macro supplies the entry point on platforms where the library renames main.
END_OF_MAIN()
