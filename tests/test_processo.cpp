// The real executable, started as a process, where no window can open.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Saida {
  int status;
  std::string erro;
};

Saida roda(const std::string& ambiente) {
  std::string cmd =
      "cd " GAME_DIR " && " + ambiente + " timeout 10 ./fila-banheiro 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  Saida s{-1, ""};
  char linha[1024];
  while (fgets(linha, sizeof linha, p)) s.erro += linha;
  int w = pclose(p);
  s.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  return s;
}

TEST(Processo, SemTelaDizPorQueESaiComErro) {
  const struct {
    const char* ambiente;
    const char* trecho;
  } casos[] = {
      {"env -u DISPLAY", "DISPLAY is not set"},
      {"env DISPLAY=:97", "display: :97"},
  };
  for (const auto& c : casos) {
    Saida s = roda(c.ambiente);
    EXPECT_EQ(s.status, 1) << c.ambiente;
    EXPECT_NE(s.erro.find("fila-banheiro: cannot start the game library"), std::string::npos)
        << s.erro;
    EXPECT_NE(s.erro.find(c.trecho), std::string::npos) << s.erro;
    EXPECT_EQ(s.erro.find('\n'), s.erro.size() - 1) << "one line: " << s.erro;
  }
}

}  // namespace
