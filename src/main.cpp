// Start-up, the frame loop and shutdown. Everything a pass does lives in Jogo.
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Globais.h"
#include "Instrumentos.h"
#include "Janela.h"
#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"
#include "Regras.h"
#include "Sistema.h"

namespace {
const char* const INSTRUMENTOS = "patches.dat";

// All the game says: one line on stderr (a refusal to start, then status 1; or why the music
// is off).
void escreveLinha(const char* motivo) { std::fprintf(stderr, "fila-banheiro: %s\n", motivo); }

// After start-up has failed with the library running. Without a terminal on stderr (a desktop
// menu, a Windows build without a console) nobody reads it, so the library's message box shows
// the same line.
int desiste(const char* motivo) {
  // From here a request to quit ends the game at once; one that came during the start, now,
  // by that signal: the player asked to quit, not to read why the game cannot start.
  sinaisFimComoDeCostume();
  if (fimPedido()) {
    allegro_exit();
    return statusDeSaida();
  }
  escreveLinha(motivo);
  if (!isatty(2)) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("fila-banheiro: %s\n", motivo);
  }
  allegro_exit();
  return 1;
}

// The library's paths are UTF-8; Windows' fopen takes a name in the local code page and loses a
// folder such as "João".
std::FILE* abreLeitura(const char* caminho) {
#ifdef _WIN32
  wchar_t largo[1024];
  return _wfopen(reinterpret_cast<const wchar_t*>(uconvert(
                     caminho, U_CURRENT, reinterpret_cast<char*>(largo), U_UNICODE, sizeof largo)),
                 L"rb");
#else
  return std::fopen(caminho, "rb");
#endif
}

// The synthesiser's instruments lie beside the program. It reads them as sound starts and
// trusts every size in them, so a damaged set would crash it: they are checked first. Returns
// true, or writes why the music must stay off into `porque`.
bool instrumentosProntos(char* porque, int tamanho) {
  // The path is built here, not found by the library's search: that search went through a
  // handle the library cut to 32 bits (see windows/allegro.patch), which lost the file on
  // Wine 10, and what is checked must be the very file the library is told to read.
  char caminho[1024];
  get_executable_name(caminho, sizeof caminho);
  char* nome = get_filename(caminho);
  std::snprintf(nome, sizeof caminho - (nome - caminho), "%s", INSTRUMENTOS);
  std::FILE* f = abreLeitura(caminho);
  int erro = errno;
  struct stat s;
  // A folder of that name opens on Linux: no instruments either.
  if (!f || fstat(fileno(f), &s) != 0 || !S_ISREG(s.st_mode)) {
    *nome = '\0';
    if (f || erro == ENOENT)
      std::snprintf(porque, tamanho, "%s is missing from %s", INSTRUMENTOS, caminho);
    else
      std::snprintf(porque, tamanho, "cannot read %s in %s: %s", INSTRUMENTOS, caminho,
                    std::strerror(erro));
    if (f) std::fclose(f);
    return false;
  }
  const char* problema = problemaInstrumentos(f);
  std::fclose(f);
  if (problema) {
    std::snprintf(porque, tamanho, "%s is %s", caminho, problema);
    return false;
  }
  // The library would look first where a [sound] patches= line of allegro.cfg or ~/.allegrorc
  // says, unchecked: the checked file is named to it instead, in memory, written nowhere.
  char configuracao[1100];
  int n = std::snprintf(configuracao, sizeof configuracao, "[sound]\npatches = %s\n", caminho);
  override_config_data(configuracao, n);
  return true;
}

// Sound if there is a device; without one the game plays silently and says nothing. Returns
// whether the music can play.
bool iniciaSom() {
  calaAlsa();
  char porque[1200];
  bool instrumentos = instrumentosProntos(porque, sizeof porque);
  // The library's own synthesiser: the same sound everywhere. Asked to choose, the library
  // prefers Windows' MIDI device, which may have no synthesiser behind it.
  if (install_sound(DIGI_AUTODETECT, instrumentos ? MIDI_DIGMID : MIDI_NONE, nullptr) != 0)
    return false;
  if (!digi_driver || digi_driver->id == DIGI_NONE) return false;
  if (instrumentos && midi_driver && midi_driver->id == MIDI_NONE)
    std::snprintf(porque, sizeof porque, "the library refused the instruments in %s", INSTRUMENTOS);
  else if (instrumentos) return true;
  char linha[1300];
  std::snprintf(linha, sizeof linha, "the music is off: %s", porque);
  escreveLinha(linha);
  return false;
}
}  // namespace

int main() {
  srand(time(0));
  identificaJanela();
  antesDaBiblioteca();
  int biblioteca = allegro_init();
  depoisDaBiblioteca();
  if (biblioteca != 0) {
    // On X11 the library cannot even start without a display; nor can a message box.
    const char* display = std::getenv("DISPLAY");
    // Wine, in a prefix first made without a display, fails here and leaves the error empty.
    char vazio[64];
    std::snprintf(vazio, sizeof vazio, "it returned %d and gave no reason", biblioteca);
    char motivo[512];
    std::snprintf(motivo, sizeof motivo, "cannot start the game library: %s (display: %s)",
                  allegro_error[0] ? allegro_error : vazio,
                  display && *display ? display : "none, DISPLAY is not set");
    if (fimPedido()) return statusDeSaida();
    escreveLinha(motivo);
    return 1;
  }
  vigiaDisplay();
  install_timer();
  install_keyboard();
  bool musica = iniciaSom();

  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, LARGURA_TELA, ALTURA_TELA, 0, 0) != 0) {
    char motivo[512];
    std::snprintf(motivo, sizeof motivo,
                  "cannot open the %dx%d window: %s (is a display available?)", LARGURA_TELA,
                  ALTURA_TELA, allegro_error);
    return desiste(motivo);
  }
  set_window_title("Jogo");
  install_mouse();
  show_mouse(screen);
  set_close_button_callback(fechar);

  BITMAP* buffer = create_bitmap(SCREEN_W, SCREEN_H);
  Recursos r;
  char erro[4608];
  if (!carregaRecursos(r, erro, sizeof erro)) {
    destroy_bitmap(buffer);
    return desiste(erro);
  }

  Jogo jogo(buffer);

  tempoPause = 0;
  install_int_ex(timer_Pause, PERIODO_CONTAGEM);
  tempoFase = 0;
  install_int_ex(timer_Fase, PERIODO_FASE);
  if (musica && play_midi(r.gameMusic, -1) != 0) {
    escreveLinha("the music is off: the library could not load the tune's instruments");
  }

  while (!exit_program) passo(jogo, r);

  destroy_bitmap(buffer);
  liberaRecursos(r);
  allegro_exit();
  return statusDeSaida();
}
END_OF_MAIN()
