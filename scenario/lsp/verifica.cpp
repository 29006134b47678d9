#include "scenario/lsp/verifica.h"

#include <algorithm>
#include <utility>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "session/lavori_paralleli.h"
#include "session/sessione.h"
#include "diagnostics/posto_testo.h"
#include "diagnostics/rapporto.h"
#include "motion/analisi_moto.h"

namespace fs = std::filesystem;

namespace {

// A file's name as UTF-8, on every system.
std::string nome_utf8(const std::filesystem::path& p) {
  const std::u8string n = p.filename().u8string();
  return {n.begin(), n.end()};
}

// The service description of a line description checked alone: a general
// section and nothing in it, so the service half records nothing of its own.
const std::string servizio_vuoto = "[generale]\r\n[fine]\r\n";

const std::string suffisso_linea = "_linea.txt";

bool finisce_con(const std::string& t, const std::string& s) {
  return t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
}

diagnostica_lsp in_lsp(const diagnostica& d, const sorgenti& testi, const fs::path& linea, const fs::path& servizio) {
  diagnostica_lsp x;
  x.livello = d.livello;
  x.codice = d.codice;
  x.tipo = d.tipo;
  x.messaggio = d.messaggio;
  if (d.dove) {
    x.campo = d.dove->campo;
    x.larghezza = trova_posto(testi.testo(d.dove->sorgente), d.dove->campo).larghezza;
  }
  for (const nota& n : d.note) {
    if (n.dove)
      x.note.push_back({n.dove->sorgente == sorgente_linea ? linea : servizio, n.dove->campo,
                        trova_posto(testi.testo(n.dove->sorgente), n.dove->campo).larghezza, n.messaggio});
    else
      x.messaggio += "\n" + n.messaggio;
  }
  return x;
}

// The report of the build, each diagnostic in the file it is located in, or
// in `senza_posto` when it has none.
void distribuisci(verifica& v, const rapporto& p, const fs::path& linea, const fs::path& servizio,
                  const fs::path& senza_posto, bool solo_linea) {
  for (const diagnostica& d : p.diagnostiche) {
    // What follows from a source's line ends or encoding is counted in the
    // note of that error, which the editor shows alone.
    if (!d.conseguenza_di.empty()) continue;
    const bool in_linea = d.dove && d.dove->sorgente == sorgente_linea;
    // Alone, a line description answers for itself only: a fatal check
    // concerns what the service description puts in cell 1.
    if (solo_linea && (d.dove ? !in_linea : d.tipo == "controllo_fatale")) continue;
    const fs::path& file = !d.dove ? senza_posto : in_linea ? linea : servizio;
    diagnostica_lsp x = in_lsp(d, p.testi, linea, servizio);
    // An error of the line description stops the service's build too: the
    // service description shows it at its start, pointing at the line.
    if (!solo_linea && in_linea && d.livello == gravita::errore) {
      diagnostica_lsp r = x;
      r.campo = 0;
      r.larghezza = 1;
      r.messaggio = "nella descrizione della linea " + nome_utf8(linea) + ", alla riga " +
                    std::to_string(trova_posto(p.testi.testo_linea, d.dove->campo).riga) + ": " + x.messaggio;
      r.note.insert(r.note.begin(), {linea, x.campo, x.larghezza, "l'errore è qui, nella descrizione della linea"});
      v.per_file[servizio].push_back(std::move(r));
    }
    v.per_file[file].push_back(std::move(x));
  }
}

// The motion's options for a service description `<linea>_<treno>-.txt`:
// the train of `<linea>_<treno>_treno.txt` beside it, when there is one.
opzioni_moto opzioni_del_servizio(const fs::path& servizio) {
  const std::string nome = nome_utf8(servizio);
  const size_t treno = nome.rfind('_');
  if (!finisce_con(nome, "-.txt") || treno == std::string::npos || treno == 0) return {};
  return opzioni_con_treno(servizio.parent_path(), nome.substr(0, treno),
                           nome.substr(treno + 1, nome.size() - treno - 1 - std::string("-.txt").size()));
}

richiesta_costruzione richiesta(const fs::path& linea, const fs::path& servizio, const impostazioni_lsp& i) {
  richiesta_costruzione r;
  r.linea = linea;
  r.servizio = servizio;
  // The names `scenario build` would give the pair; no word of them here:
  // what the build says of the sources is what the editor shows.
  const nomi_scelti n = nomi_dai_file(linea, servizio);
  r.nome_linea = n.nome_linea;
  r.numero_treno = n.numero_treno;
  r.con_tracciato = i.con_tracciato;
  r.scrivi = false;
  return r;
}

// The check of the build `x` of `r`, composed as `scenario check` composes it.
verifica verifica_costruita(risultato_costruzione& x, const richiesta_costruzione& r, const fs::path& senza_posto,
                            bool solo_linea) {
  verifica v;
  rapporto p = componi_rapporto(x, r);
  if (!solo_linea) {
    // The train's motion, with the train of the side file beside the
    // service description, as `scenario check` reports it.
    const opzioni_moto o = opzioni_del_servizio(r.servizio);
    auto e = std::make_shared<esito_moto>();
    aggiunta_moto(o, e.get())(x, p);
    v.moto = std::move(e);
  }
  distribuisci(v, p, r.linea, r.servizio, senza_posto, solo_linea);
  // Moved, not copied: a copy of the alignment's slots for every check of
  // every service after each change would cost more than the check.
  v.stato = std::make_shared<const stato_scenario>(std::move(x.s));
  return v;
}

verifica verifica_testi(const std::string& linea, const std::string& servizio, const richiesta_costruzione& r,
                        const fs::path& senza_posto, bool solo_linea) {
  richiesta_costruzione in_memoria = r;
  in_memoria.testo_linea = linea;
  in_memoria.testo_servizio = servizio;
  risultato_costruzione x = costruisci(in_memoria);
  return verifica_costruita(x, r, senza_posto, solo_linea);
}

}  // namespace

