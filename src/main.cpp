// Start-up, the frame loop and shutdown. Everything a pass does lives in Jogo.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Instrumentos.h"
#include "Janela.h"
#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"

#ifdef ALLEGRO_UNIX
#include <alsa/asoundlib.h>
#include <dlfcn.h>

// Last: Xlib's macros (None, Status...) must not reach the game's headers.
#include <X11/Xlib.h>
#endif

namespace {
const long TICKS_SEGUNDO = 1193181;
const long TICKS_FASE = 178950;  // 150 ms as the library counts it
const char* const INSTRUMENTOS = "patches.dat";

// All the game says: one line on stderr (a refusal to start, then status 1; or why the music
// is off).
void escreveLinha(const char* motivo) { std::fprintf(stderr, "fila-banheiro: %s\n", motivo); }

#ifdef ALLEGRO_UNIX
volatile std::sig_atomic_t sinalRecebido = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "the exit flag is set from a signal handler");

// Ends the game as the close button does: the pass finishes, everything is released.
extern "C" void aoSinal(int n) {
  sinalRecebido = n;
  exit_program = true;
}

const int SINAIS_FIM[] = {SIGTERM, SIGINT, SIGHUP};
// The library's handler for these shuts the library down from inside the fault, which aborts
// or deadlocks when the fault came while it held a lock; the handlers from before it (the
// default, or a sanitizer's) end the process at once.
const int SINAIS_FATAIS[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS, SIGQUIT};
struct sigaction fataisAntes[sizeof SINAIS_FATAIS / sizeof SINAIS_FATAIS[0]];

sigset_t sinaisFim() {
  sigset_t s;
  sigemptyset(&s);
  for (int n : SINAIS_FIM) sigaddset(&s, n);
  return s;
}

void trataSinaisFim(void (*tratador)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = tratador;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int n : SINAIS_FIM) sigaction(n, &sa, nullptr);
}

// Around allegro_init, which puts its own handler on TERM, INT and the fatal signals. Ours is
// in place before it too, should the library put back what it found; a signal during it waits,
// blocked, for ours.
void antesDaBiblioteca() {
  trataSinaisFim(aoSinal);
  sigset_t fim = sinaisFim();
  sigprocmask(SIG_BLOCK, &fim, nullptr);
  for (size_t i = 0; i < sizeof SINAIS_FATAIS / sizeof SINAIS_FATAIS[0]; ++i)
    sigaction(SINAIS_FATAIS[i], nullptr, &fataisAntes[i]);
}
void depoisDaBiblioteca() {
  for (size_t i = 0; i < sizeof SINAIS_FATAIS / sizeof SINAIS_FATAIS[0]; ++i)
    sigaction(SINAIS_FATAIS[i], &fataisAntes[i], nullptr);
  trataSinaisFim(aoSinal);
  sigset_t fim = sinaisFim();
  sigprocmask(SIG_UNBLOCK, &fim, nullptr);
}
int statusDeSaida() { return sinalRecebido ? 128 + sinalRecebido : 0; }

char linhaDisplay[320];
int tamanhoLinhaDisplay = 0;

// Xlib calls this when the connection to the X server breaks, from whichever thread saw it,
// and ends the process if it returns. Shutting the library down from here would wait on locks
// its threads hold, so: the line, and out.
int displayPerdido(Display*) {
  ssize_t escrito = write(2, linhaDisplay, size_t(tamanhoLinhaDisplay));
  (void)escrito;
  _exit(1);
}
void vigiaDisplay() {
  const char* d = std::getenv("DISPLAY");
  tamanhoLinhaDisplay = std::snprintf(linhaDisplay, sizeof linhaDisplay,
                                      "fila-banheiro: the display %s went away\n", d ? d : "");
  if (tamanhoLinhaDisplay >= int(sizeof linhaDisplay))
    tamanhoLinhaDisplay = sizeof linhaDisplay - 1;
  XSetIOErrorHandler(displayPerdido);
}

// ALSA prints its own diagnostics (no card, a write that failed, dozens a second); the player
// reads only the game's line.
extern "C" void alsaCalado(const char*, int, const char*, int, const char*, ...) {}
void calaAlsa() { snd_lib_error_set_handler(alsaCalado); }
}  // namespace

