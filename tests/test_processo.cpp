// The real executable, started as a process: where no window can open, and where one can but an
// asset is bad.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Recursos.h"
#include "sistema.h"

namespace {

using teste::citado;

struct Saida {
  int status;
  std::string erro;
};

// Runs `programa` from `pasta` with the environment changes in `ambiente` (env arguments);
// its stderr is kept, its stdout thrown away.
Saida roda(const std::string& ambiente, const std::string& pasta = GAME_DIR,
           const std::string& programa = "./fila-banheiro") {
  std::string cmd = "cd " + citado(pasta) + " && env " + ambiente + " timeout 10 " +
                    citado(programa) + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  Saida s{-1, ""};
  char linha[1024];
  while (fgets(linha, sizeof linha, p)) s.erro += linha;
  int w = pclose(p);
  s.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  return s;
}

// A private X server, on a display number it picks itself, for as long as the object lives.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int nulo = open("/dev/null", O_RDWR);
      dup2(nulo, 0), dup2(nulo, 1), dup2(nulo, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    pollfd espera{fds[0], POLLIN, 0};
    char numero[16];
    std::string lido;
    while (lido.find('\n') == std::string::npos && poll(&espera, 1, 15000) == 1) {
      ssize_t n = read(fds[0], numero, sizeof numero);
      if (n <= 0) break;
      lido.append(numero, n);
    }
    close(fds[0]);
    if (lido.find('\n') != std::string::npos) tela = ":" + lido.substr(0, lido.find('\n'));
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  std::string tela;  // empty if the server did not start
};

TEST(Processo, SemTelaDizPorQueESaiComErro) {
  const struct {
    const char* ambiente;
    const char* trecho;
  } casos[] = {
      {"-u DISPLAY", "DISPLAY is not set"},
      {"DISPLAY=:97", "display: :97"},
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

// The game in a folder where one asset is missing, empty or not what its name says: one line
// naming the file and the folder, and status 1.
TEST(Processo, RecursoRuimDizQualESaiComErro) {
  namespace fs = std::filesystem;
  Xvfb x;
  ASSERT_FALSE(x.tela.empty()) << "Xvfb did not start";
  char modelo[] = "/tmp/fila processo XXXXXX";  // a space, as in a user's folder
  ASSERT_NE(mkdtemp(modelo), nullptr);
  const fs::path base = modelo;
  // A stand-in for the library's message box, should the game show one.
  fs::create_directory(base / "bin");
  std::ofstream(base / "bin" / "xmessage") << "#!/bin/sh\nexit 0\n";
  fs::permissions(base / "bin" / "xmessage", fs::perms::owner_all);
  const std::string ambiente = "DISPLAY=" + x.tela + " ALSA_CONFIG_PATH=/dev/null PATH=" +
                               citado((base / "bin").string() + ":" + std::getenv("PATH"));

  enum Dano { FALTA, VAZIO, OUTRO };
  const struct {
    int indice;
    Dano dano;
  } casos[] = {{0, FALTA}, {24, VAZIO}, {TOTAL_RECURSOS - 2, OUTRO}, {TOTAL_RECURSOS - 1, VAZIO}};
  for (const auto& c : casos) {
    const std::string ruim = arquivoRecurso(c.indice);
    SCOPED_TRACE(ruim);
    const fs::path pasta = base / ("caso " + std::to_string(c.indice));
    fs::create_directory(pasta);
    for (int i = 0; i < TOTAL_RECURSOS; i++)
      if (i != c.indice)
        fs::create_symlink(fs::path(GAME_DIR) / arquivoRecurso(i), pasta / arquivoRecurso(i));
    if (c.dano == VAZIO) std::ofstream(pasta / ruim);
    // Another asset's bytes: a real file of the wrong kind.
    if (c.dano == OUTRO) fs::copy_file(fs::path(GAME_DIR) / arquivoRecurso(0), pasta / ruim);

    Saida s = roda(ambiente, pasta.string(), std::string(GAME_DIR) + "/fila-banheiro");
    EXPECT_EQ(s.status, 1) << s.erro;
    size_t linha = s.erro.find("fila-banheiro: ");
    ASSERT_NE(linha, std::string::npos) << s.erro;
    std::string mensagem = s.erro.substr(linha, s.erro.find('\n', linha) - linha);
    EXPECT_NE(mensagem.find("\"" + ruim + "\""), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(pasta.string()), std::string::npos) << "names the folder: " << mensagem;
    EXPECT_EQ(s.erro.find("fila-banheiro: ", linha + 1), std::string::npos)
        << "one line: " << s.erro;
  }
  fs::remove_all(base);
}

}  // namespace
