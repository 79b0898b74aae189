// What tests need of the system around them: a command line for sh, the working folder, an X
// server of their own.
#pragma once
#include <sys/types.h>

#include <string>

namespace teste {

// One argument for sh, whatever the text holds (a folder with spaces or quotes).
std::string citado(const std::string& texto);

// Works inside `pasta` while it lives, and returns to the folder it was in even when an
// assertion ends the test early. ok() says whether `pasta` was entered.
class NaPasta {
 public:
  explicit NaPasta(const std::string& pasta);
  ~NaPasta();
  bool ok() const { return entrou; }
  NaPasta(const NaPasta&) = delete;
  NaPasta& operator=(const NaPasta&) = delete;

 private:
  std::string antes;
  bool entrou = false;
};

// A private X server on a display number it picks itself (no race with other servers), for a
// test that starts the library with its real system driver. Stopped when this goes.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  bool ok() const { return !tela.empty(); }
  const std::string& display() const { return tela; }  // ":N"
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

 private:
  pid_t pid = -1;
  std::string tela;
};

}  // namespace teste