// The library's ALSA output prints a line for every write that fails (an unplugged card, a
// full disk behind a file device), dozens a second for as long as the game runs. This stands
// between it and ALSA: the first lasting failure is said once and the music goes quiet, as if
// written, so the game plays on.
extern "C" snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* amostras,
                                            snd_pcm_uframes_t quadros) {
  using Escreve = snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t);
  static const Escreve alsa = reinterpret_cast<Escreve>(dlsym(RTLD_NEXT, "snd_pcm_writei"));
  static std::atomic<bool> falhou{false};
  if (falhou || !alsa) return snd_pcm_sframes_t(quadros);
  snd_pcm_sframes_t r = alsa(pcm, amostras, quadros);
  // Underruns and a busy device are recovered by the library itself.
  if (r >= 0 || r == -EAGAIN || r == -EPIPE || r == -ESTRPIPE) return r;
  if (!falhou.exchange(true)) {
    char linha[256];
    int n = std::snprintf(linha, sizeof linha,
                          "fila-banheiro: the music is off: the sound device failed: %s\n",
                          snd_strerror(int(r)));
    ssize_t escrito = write(2, linha, size_t(n < int(sizeof linha) ? n : int(sizeof linha) - 1));
    (void)escrito;
  }
  return snd_pcm_sframes_t(quadros);
}

namespace {
#else
void antesDaBiblioteca() {}
void depoisDaBiblioteca() {}
int statusDeSaida() { return 0; }
void vigiaDisplay() {}
void calaAlsa() {}
#endif

// After start-up has failed with the library running. Without a terminal on stderr (a desktop
// menu, a Windows build without a console) nobody reads it, so the library's message box shows
// the same line.
int desiste(const char* motivo) {
  escreveLinha(motivo);
  if (!isatty(2)) {
#ifdef ALLEGRO_UNIX
    // The box waits for its OK; a request to quit meanwhile is honoured at once.
    trataSinaisFim(SIG_DFL);
#endif
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("fila-banheiro: %s\n", motivo);
  }
  allegro_exit();
  return 1;
}

// The synthesiser's instruments lie beside the program, where the library looks for them. It
// reads them as sound starts and trusts every size in them, so a damaged set would crash it:
// they are checked first. Returns true, or writes why the music must stay off into `porque`.
bool instrumentosProntos(char* porque, int tamanho) {
  char caminho[1024];
  if (find_allegro_resource(caminho, INSTRUMENTOS, nullptr, nullptr, nullptr, nullptr, nullptr,
                            sizeof caminho) != 0) {
    char programa[1024];
    get_executable_name(programa, sizeof programa);
    *get_filename(programa) = '\0';
    std::snprintf(porque, tamanho, "%s is missing from %s", INSTRUMENTOS, programa);
    return false;
  }
  std::FILE* f = std::fopen(caminho, "rb");
  if (!f) {
    std::snprintf(porque, tamanho, "cannot read %s: %s", caminho, std::strerror(errno));
    return false;
  }
  const char* problema = problemaInstrumentos(f);
  std::fclose(f);
  if (problema) std::snprintf(porque, tamanho, "%s is %s", caminho, problema);
  return !problema;
}

// Sound if there is a device; without one the game plays silently and says nothing. Returns
// whether the music can play.
bool iniciaSom() {
  calaAlsa();
  char porque[1200];
  bool instrumentos = instrumentosProntos(porque, sizeof porque);
  if (install_sound(DIGI_AUTODETECT, instrumentos ? MIDI_AUTODETECT : MIDI_NONE, nullptr) != 0)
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
    char motivo[512];
    std::snprintf(motivo, sizeof motivo, "cannot start the game library: %s (display: %s)",
                  allegro_error[0] ? allegro_error : "no system driver",
                  display && *display ? display : "none, DISPLAY is not set");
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
                  "cannot open the 800x600 window: %s (is a display available?)", allegro_error);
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
  install_int_ex(timer_Pause, TICKS_SEGUNDO);
  tempoFase = 0;
  install_int_ex(timer_Fase, TICKS_FASE);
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
