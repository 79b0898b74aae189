// What tests need of the system around them: a command line for sh, and the working folder.
#pragma once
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

}  // namespace teste
