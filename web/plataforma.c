/* The library's platform in a browser tab: a system driver and, beneath it, the screen (shown
 * on the page's canvas each time the game copies a frame to it), the keyboard and mouse (the
 * page's events), the timer (the browser's clock) and digital sound (the library's own mixer
 * feeding Web Audio). The page's side is plataforma.js.
 *
 * The game's frame loop stays as on the desktop. The tab's one thread must return to the
 * browser to show a frame or hear an event, so the game yields where it copies to the screen
 * (Asyncify) and goes on at the browser's next animation frame, as a desktop compositor shows
 * a window's frames at the display's refresh: that is where the browser paints, the clock's
 * time reaches the library's timers, the queued events reach the library's input state and
 * the mixer fills what Web Audio will play next. Everything else the library does, it does as
 * it would anywhere. */
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

/* plataforma.js */
extern void plataforma_tela(int largura, int altura);
extern void plataforma_mostra(const void* rgba, int largura, int altura);
extern void plataforma_define_tecla(const char* codigo, int scancode);
extern int plataforma_evento(int* campos);
extern int plataforma_som_inicia(void);
extern int plataforma_som_falta(int quadros);
extern void plataforma_som_toca(const short* amostras, int quadros);
extern void plataforma_som_fim(void);
extern void plataforma_espera_quadro(void);

#define ID_WEB AL_ID('W', 'E', 'B', ' ')
static char nada[] = EMPTY_STRING;

/* ---- the timer: the browser's clock, read at every frame ---- */

static double ultimoTique;

static int timerInicia(void) {
  ultimoTique = emscripten_get_now();
  return 0;
}
static void timerFim(void) {}

/* The library's timers advance by the time that passed since the last frame. A hidden tab's
 * frames come seldom; the counters then catch up at once, as after a desktop window's stall. */
static void avancaRelogio(void) {
  double agora = emscripten_get_now();
  double ms = agora - ultimoTique;
  if (ms > 10000) ms = 10000;
  int tiques = (int)(ms * TIMERS_PER_SECOND / 1000);
  if (tiques <= 0) return;
  ultimoTique += (double)tiques * 1000 / TIMERS_PER_SECOND;
  if (agora - ultimoTique > 1000) ultimoTique = agora;
  _handle_timer_tick(tiques);
}

/* rest() waits on the clock without yielding: the game never calls it, the library only on
 * paths the game does not take. */
static void timerDescansa(unsigned int ms, void (*callback)(void)) {
  double fim = emscripten_get_now() + ms;
  while (emscripten_get_now() < fim) {
    avancaRelogio();
    if (callback) callback();
  }
}

static TIMER_DRIVER timerWeb = {
    ID_WEB, nada, nada, "Relogio do navegador", timerInicia, timerFim, NULL, NULL, NULL,
    NULL,   NULL, NULL, timerDescansa};

/* ---- the keyboard and the mouse: the page's events, queued by plataforma.js ---- */

enum { TECLA_DESCE = 1, TECLA_SOBE = 2, PONTEIRO = 3 };

/* The page's key names (KeyboardEvent.code) the library knows. */
static const struct {
  const char* codigo;
  int scancode;
  int ascii;
} TECLAS[] = {
    {"KeyA", KEY_A, 'a'},         {"KeyB", KEY_B, 'b'},      {"KeyC", KEY_C, 'c'},
    {"KeyD", KEY_D, 'd'},         {"KeyE", KEY_E, 'e'},      {"KeyF", KEY_F, 'f'},
    {"KeyG", KEY_G, 'g'},         {"KeyH", KEY_H, 'h'},      {"KeyI", KEY_I, 'i'},
    {"KeyJ", KEY_J, 'j'},         {"KeyK", KEY_K, 'k'},      {"KeyL", KEY_L, 'l'},
    {"KeyM", KEY_M, 'm'},         {"KeyN", KEY_N, 'n'},      {"KeyO", KEY_O, 'o'},
    {"KeyP", KEY_P, 'p'},         {"KeyQ", KEY_Q, 'q'},      {"KeyR", KEY_R, 'r'},
    {"KeyS", KEY_S, 's'},         {"KeyT", KEY_T, 't'},      {"KeyU", KEY_U, 'u'},
    {"KeyV", KEY_V, 'v'},         {"KeyW", KEY_W, 'w'},      {"KeyX", KEY_X, 'x'},
    {"KeyY", KEY_Y, 'y'},         {"KeyZ", KEY_Z, 'z'},      {"Escape", KEY_ESC, 27},
    {"Enter", KEY_ENTER, 13},     {"Space", KEY_SPACE, ' '}, {"ArrowLeft", KEY_LEFT, 0},
    {"ArrowRight", KEY_RIGHT, 0}, {"ArrowUp", KEY_UP, 0},    {"ArrowDown", KEY_DOWN, 0},
};

