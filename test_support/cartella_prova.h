// A fresh empty folder for one test, removed with everything in it afterwards.
#pragma once

#include "core/cartella_temporanea.h"

struct cartella_prova : cartella_temporanea {
  cartella_prova() : cartella_temporanea("prova") {}
};
