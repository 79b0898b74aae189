// Start-up, the frame loop and shutdown. Everything a pass does lives in Jogo.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Jogo.h"
#include "Layout.h"
#include "Recursos.h"

namespace {
const long TICKS_SEGUNDO = 1193181;
const long TICKS_FASE = 178950;  // 150 ms as the library counts it

int desiste(const char* motivo) {
  std::fprintf(stderr, "fila-banheiro: %s\n", motivo);
  allegro_exit();
  return 1;
}
}  // namespace

int main() {
  srand(time(0));
  if (allegro_init() != 0) {
    // On X11 the library cannot even start without a display.
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "fila-banheiro: cannot start the game library: %s (display: %s)\n",
                 allegro_error[0] ? allegro_error : "no system driver",
                 display && *display ? display : "none, DISPLAY is not set");
    return 1;
  }
  install_timer();
  install_keyboard();
  // When there is no sound device the game plays silently.
  bool comSom = install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0;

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
  if (comSom) play_midi(r.gameMusic, -1);

  while (!exit_program) passo(jogo, r);

  destroy_bitmap(buffer);
  liberaRecursos(r);
  allegro_exit();
  return 0;
}
END_OF_MAIN()
