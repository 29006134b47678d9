#include <array>
#include <string_view>

#include "app/nomi_file.h"
#include "documents/documenti.h"

namespace {

// TODO: content still to come.
constexpr std::array<std::string_view, 1> righe = {
    fine_documento,
};

}  // namespace

tabella_righe righe_scheda() { return righe; }

void dati_scheda(const stato_scenario& s) { scrivi_documento(s, nome_documento(s, "scheda_treno.txt"), righe); }
