// What the frame loop shares with the timer callbacks, the window's close button and the
// signal handlers, and those callbacks. Defined in Jogo.cpp, whose blocks reset the counters.
#pragma once
#include <atomic>

// Atomic so that a reset by the main thread is never overwritten by an increment under way.
extern std::atomic<int> tempoPause;
extern std::atomic<int> tempoFase;
extern std::atomic<bool> exit_program;

void fechar();
void timer_Pause();
void timer_Fase();
