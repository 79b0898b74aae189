#include "sistema.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace teste {

std::string citado(const std::string& texto) {
  std::string s = "'";
  for (char c : texto) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

NaPasta::NaPasta(const std::string& pasta) {
  char onde[4096];
  if (!getcwd(onde, sizeof onde)) return;
  antes = onde;
  entrou = chdir(pasta.c_str()) == 0;
}

NaPasta::~NaPasta() {
  // A test left in another folder would write its output files there.
  if (!antes.empty() && chdir(antes.c_str()) != 0) std::perror(antes.c_str());
}

Xvfb::Xvfb() {
  int fd[2];
  if (pipe(fd) != 0) return;
  const std::string numero = std::to_string(fd[1]);
  const pid_t pai = getpid();
  pid = fork();
  if (pid == 0) {
    // Its own session: a Ctrl-C meant for the test run reaches the server only through us.
    // It goes with the test however the test ends (a watchdog's _Exit, a sanitizer's abort).
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != pai) _exit(1);
    close(fd[0]);
    int nada = open("/dev/null", O_RDWR);
    dup2(nada, 0);
    dup2(nada, 1);
    dup2(nada, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", numero.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  if (pid < 0) {
    close(fd[0]);
    return;
  }
  // The server writes its display number once it takes clients; a loaded machine may be slow.
  std::string lido;
  auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (lido.empty() || lido.back() != '\n') {
    auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(
        fim - std::chrono::steady_clock::now());
    pollfd p = {fd[0], POLLIN, 0};
    if (falta.count() <= 0 || poll(&p, 1, int(falta.count())) <= 0) break;
    char c;
    if (read(fd[0], &c, 1) != 1) break;
    lido += c;
  }
  close(fd[0]);
  if (!lido.empty() && lido.back() == '\n') tela = ":" + lido.substr(0, lido.size() - 1);
}

Xvfb::~Xvfb() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int estado;
  waitpid(pid, &estado, 0);
}

}  // namespace teste