std::optional<tipo_sorgente> tipo_documento(const documento_aperto& d, const impostazioni_lsp& i) {
  if (const auto t = tipo_da_nome(nome_utf8(d.percorso))) return t;
  for (const auto& [servizio, linea] : i.abbinamenti) {
    if (servizio == d.percorso) return tipo_sorgente::servizio;
    if (linea == d.percorso) return tipo_sorgente::linea;
  }
  return tipo_da_contenuto(da_verificare(d).byte);
}

std::optional<fs::path> linea_del_servizio(const fs::path& servizio, const impostazioni_lsp& i) {
  if (const auto a = i.abbinamenti.find(servizio); a != i.abbinamenti.end()) return a->second;
  const std::string nome = nome_utf8(servizio);
  if (!finisce_con(nome, "-.txt")) return std::nullopt;
  const size_t treno = nome.rfind('_');
  if (treno == std::string::npos || treno == 0) return std::nullopt;
  return servizio.parent_path() / (nome.substr(0, treno) + suffisso_linea);
}

verifica verifica_servizio(const documento_aperto& servizio, const documenti_aperti& aperti,
                           const impostazioni_lsp& i) {
  const std::optional<fs::path> linea = linea_del_servizio(servizio.percorso, i);
  verifica v;
  diagnostica_lsp manca;
  manca.tipo = "guasto_esecuzione";
  if (!linea) {
    manca.messaggio =
        "non so con quale descrizione della linea costruire questo servizio: il nome non è "
        "<linea>_<treno>-.txt e le impostazioni non lo abbinano a una linea";
    v.per_file[servizio.percorso].push_back(manca);
    return v;
  }
  std::string testo_linea;
  if (const documento_aperto* d = aperto_per_percorso(aperti, *linea)) {
    // Open but dropped: neither the disk nor an old text stands for what the
    // editor holds.
    if (!d->perso.empty()) {
      manca.messaggio = "la descrizione della linea " + nome_utf8(*linea) +
                        " aperta nell'editor non è più nota al server: questo servizio si controlla di nuovo "
                        "quando l'editor la rimanda intera";
      v.per_file[servizio.percorso].push_back(manca);
      return v;
    }
    testo_linea = da_verificare(*d).byte;
  } else {
    try {
      testo_linea = leggi_file(*linea, limite_sorgente);
    } catch (const std::exception& e) {
      manca.messaggio = "manca la descrizione della linea con cui costruire questo servizio: " + std::string(e.what());
      v.per_file[servizio.percorso].push_back(manca);
      return v;
    }
  }
  verifica c = verifica_testi(testo_linea, da_verificare(servizio).byte, richiesta(*linea, servizio.percorso, i),
                              servizio.percorso, false);
  if (!aperto_per_percorso(aperti, *linea))
    c.sorgenti.push_back({*linea, da_disco(testo_linea, utf8_da_1252(testo_linea))});
  return c;
}

verifica verifica_linea(const documento_aperto& linea, const impostazioni_lsp& i) {
  return verifica_testi(da_verificare(linea).byte, servizio_vuoto, richiesta(linea.percorso, "", i), linea.percorso,
                        true);
}

std::vector<verifica> verifica_servizi(const std::string& testo_linea, const fs::path& linea,
                                       const std::vector<const documento_aperto*>& servizi, const impostazioni_lsp& i) {
  std::vector<richiesta_costruzione> soli;
  richiesta_costruzione insieme = richiesta(linea, "", i);
  insieme.testo_linea = testo_linea;
  for (const documento_aperto* d : servizi) {
    soli.push_back(richiesta(linea, d->percorso, i));
    insieme.treni.push_back({d->percorso, da_verificare(*d).byte, soli.back().numero_treno});
  }
  // One line's name for all, as one set of files would have it.
  const bool una_linea = std::all_of(soli.begin(), soli.end(), [&](const richiesta_costruzione& r) {
    return r.nome_linea == soli.front().nome_linea;
  });
  risultato_costruzione x;
  if (servizi.size() > 1 && una_linea) {
    insieme.nome_linea = soli.front().nome_linea;
    x = costruisci(insieme);
  }
  // Each service's check is its own: they are composed side by side.
  std::vector<verifica> v(servizi.size());
  lavori_paralleli(servizi.size(), [&](size_t k) {
    // A failure of the whole (the line half, or names that cannot form one
    // set) is met by each service's own build, as it would be alone.
    if (x.guasto || x.treni.size() != servizi.size() || !x.treni[k].avviata) {
      v[k] = verifica_testi(testo_linea, da_verificare(*servizi[k]).byte, soli[k], servizi[k]->percorso, false);
      return;
    }
    risultato_costruzione& t = x.treni[k];
    t.testo_linea = x.testo_linea;
    v[k] = verifica_costruita(t, soli[k], servizi[k]->percorso, false);
  });
  return v;
}
