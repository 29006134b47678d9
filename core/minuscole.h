// Lower case of ASCII letters only: the keywords of the sources are ASCII, and
// a Windows-1252 letter above 127 is compared as it stands.
#pragma once

#include <string>
#include <string_view>

inline char minuscola(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string minuscolo(std::string_view t) {
  std::string m(t);
  for (char& c : m) c = minuscola(c);
  return m;
}