static int asciiDe(int scancode) {
  for (size_t i = 0; i < sizeof TECLAS / sizeof TECLAS[0]; i++)
    if (TECLAS[i].scancode == scancode) return TECLAS[i].ascii;
  return 0;
}

static int tecladoInicia(void) {
  for (size_t i = 0; i < sizeof TECLAS / sizeof TECLAS[0]; i++)
    plataforma_define_tecla(TECLAS[i].codigo, TECLAS[i].scancode);
  return 0;
}
static void tecladoFim(void) {}

static KEYBOARD_DRIVER tecladoWeb = {ID_WEB, nada,          nada,       "Teclado da pagina",
                                     FALSE,  tecladoInicia, tecladoFim, NULL,
                                     NULL,   NULL,          NULL,       NULL,
                                     NULL,   NULL};

static int mouseInicia(void) { return 3; }
static void mouseFim(void) {}
static void mousePosiciona(int x, int y) {
  _mouse_x = x;
  _mouse_y = y;
}

static MOUSE_DRIVER mouseWeb = {ID_WEB,         nada,     nada, "Ponteiro da pagina",
                                mouseInicia,    mouseFim, NULL, NULL,
                                mousePosiciona, NULL,     NULL, NULL,
                                NULL,           NULL,     NULL};

/* The events that came since the last frame, in order, up to the first one that presses or
 * releases something: each key and button state lasts at least one pass, as a quick click or
 * key press may come and go between two frames. */
static void recebeEventos(void) {
  int e[4];
  while (plataforma_evento(e)) {
    if (e[0] == PONTEIRO) {
      int mudaBotao = _mouse_b != e[3];
      _mouse_x = e[1];
      _mouse_y = e[2];
      _mouse_b = e[3];
      if (mouse_driver == &mouseWeb) _handle_mouse_input();
      if (mudaBotao) return;
    } else if (keyboard_driver == &tecladoWeb) {
      if (e[0] == TECLA_DESCE) _handle_key_press(asciiDe(e[1]), e[1]);
      else _handle_key_release(e[1]);
      return;
    }
  }
}

/* ---- digital sound: the library's mixer into Web Audio ---- */

#define QUADROS_SOM 1024
static short amostras[QUADROS_SOM * 2];
static int somLigado = FALSE;

static int somDetecta(int entrada) { return !entrada && plataforma_som_inicia() > 0; }

static int somInicia(int entrada, int vozes);
static void somFim(int entrada) {
  (void)entrada;
  if (!somLigado) return;
  somLigado = FALSE;
  plataforma_som_fim();
  _mixer_exit();
}
static int somBuffer(void) { return QUADROS_SOM; }

static DIGI_DRIVER somWeb = {ID_WEB,
                             nada,
                             nada,
                             "Web Audio",
                             0,
                             0,
                             MIXER_MAX_SFX,
                             MIXER_DEF_SFX,
                             somDetecta,
                             somInicia,
                             somFim,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             somBuffer,
                             _mixer_init_voice,
                             _mixer_release_voice,
                             _mixer_start_voice,
                             _mixer_stop_voice,
                             _mixer_loop_voice,
                             _mixer_get_position,
                             _mixer_set_position,
                             _mixer_get_volume,
                             _mixer_set_volume,
                             _mixer_ramp_volume,
                             _mixer_stop_volume_ramp,
                             _mixer_get_frequency,
                             _mixer_set_frequency,
                             _mixer_sweep_frequency,
                             _mixer_stop_frequency_sweep,
                             _mixer_get_pan,
                             _mixer_set_pan,
                             _mixer_sweep_pan,
                             _mixer_stop_pan_sweep,
                             _mixer_set_echo,
                             _mixer_set_tremolo,
                             _mixer_set_vibrato,
                             0,
                             0,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL};

static int somInicia(int entrada, int vozes) {
  if (entrada) return -1;
  int taxa = plataforma_som_inicia();
  if (taxa <= 0) return -1;
  somWeb.voices = vozes;
  if (_mixer_init(QUADROS_SOM * 2, taxa, TRUE, TRUE, &somWeb.voices) != 0) return -1;
  somLigado = TRUE;
  return 0;
}

