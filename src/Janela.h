#pragma once

// Gives the window the game's icon and a class of its own, so that the desktop shows the menu
// entry's name and icon for it. Must run before allegro_init: the library reads both when it
// creates the window.
void identificaJanela();
