// Why a pass costs more in a window. The library hands each frame to the X server in shared
// memory and flushes its requests only from its background thread, which waits for the server
// (XSync) holding the display lock that the next copy to the screen needs: the game waits while
// the server copies the frame. This loop stands for a pass (two screen-sized sprites into
// memory, one onto the screen) and is timed as the library sends frames, then with the requests
// flushed after each copy (reaching into the library's X connection, which the game must not
// do): then the server copies alongside the next pass, and the game loses to memory contention
// what it no longer waits.
// Prints: asis_wall_us= asis_cpu_us= flushed_wall_us= flushed_cpu_us= (medians of 5 rounds)
#include <allegro.h>
#include <xalleg.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Layout.h"

namespace {

double relogio(clockid_t c) {
  timespec t;
  clock_gettime(c, &t);
  return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  if (allegro_init() != 0) return 1;
  install_timer();
  install_keyboard();
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, LARGURA_TELA, ALTURA_TELA, 0, 0) != 0) {
    std::fprintf(stderr, "envio_tela: cannot open the window: %s\n", allegro_error);
    return 1;
  }
  install_mouse();
  show_mouse(screen);
  BITMAP* quadro = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  BITMAP* memoria = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  clear_to_color(quadro, makecol(40, 90, 160));

  const int N = 1000;
  std::vector<double> parede[2], cpu[2];
  for (int rodada = 0; rodada < 5; rodada++) {
    for (int descarrega = 0; descarrega < 2; descarrega++) {
      double p0 = relogio(CLOCK_MONOTONIC), c0 = relogio(CLOCK_THREAD_CPUTIME_ID);
      for (int i = 0; i < N; i++) {
        draw_sprite(memoria, quadro, 0, 0);
        draw_sprite(memoria, quadro, 0, 0);
        draw_sprite(screen, quadro, 0, 0);
        if (descarrega) {
          XLockDisplay(_xwin.display);
          XFlush(_xwin.display);
          XUnlockDisplay(_xwin.display);
        }
      }
      parede[descarrega].push_back((relogio(CLOCK_MONOTONIC) - p0) / N);
      cpu[descarrega].push_back((relogio(CLOCK_THREAD_CPUTIME_ID) - c0) / N);
    }
  }
  std::printf("asis_wall_us=%.1f asis_cpu_us=%.1f flushed_wall_us=%.1f flushed_cpu_us=%.1f\n",
              mediana(parede[0]), mediana(cpu[0]), mediana(parede[1]), mediana(cpu[1]));
  destroy_bitmap(quadro);
  destroy_bitmap(memoria);
  return 0;
}
END_OF_MAIN()