/* Keeps Web Audio a little ahead of the clock; nothing is mixed while the page may not play
 * sound yet (before the first click), and the tune goes on from where it has come to. */
static void alimentaSom(void) {
  if (!somLigado) return;
  for (int n = plataforma_som_falta(QUADROS_SOM); n > 0; n--) {
    _mix_some_samples((uintptr_t)amostras, 0, TRUE);
    plataforma_som_toca(amostras, QUADROS_SOM);
  }
}

/* ---- the screen: a bitmap in memory, shown on the canvas at each copy to it ---- */

static unsigned char* pixelsTela;
static unsigned int* rgba;     /* the frame as the canvas takes it */
static unsigned int* anterior; /* the last frame shown, as the screen holds it */
static int jaMostrou;
static GFX_VTABLE vtableTela;
static void (*desenhaSprite)(BITMAP*, BITMAP*, int, int);
static void (*copiaDaMemoria)(BITMAP*, BITMAP*, int, int, int, int, int, int);
static void (*copiaDoSistema)(BITMAP*, BITMAP*, int, int, int, int, int, int);
static void (*copiaMascarada)(BITMAP*, BITMAP*, int, int, int, int, int, int);

/* The frame to the canvas, then the browser's turn. */
static void apresenta(BITMAP* tela) {
  /* A frame like the last one shown is not handed to the canvas again: the browser then has
   * nothing to paint (a screen waiting for the player, play between two steps of the time
   * bar). The screen's memory is one block, a row after the other. */
  size_t n = (size_t)tela->w * tela->h, i = 0;
  const unsigned int* de = (const unsigned int*)pixelsTela;
  if (jaMostrou)
    while (i < n && de[i] == anterior[i]) i++;
  if (jaMostrou && i == n) {
    plataforma_mostra(NULL, tela->w, tela->h);
  } else {
    jaMostrou = TRUE;
    memcpy(anterior, de, n * 4);
    for (i = 0; i < n; i++) {
      unsigned int p = de[i];
      rgba[i] = 0xFF000000u | ((p >> _rgb_r_shift_32) & 0xFF) |
                (((p >> _rgb_g_shift_32) & 0xFF) << 8) | (((p >> _rgb_b_shift_32) & 0xFF) << 16);
    }
    plataforma_mostra(rgba, tela->w, tela->h);
  }
  plataforma_espera_quadro();
  recebeEventos();
  avancaRelogio();
  alimentaSom();
}

static void telaDesenhaSprite(BITMAP* tela, BITMAP* sprite, int x, int y) {
  desenhaSprite(tela, sprite, x, y);
  apresenta(tela);
}
static void telaCopiaDaMemoria(BITMAP* de, BITMAP* tela, int dx, int dy, int px, int py, int w,
                               int h) {
  copiaDaMemoria(de, tela, dx, dy, px, py, w, h);
  apresenta(tela);
}
static void telaCopiaDoSistema(BITMAP* de, BITMAP* tela, int dx, int dy, int px, int py, int w,
                               int h) {
  copiaDoSistema(de, tela, dx, dy, px, py, w, h);
  apresenta(tela);
}
static void telaCopiaMascarada(BITMAP* de, BITMAP* tela, int dx, int dy, int px, int py, int w,
                               int h) {
  copiaMascarada(de, tela, dx, dy, px, py, w, h);
  apresenta(tela);
}

static GFX_DRIVER telaWeb;

static BITMAP* telaInicia(int w, int h, int vw, int vh, int profundidade) {
  if (profundidade != 32 || (vw && vw != w) || (vh && vh != h) || w <= 0 || h <= 0) {
    ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported screen size"));
    return NULL;
  }
  pixelsTela = calloc((size_t)w * h, 4);
  rgba = calloc((size_t)w * h, 4);
  anterior = calloc((size_t)w * h, 4);
  jaMostrou = FALSE;
  BITMAP* tela = pixelsTela && rgba && anterior
                     ? _make_bitmap(w, h, (uintptr_t)pixelsTela, &telaWeb, 32, w * 4)
                     : NULL;
  if (!tela) {
    free(pixelsTela);
    free(rgba);
    free(anterior);
    ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
    return NULL;
  }
  vtableTela = *tela->vtable;
  desenhaSprite = vtableTela.draw_sprite;
  copiaDaMemoria = vtableTela.blit_from_memory;
  copiaDoSistema = vtableTela.blit_from_system;
  copiaMascarada = vtableTela.masked_blit;
  vtableTela.draw_sprite = telaDesenhaSprite;
  vtableTela.blit_from_memory = telaCopiaDaMemoria;
  vtableTela.blit_from_system = telaCopiaDoSistema;
  vtableTela.masked_blit = telaCopiaMascarada;
  tela->vtable = &vtableTela;
  telaWeb.w = w;
  telaWeb.h = h;
  plataforma_tela(w, h);
  return tela;
}

