// Start-up of the real game, measured from outside: the time from just before its process starts
// to the first instructions frame readable in its window, and the peak resident memory.
//   primeiro_quadro GAME_EXE GAME_DIR     (on the X display named by DISPLAY)
// Prints one line: first_frame_ms=<ms> max_rss_kib=<KiB>
// The child gets MEDIDOR_INICIO (CLOCK_MONOTONIC ns of the start), which the LD_PRELOAD
// measurer uses to time the start-up steps on the same clock.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <allegro.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Catalogo.h"
#include "Layout.h"

namespace {

const int LINHAS[] = {60, 150, 250, 350, 450, 560};
const double ESPERA_MAXIMA_S = 20.0;

long long agora() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

[[noreturn]] void desiste(const std::string& motivo) {
  std::fprintf(stderr, "primeiro_quadro: %s\n", motivo.c_str());
  std::exit(1);
}

int ignoraErro(Display*, XErrorEvent*) { return 0; }

struct Amostra {
  int x, y, r, g, b;
};

// What the first pass puts on the screen: the instructions background and the button. Pixels
// where the background is mask pink show an uninitialised buffer, and near-black ones look like
// an empty window: neither tells the frame apart.
std::vector<Amostra> esperado(const std::string& pasta) {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  std::string fundo = pasta + "/" + arquivo::telaInstrucoes;
  std::string botao = pasta + "/" + arquivo::botao2;
  BITMAP* tela = load_bitmap(fundo.c_str(), nullptr);
  BITMAP* b = load_bitmap(botao.c_str(), nullptr);
  if (!tela || !b) desiste("cannot read " + fundo + " or " + botao);
  BITMAP* quadro = create_bitmap(LARGURA_TELA, ALTURA_TELA);
  clear_to_color(quadro, makecol(255, 0, 255));
  draw_sprite(quadro, tela, 0, 0);
  draw_sprite(quadro, b, X_BOTAO2, Y_BOTAO2);
  std::vector<Amostra> v;
  for (int y : LINHAS)
    for (int x = 0; x < LARGURA_TELA; x++) {
      int c = getpixel(quadro, x, y);
      int r = getr(c), g = getg(c), bl = getb(c);
      if ((r == 255 && g == 0 && bl == 255) || r + g + bl < 60) continue;
      v.push_back({x, y, r, g, bl});
    }
  destroy_bitmap(quadro);
  destroy_bitmap(tela);
  destroy_bitmap(b);
  allegro_exit();
  if (v.size() < 200) desiste("the instructions picture is too dark to recognise on screen");
  return v;
}

Window procuraJanela(Display* d) {
  Window raiz, pai, *filhos = nullptr;
  unsigned n = 0;
  Window achada = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &raiz, &pai, &filhos, &n)) return 0;
  for (unsigned i = 0; i < n && !achada; i++) {
    char* nome = nullptr;
    if (XFetchName(d, filhos[i], &nome) && nome) {
      if (std::strcmp(nome, "Jogo") == 0) achada = filhos[i];
      XFree(nome);
    }
  }
  if (filhos) XFree(filhos);
  if (achada) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, achada, &a) || a.map_state != IsViewable) return 0;
  }
  return achada;
}

int componente(unsigned long p, unsigned long mascara) {
  if (!mascara) return 0;
  int desloca = __builtin_ctzl(mascara);
  unsigned long v = (p & mascara) >> desloca, max = mascara >> desloca;
  return int(v * 255 / max);
}

// The frame is there when nearly all sampled pixels match (the pointer may cover a few).
bool mostraQuadro(Display* d, Window w, const std::vector<Amostra>& amostras) {
  int certos = 0;
  size_t i = 0;
  for (int y : LINHAS) {
    XImage* img = XGetImage(d, w, 0, y, LARGURA_TELA, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    for (; i < amostras.size() && amostras[i].y == y; i++) {
      const Amostra& a = amostras[i];
      unsigned long p = XGetPixel(img, a.x, 0);
      int r = componente(p, img->red_mask), g = componente(p, img->green_mask),
          b = componente(p, img->blue_mask);
      if (std::abs(r - a.r) <= 8 && std::abs(g - a.g) <= 8 && std::abs(b - a.b) <= 8) certos++;
    }
    XDestroyImage(img);
  }
  return certos >= int(amostras.size() * 0.95);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) desiste("usage: primeiro_quadro GAME_EXE GAME_DIR");
  const char* exe = argv[1];
  const char* pasta = argv[2];
  std::vector<Amostra> amostras = esperado(pasta);

  Display* d = XOpenDisplay(nullptr);
  if (!d) desiste("cannot open the X display (is DISPLAY set?)");
  XSetErrorHandler(ignoraErro);

  // The game's own messages (the library's sound probing is chatty) are shown only on failure.
  std::FILE* mensagens = std::tmpfile();
  if (!mensagens) desiste("cannot create a temporary file");
  long long inicio = agora();
  setenv("MEDIDOR_INICIO", std::to_string(inicio).c_str(), 1);
  pid_t filho = fork();
  if (filho < 0) desiste("fork failed");
  if (filho == 0) {
    dup2(fileno(mensagens), 1);
    dup2(fileno(mensagens), 2);
    if (chdir(pasta) != 0) _exit(126);
    execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }

  long long visto = -1;
  int status = 0;
  rusage uso{};
  bool terminou = false;
  while (agora() - inicio < ESPERA_MAXIMA_S * 1e9) {
    if (wait4(filho, &status, WNOHANG, &uso) == filho) {
      terminou = true;
      break;
    }
    Window w = procuraJanela(d);
    if (w && mostraQuadro(d, w, amostras)) {
      visto = agora();
      break;
    }
    usleep(500);
  }
  if (!terminou) {
    kill(filho, SIGTERM);
    for (int i = 0; i < 200 && wait4(filho, &status, WNOHANG, &uso) != filho; i++) usleep(10000);
    if (kill(filho, 0) == 0) {
      kill(filho, SIGKILL);
      wait4(filho, &status, 0, &uso);
    }
  }
  XCloseDisplay(d);
  if (visto < 0) {
    std::rewind(mensagens);
    char linha[512];
    while (std::fgets(linha, sizeof linha, mensagens)) std::fputs(linha, stderr);
    desiste(terminou ? "the game exited before showing its first frame"
                     : "no instructions frame on screen within the time limit");
  }
  std::printf("first_frame_ms=%.2f max_rss_kib=%ld\n", (visto - inicio) / 1e6, uso.ru_maxrss);
  return 0;
}
