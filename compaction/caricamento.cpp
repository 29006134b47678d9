#include "compaction/caricamento.h"

#include <algorithm>

namespace {

char minuscola(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool contiene(std::string_view campo, std::string_view parola) {
  return std::search(campo.begin(), campo.end(), parola.begin(), parola.end(),
                     [](char a, char b) { return minuscola(a) == minuscola(b); }) != campo.end() ||
         parola.empty();
}

bool contiene_esatto(std::string_view campo, std::string_view parola) {
  return campo.find(parola) != std::string_view::npos;
}
