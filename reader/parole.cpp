#include "reader/parole.h"

#include <algorithm>

#include "core/minuscole.h"

bool contiene(std::string_view campo, std::string_view parola) {
  return std::search(campo.begin(), campo.end(), parola.begin(), parola.end(),
                     [](char a, char b) { return minuscola(a) == minuscola(b); }) != campo.end() ||
         parola.empty();
}

bool contiene_esatto(std::string_view campo, std::string_view parola) {
  return campo.find(parola) != std::string_view::npos;
}
