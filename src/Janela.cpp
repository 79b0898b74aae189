#include "Janela.h"

#include <allegro.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include "icone.xpm"

// The library's X11 hooks; its public headers leave them out.
extern "C" void* allegro_icon;
extern "C" void xwin_set_window_name(const char* name, const char* group);

void identificaJanela() {
  allegro_icon = const_cast<char**>(icone_xpm);
  // The desktop entry's StartupWMClass names this class.
  xwin_set_window_name("fila-banheiro", "fila-banheiro");
}
#else
// Elsewhere the icon comes with the executable's own resources.
void identificaJanela() {}
#endif
