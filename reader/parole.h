// How a keyword field is recognised: never compared for equality, only asked
// whether it contains given words.
#pragma once

#include <string_view>

// Whether `campo` contains `parola`, ignoring the case of ASCII letters.
bool contiene(std::string_view campo, std::string_view parola);
// Whether `campo` contains `parola`, character for character.
bool contiene_esatto(std::string_view campo, std::string_view parola);

// The field that opens the general section of either source.
inline bool e_inizio_generale(std::string_view campo) { return contiene(campo, "[generale]"); }

// A separator field, passed over where a keyword field is expected.
inline bool e_separatore(std::string_view campo) { return contiene_esatto(campo, "-"); }