static void telaFim(BITMAP* tela) {
  (void)tela;
  free(pixelsTela);
  free(rgba);
  free(anterior);
  pixelsTela = NULL;
  rgba = NULL;
  anterior = NULL;
}

/* The page's own pointer stands over the canvas: the library takes it for a hardware one and
 * never draws its own, which it would do from a timer tick, in the middle of a frame. */
static int ponteiroDefine(BITMAP* sprite, int x, int y) {
  (void)sprite;
  (void)x;
  (void)y;
  return 0;
}
static int ponteiroMostra(BITMAP* b, int x, int y) {
  (void)b;
  (void)x;
  (void)y;
  return 0;
}
static void ponteiroEsconde(void) {}
static void ponteiroMove(int x, int y) {
  (void)x;
  (void)y;
}
static void telaVsync(void) {}

static GFX_DRIVER telaWeb = {ID_WEB,
                             nada,
                             nada,
                             "Canvas",
                             telaInicia,
                             telaFim,
                             NULL,
                             telaVsync,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             ponteiroDefine,
                             ponteiroMostra,
                             ponteiroEsconde,
                             ponteiroMove,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             NULL,
                             0,
                             0,
                             TRUE,
                             0,
                             0,
                             0,
                             0,
                             TRUE};

/* ---- the system ---- */

static int sistemaInicia(void) {
  /* The library's globals a platform sets at start-up. */
  os_type = OSTYPE_UNIX;
  os_multitasking = TRUE;
  return 0;
}
static void sistemaFim(void) {}

/* The game's files are in the root of the page's file system, as beside the program. */
static void sistemaPrograma(char* saida, int tamanho) {
  do_uconvert("/fila-banheiro", U_ASCII, saida, U_CURRENT, tamanho);
}

/* One thread: the library's locks have nothing to exclude. */
static char umaTrava;
static void* travaCria(void) { return &umaTrava; }
static void travaNada(void* t) { (void)t; }

static _DRIVER_INFO listaTela[] = {{ID_WEB, &telaWeb, TRUE}, {0, NULL, 0}};
/* Without Web Audio the library falls back to silence by itself. */
static _DRIVER_INFO listaSom[] = {{ID_WEB, &somWeb, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO listaMidi[] = {{MIDI_DIGMID, &midi_digmid, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO listaTeclado[] = {{ID_WEB, &tecladoWeb, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO listaMouse[] = {{ID_WEB, &mouseWeb, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO listaTimer[] = {{ID_WEB, &timerWeb, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO listaJoystick[] = {{0, NULL, 0}};

static _DRIVER_INFO* driversTela(void) { return listaTela; }
static _DRIVER_INFO* driversSom(void) { return listaSom; }
static _DRIVER_INFO* driversMidi(void) { return listaMidi; }
static _DRIVER_INFO* driversTeclado(void) { return listaTeclado; }
static _DRIVER_INFO* driversMouse(void) { return listaMouse; }
static _DRIVER_INFO* driversTimer(void) { return listaTimer; }
static _DRIVER_INFO* driversJoystick(void) { return listaJoystick; }

static SYSTEM_DRIVER sistemaWeb = {ID_WEB,
                                   nada,
                                   nada,
                                   "Navegador",
                                   sistemaInicia,
                                   sistemaFim,
                                   sistemaPrograma,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   NULL,
                                   travaCria,
                                   travaNada,
                                   travaNada,
                                   travaNada,
                                   driversTela,
                                   driversSom,
                                   driversMidi,
                                   driversTeclado,
                                   driversMouse,
                                   driversJoystick,
                                   driversTimer};

/* The library's list of systems, in place of the Unix one it would otherwise link. */
_DRIVER_INFO _system_driver_list[] = {
    {ID_WEB, &sistemaWeb, TRUE}, {SYSTEM_NONE, &system_none, FALSE}, {0, NULL, 0}};
