#pragma once

// What the process needs around the library; each does nothing where it does not apply.

// Around allegro_init: TERM, INT and HUP then end the game as the close button does, and the
// fatal signals keep the handlers from before the library (its own can deadlock).
void antesDaBiblioteca();
void depoisDaBiblioteca();
// After the clean shutdown: a game ended by TERM, INT or HUP ends again by that signal, with
// its default action, so the parent sees it; otherwise 0.
int statusDeSaida();
// Whether TERM, INT or HUP has come since allegro_init.
bool fimPedido();
// Before a refusal: TERM, INT and HUP end the process at once, as a message box waits for its
// OK, and whatever the process starts from then on (the box's own program) ends with it.
void sinaisFimComoDeCostume();
// A lost X display ends the process with one line instead of leaving it spinning.
void vigiaDisplay();
// Keeps ALSA's own diagnostics off stderr.
void calaAlsa();
