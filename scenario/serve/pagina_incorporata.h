// The files of the preview page, embedded in the executable at build time
// (cmake/incorpora_pagina.cmake): the server answers each fixed path with its
// bytes and nothing else, so the page works offline and nothing is read from
// the file system by URL.
#pragma once

#include <string_view>
#include <vector>

struct risorsa_pagina {
  const char* percorso;  // "/", "/pagina.css", "/pagina.js"
  const char* tipo;      // the media type of the answer
  std::string_view corpo;
};

const std::vector<risorsa_pagina>& risorse_pagina();
