// Prints which pixels the game's font inks for each text argument, so the window tests can
// compare the screen with what the library itself draws from the same font file.
// Usage: text_ink FONT TEXT...   Output per text: "W H" then H lines of '#' and '.'.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FONT TEXT...\n", argv[0]);
    return 2;
  }
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  FONT* fonte = load_font(argv[1], nullptr, nullptr);
  if (!fonte) {
    std::fprintf(stderr, "%s: cannot load the font %s\n", argv[0], argv[1]);
    return 1;
  }
  const int branco = makecol(255, 255, 255), preto = makecol(0, 0, 0);
  for (int i = 2; i < argc; i++) {
    int w = text_length(fonte, argv[i]), h = text_height(fonte);
    BITMAP* b = create_bitmap(w > 0 ? w : 1, h > 0 ? h : 1);
    clear_to_color(b, branco);
    textout_ex(b, fonte, argv[i], 0, 0, preto, -1);
    std::printf("%d %d\n", w, h);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) std::putchar(getpixel(b, x, y) == preto ? '#' : '.');
      std::putchar('\n');
    }
    destroy_bitmap(b);
  }
  destroy_font(fonte);
  return 0;
}
END_OF_MAIN()
