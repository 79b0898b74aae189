/* Counts the unchanged game's play passes and fixes its seed, so the game itself needs no switch.
 * On Linux it is preloaded (LD_PRELOAD); a Windows program cannot take a preloaded library, so
 * there it is linked into a copy of the game with -Wl,--wrap=textprintf_ex,--wrap=srand.
 *  - counts play passes: textprintf_ex runs exactly once per play pass (the score line);
 *  - MEDIDOR_SEMENTE=n replaces the time-based seed, so a driver knows the queue in advance;
 *  - on Linux, logs when each start-up step returns, in ms since MEDIDOR_INICIO (a
 *    CLOCK_MONOTONIC time in ns taken by whoever started the process), or since the library
 *    was loaded; on Windows times count from the program's start.
 * Lines go to the file MEDIDOR_SAIDA:
 *   step <name> <ms>
 *   passes <ms> <total play passes> <score shown>
 * A passes line is written at most every 50 ms, and at once when the score changes or after a
 * pause in play, so a reader knows when play starts. Nothing is allocated per pass. */
#define _GNU_SOURCE
#include <allegro.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#ifdef _WIN32
#include <winalleg.h>
/* Nothing is inherited there; binary keeps each line's "\n" as it is. */
#define O_CLOEXEC O_BINARY
#define SRAND __wrap_srand
#define TEXTPRINTF_EX __wrap_textprintf_ex
void __real_srand(unsigned s);
#else
#include <dlfcn.h>
#define SRAND srand
#define TEXTPRINTF_EX textprintf_ex
#endif

static int saida = -1;
static long long inicio;
static int sementeFixa;
static unsigned semente;

static long long passos;
static long long ultimoRegistro = -1;
static int ultimoScore = -1;

static long long agora(void) {
#ifdef _WIN32
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return (long long)((double)t.QuadPart * 1e9 / (double)f.QuadPart);
#else
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
#endif
}

static void registra(const char* formato, ...) {
  char linha[160];
  va_list ap;
  int n;
  if (saida < 0) return;
  va_start(ap, formato);
  n = vsnprintf(linha, sizeof linha, formato, ap);
  va_end(ap);
  if (n > 0 && write(saida, linha, (size_t)n) < 0) saida = -1;
}

static double ms(long long t) { return (double)(t - inicio) / 1e6; }

static void etapa(const char* nome) { registra("step %s %.3f\n", nome, ms(agora())); }

__attribute__((constructor)) static void inicia(void) {
  const char* s = getenv("MEDIDOR_INICIO");
#ifdef _WIN32
  s = NULL; /* a Linux clock's reading: another clock than this one */
#endif
  inicio = s && *s ? atoll(s) : agora();
  s = getenv("MEDIDOR_SEMENTE");
  if (s && *s) {
    sementeFixa = 1;
    semente = (unsigned)strtoul(s, NULL, 10);
  }
  s = getenv("MEDIDOR_SAIDA");
  if (s && *s) saida = open(s, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  etapa("loaded");
}

#ifdef _WIN32
void SRAND(unsigned s) { __real_srand(sementeFixa ? semente : s); }
#else
static void* real(const char* nome) {
  void* f = dlsym(RTLD_NEXT, nome);
  if (!f) {
    fprintf(stderr, "medidor: %s not found\n", nome);
    _exit(70);
  }
  return f;
}

void SRAND(unsigned s) {
  void (*f)(unsigned) = (void (*)(unsigned))real("srand");
  f(sementeFixa ? semente : s);
}
#endif

/* The library's own textprintf_ex formats into a buffer and calls textout_ex: the same here. */
void TEXTPRINTF_EX(BITMAP* bmp, const FONT* f, int x, int y, int color, int bg, const char* format,
                   ...) {
  char texto[512];
  va_list ap;
  long long t;
  va_start(ap, format);
  vsnprintf(texto, sizeof texto, format, ap);
  va_end(ap);
  textout_ex(bmp, f, texto, x, y, color, bg);

  passos++;
  if (strcmp(format, "SCORE: %d") == 0) {
    int score;
    va_start(ap, format);
    score = va_arg(ap, int);
    va_end(ap);
    t = agora();
    if (score != ultimoScore || t - ultimoRegistro >= 50000000LL) {
      registra("passes %.3f %lld %d\n", ms(t), passos, score);
      ultimoRegistro = t;
      ultimoScore = score;
    }
  }
}

#ifndef _WIN32
/* The start-up steps: on Windows the start-up is timed from outside. */
int _install_allegro_version_check(int system_id, int* errno_ptr, int (*atexit_ptr)(void (*)(void)),
                                   int version) {
  int (*f)(int, int*, int (*)(void (*)(void)), int) =
      (int (*)(int, int*, int (*)(void (*)(void)), int))real("_install_allegro_version_check");
  int r = f(system_id, errno_ptr, atexit_ptr, version);
  etapa("allegro_init");
  return r;
}

int install_timer(void) {
  int (*f)(void) = (int (*)(void))real("install_timer");
  int r = f();
  etapa("install_timer");
  return r;
}

int install_keyboard(void) {
  int (*f)(void) = (int (*)(void))real("install_keyboard");
  int r = f();
  etapa("install_keyboard");
  return r;
}

int install_sound(int digi, int midi, const char* cfg) {
  int (*f)(int, int, const char*) = (int (*)(int, int, const char*))real("install_sound");
  int r = f(digi, midi, cfg);
  etapa("install_sound");
  return r;
}

int set_gfx_mode(int card, int w, int h, int vw, int vh) {
  int (*f)(int, int, int, int, int) = (int (*)(int, int, int, int, int))real("set_gfx_mode");
  int r = f(card, w, h, vw, vh);
  etapa("set_gfx_mode");
  return r;
}

int install_mouse(void) {
  int (*f)(void) = (int (*)(void))real("install_mouse");
  int r = f();
  etapa("install_mouse");
  return r;
}

/* The game checks each file with its own readers, then hands the library the bytes. */
BITMAP* load_bmp_pf(PACKFILE* f, RGB* pal) {
  BITMAP* (*g)(PACKFILE*, RGB*) = (BITMAP * (*)(PACKFILE*, RGB*)) real("load_bmp_pf");
  BITMAP* r = g(f, pal);
  etapa("load_bmp_pf");
  return r;
}

MIDI* load_midi_pf(PACKFILE* f) {
  MIDI* (*g)(PACKFILE*) = (MIDI * (*)(PACKFILE*)) real("load_midi_pf");
  MIDI* r = g(f);
  etapa("load_midi_pf");
  return r;
}

/* The font's picture, the last file loaded. */
BITMAP* load_pcx_pf(PACKFILE* f, RGB* pal) {
  BITMAP* (*g)(PACKFILE*, RGB*) = (BITMAP * (*)(PACKFILE*, RGB*)) real("load_pcx_pf");
  BITMAP* r = g(f, pal);
  etapa("load_pcx_pf");
  return r;
}
#endif
