// The keyword tests of the service description, in the order in which the
// loader makes them on every keyword field (reader/forme_record.cpp keeps that
// order). All ignore the case of letters; a field is accepted when it contains
// the words anywhere.
#pragma once

#include <string_view>

#include "reader/parole.h"

inline bool annuncia_massa_frenata(std::string_view c) { return contiene(c, "frenata") && contiene(c, "massa"); }
inline bool annuncia_vetture(std::string_view c) { return contiene(c, "vetture"); }
inline bool annuncia_velocita(std::string_view c) { return contiene(c, "velocit"); }
inline bool annuncia_aderenza(std::string_view c) { return contiene(c, "aderenza"); }
inline bool annuncia_orologio(std::string_view c) { return contiene(c, "orologio"); }
inline bool annuncia_sabbia(std::string_view c) { return contiene(c, "sabbia"); }
inline bool annuncia_segnale(std::string_view c) { return contiene(c, "segnale"); }
inline bool annuncia_rallentamento(std::string_view c) { return contiene(c, "rallentamento"); }
inline bool annuncia_abbattimento(std::string_view c) { return contiene(c, "abbattimento"); }
inline bool annuncia_stazione(std::string_view c) { return contiene(c, "stazione"); }
