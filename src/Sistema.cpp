// What the process needs from the system around the library: signals that end the game as the
// close button does, a lost X display noticed, and ALSA kept off the player's stderr.
#include "Sistema.h"

#include <allegro.h>

// The browser build is a Unix to the library, without signals, X or ALSA.
#if defined(ALLEGRO_UNIX) && !defined(__EMSCRIPTEN__)
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Globais.h"

// Last: Xlib's macros (None, Status...) must not reach the game's headers.
#include <X11/Xlib.h>

namespace {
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

// ALSA prints its own diagnostics (no card, a write that failed, dozens a second); the player
// reads only the game's line.
extern "C" void alsaCalado(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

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
// A shell running the game in a loop stops only if it sees the signal itself, not a status.
int statusDeSaida() {
  const int n = sinalRecebido;
  if (!n) return 0;
  signal(n, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, n);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(n);
  return 128 + n;  // not reached
}
bool fimPedido() { return sinalRecebido != 0; }

namespace {
// In the child of a fork, before it runs another program: ended when the game ends, however
// it ends, rather than left on screen with no one to answer.
void terminaComOJogo() {
  const pid_t jogo = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != jogo) _exit(1);  // the game ended before that took hold
}
}  // namespace

void sinaisFimComoDeCostume() {
  trataSinaisFim(SIG_DFL);
  static bool registrado = false;
  if (!registrado) registrado = pthread_atfork(nullptr, nullptr, terminaComOJogo) == 0;
}

void vigiaDisplay() {
  const char* d = std::getenv("DISPLAY");
  tamanhoLinhaDisplay = std::snprintf(linhaDisplay, sizeof linhaDisplay,
                                      "fila-banheiro: the display %s went away\n", d ? d : "");
  if (tamanhoLinhaDisplay >= int(sizeof linhaDisplay))
    tamanhoLinhaDisplay = sizeof linhaDisplay - 1;
  XSetIOErrorHandler(displayPerdido);
}

void calaAlsa() { snd_lib_error_set_handler(alsaCalado); }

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

#else
void antesDaBiblioteca() {}
void depoisDaBiblioteca() {}
int statusDeSaida() { return 0; }
bool fimPedido() { return false; }
void vigiaDisplay() {}
void calaAlsa() {}
void sinaisFimComoDeCostume() {}
#endif
