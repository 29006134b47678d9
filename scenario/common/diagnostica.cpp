#include "scenario/common/diagnostica.h"

#include <ostream>

#include "compaction/caricamento.h"
#include "core/codifica_testo.h"
#include "scenario/common/posto_testo.h"

namespace {

const std::string nessuno;

std::string intestazione(const std::optional<luogo>& dove, const sorgenti& f) {
  if (!dove) return "scenario: ";
  const posto_testo p = trova_posto(f.testo(dove->sorgente), dove->campo);
  return f.nome(dove->sorgente) + ":" + std::to_string(p.riga) + ":" + std::to_string(p.colonna) + ": ";
}

// The source line under a gutter with its number, and a caret with tildes
// under the field. Tabs before the field are kept so that the caret lines up.
void stampa_riga(std::ostream& out, const luogo& dove, const sorgenti& f) {
  const posto_testo p = trova_posto(f.testo(dove.sorgente), dove.campo);
  const std::string numero = std::to_string(p.riga);
  const std::string margine(numero.size() + 1, ' ');
  out << ' ' << numero << " | " << testo_visibile(p.testo_riga) << '\n';
  std::string sotto;
  for (size_t i = 0; i + 1 < p.colonna && i < p.testo_riga.size(); ++i) sotto += p.testo_riga[i] == '\t' ? '\t' : ' ';
  out << margine << " | " << sotto << '^' << std::string(p.larghezza - 1, '~') << '\n';
}

nlohmann::json luogo_json(const luogo& dove, const sorgenti& f) {
  const posto_testo p = trova_posto(f.testo(dove.sorgente), dove.campo);
  return {{"file", f.nome(dove.sorgente)},
          {"riga", p.riga},
          {"colonna", p.colonna},
          {"testo_riga", utf8_da_1252(p.testo_riga)}};
}

}  // namespace

const std::string& sorgenti::nome(int32_t sorgente) const {
  return sorgente == sorgente_linea ? nome_linea : sorgente == sorgente_servizio ? nome_servizio : nessuno;
}

const std::string& sorgenti::testo(int32_t sorgente) const {
  return sorgente == sorgente_linea ? testo_linea : sorgente == sorgente_servizio ? testo_servizio : nessuno;
}

void stampa(std::ostream& out, const diagnostica& d, const sorgenti& f) {
  out << intestazione(d.dove, f);
  if (d.livello == gravita::avviso)
    out << "avviso: ";
  else if (d.codice != 0)
    out << "errore " << d.codice << ": ";
  else
    out << "errore: ";
  out << d.messaggio << '\n';
  if (d.dove) stampa_riga(out, *d.dove, f);
  // A note without a place of its own stands at its diagnostic's place.
  for (const nota& n : d.note) {
    out << intestazione(n.dove ? n.dove : d.dove, f) << "nota: " << n.messaggio << '\n';
    if (n.dove) stampa_riga(out, *n.dove, f);
  }
}

nlohmann::json in_json(const diagnostica& d, const sorgenti& f) {
  nlohmann::json j = d.dove ? luogo_json(*d.dove, f) : nlohmann::json::object();
  j["gravita"] = d.livello == gravita::errore ? "errore" : "avviso";
  if (d.codice != 0) j["codice"] = d.codice;
  if (!d.tipo.empty()) j["tipo"] = d.tipo;
  if (d.metri) j["posizione_metri"] = *d.metri;
  j["messaggio"] = d.messaggio;
  if (!d.note.empty()) {
    nlohmann::json note = nlohmann::json::array();
    for (const nota& n : d.note) {
      nlohmann::json x = n.dove ? luogo_json(*n.dove, f) : nlohmann::json::object();
      x["messaggio"] = n.messaggio;
      note.push_back(std::move(x));
    }
    j["note"] = std::move(note);
  }
  return j;
}
