#include "reader/forme_record.h"

#include <stdexcept>

#include "core/costanti.h"
#include "reader/parole_linea.h"
#include "reader/parole_servizio.h"

namespace {

constexpr larghezza i16 = larghezza::intero_16, n8 = larghezza::naturale_8;

forma_campo intero(const char* nome, const char* unita, const char* significato) {
  return {nome, false, larghezza::intero_32, unita, INT32_MIN, INT32_MAX, significato};
}
forma_campo intero(const char* nome, const char* unita, int64_t minimo, int64_t massimo, const char* significato) {
  return {nome, false, larghezza::intero_32, unita, minimo, massimo, significato};
}
forma_campo largo_16(const char* nome, const char* unita, const char* significato) {
  return {nome, false, i16, unita, INT16_MIN, INT16_MAX, significato};
}
forma_campo largo_8(const char* nome, const char* significato) { return {nome, false, n8, "", 0, 255, significato}; }
forma_campo testo(const char* nome, const char* significato) {
  return {nome, true, larghezza::intero_32, "", 0, 0, significato};
}

forma_campo posizione(const char* significato) { return intero("posizione", "m", significato); }

std::vector<forma_campo> progressiva() {
  return {intero("inizio", "m", "posizione del percorso da cui vale il riferimento; multipla di 50"),
          intero("valore", "m", "valore chilometrico in quella posizione; multiplo di 50"),
          intero("aggiunta", "", "1 aggiunge 100 m al valore")};
}

std::vector<forma_record> generale_linea() {
  using S = specie_record;
  constexpr sezione g = sezione::generale_linea;
  return {
      {S::lunghezza_percorso, g, e_lunghezza_percorso, {"lunghezza percorso"}, "la lunghezza del percorso",
       {intero("lunghezza", "m", 0, lunghezza_massima,
               "lunghezza del percorso; fissa le celle e il controllo dei limiti")}},
      {S::progressiva_tre, g, e_progressiva_tre, {"progressiva chilometrica tre"},
       "la progressiva chilometrica «tre»", progressiva()},
      {S::progressiva_due, g, e_progressiva_due, {"progressiva chilometrica due"},
       "la progressiva chilometrica «due»", progressiva()},
      {S::progressiva_uno, g, e_progressiva_uno, {"progressiva chilometrica uno"},
       "la progressiva chilometrica «uno»", progressiva()},
      {S::sfondo_uno, g, e_sfondo_uno, {"sfondo uno"}, "lo sfondo «uno»",
       {intero("valore", "", "impostazione dello sfondo per il simulatore")}},
      {S::sfondo_due, g, e_sfondo_due, {"sfondo due"}, "lo sfondo «due»",
       {intero("valore", "", "impostazione dello sfondo per il simulatore")}},
      {S::sfondo_tre, g, e_sfondo_tre, {"sfondo tre"}, "lo sfondo «tre»",
       {intero("valore", "", "impostazione dello sfondo per il simulatore")}},
      {S::ripetizione_segnali, g, e_ripetizione_segnali, {"ripetizione segnali 4 codici"},
       "la ripetizione dei segnali",
       {intero("prima", "m", "prima posizione della ripetizione; multipla di 50"),
        intero("seconda", "m", "seconda posizione; multipla di 50, 0 senza codici")}},
  };
}

std::vector<forma_record> dati_linea() {
  using S = specie_record;
  constexpr sezione d = sezione::dati_linea;
  auto velocita = [](const char* nome, const char* significato) { return intero(nome, "km/h", significato); };
  return {
      {S::pendenza, d, e_pendenza, {"pendenza"}, "la pendenza",
       {posizione("da dove vale la pendenza"),
        intero("pendenza", "‰", -100, 155, "pendenza in per mille, negativa in discesa")}},
      {S::curva, d, e_curva, {"curvas", "curvad"}, "la curva",
       {posizione("la curva gira i metri dopo questa posizione"), intero("lunghezza", "m", "metri di curva")}},
      {S::montagna, d, e_montagna, {"montagna"}, "la galleria",
       {posizione("inizio della galleria"), intero("fine", "m", "fine della galleria"),
        intero("tipo", "", "tipo di galleria; sopra 10, tipo - 10 con le marche ogni quattro celle")}},
      {S::indicatori_v_max, d, e_indicatori_v_max, {"indicatori_vmax"}, "l'indicatore di velocità massima",
       {posizione("l'indicatore sta nella cella posizione / 50 + 1"),
        velocita("vas", "prima velocità del gruppo sinistro"), velocita("vbs", "seconda velocità del gruppo sinistro"),
        velocita("vcs", "terza velocità del gruppo sinistro"), intero("strisces", "", "strisce del gruppo sinistro"),
        velocita("vad", "prima velocità del gruppo destro"), velocita("vbd", "seconda velocità del gruppo destro"),
        velocita("vcd", "terza velocità del gruppo destro"), intero("strisced", "", "strisce del gruppo destro")}},
      {S::cartello, d, e_cartello, {"cartello_indicatore"}, "il cartello indicatore",
       {posizione("il cartello sta nella cella posizione / 50 + 1"),
        testo("testo", "il testo del cartello, fino alla virgola seguente")}},
  };
}

std::vector<forma_record> servizio() {
  using S = specie_record;
  constexpr sezione v = sezione::servizio;
  auto codice = [](const char* nome, const char* significato) { return intero(nome, "", significato); };
  return {
      {S::massa_frenata, v, annuncia_massa_frenata, {"percentuale massa frenata"},
       "la percentuale di massa frenata", {intero("percentuale", "%", "percentuale di massa frenata del treno")}},
      {S::vetture, v, annuncia_vetture, {"numero vetture"}, "il numero di vetture",
       {intero("vetture", "", "numero di vetture del treno")}},
      {S::velocita, v, annuncia_velocita, {"velocita"}, "il limite di velocità",
       {posizione("da dove vale il limite"),
        intero("velocita", "km/h", 0, 1277, "limite di velocità, tenuto in passi di 5 km/h")}},
      {S::aderenza, v, annuncia_aderenza, {"aderenza"}, "l'aderenza",
       {posizione("da dove vale l'aderenza"), intero("aderenza", "", "aderenza; se ne tengono gli 8 bit bassi")}},
      {S::orologio, v, annuncia_orologio, {"orologio"}, "l'orologio",
       {largo_16("ore", "h", "ora di partenza della corsa"), largo_16("minuti", "min", "minuti"),
        largo_16("secondi", "s", "secondi")}},
      {S::sabbia, v, annuncia_sabbia, {"sabbia"}, "la sabbia", {largo_16("sabbia", "", "sabbia a bordo")}},
      {S::segnale, v, annuncia_segnale, {"segnale"}, "il segnale",
       {posizione("il segnale sta nella cella posizione / 50 + 1"), codice("sx", "tipo del segnale sinistro"),
        codice("s1", "primo codice sinistro"), codice("s2", "secondo codice sinistro"),
        codice("s3", "terzo codice sinistro"), codice("rapp", "codice di ripetizione"),
        codice("dx", "tipo del segnale destro"), codice("d1", "primo codice destro"),
        codice("d2", "secondo codice destro"), codice("d3", "terzo codice destro"),
        codice("tempo", "tempo del segnale, tenuto quando sx vale 2")}},
      {S::rallentamento, v, annuncia_rallentamento, {"rallentamento"}, "il rallentamento",
       {intero("x", "m", "inizio del rallentamento"), intero("v", "km/h", "velocità del rallentamento"),
        intero("l", "m", "lunghezza del rallentamento"), codice("f_tt", "codice dell'inizio e della fine"),
        codice("f_ta", "non 0: marche di avvicinamento prima dell'avviso"),
        codice("d_v", "non 0: valore in tutte le celle del rallentamento")}},
      {S::abbattimento, v, annuncia_abbattimento, {"abbattimento"}, "il punto di abbattimento",
       {posizione("il punto sta nella cella posizione / 50"),
        intero("valore", "", "sopra 0 è tenuto nella cella; 0 o meno, un punto senza valore")}},
      {S::stazione, v, annuncia_stazione, {"stazione"}, "la stazione",
       {posizione("posizione della stazione; multipla di 50"),
        largo_8("categoria", "tipo della stazione: ne decide l'estensione e le marche"),
        intero("lunghezza", "m", "lunghezza della stazione; multipla di 100"),
        largo_8("campo_4", "tenuto per il simulatore"),
        largo_8("campo_5", "tenuto; 0 per stazioni sotto i 600 m e per la prima"),
        largo_8("campo_6", "non 0: una stazione centrata finisce 50 m più avanti"),
        largo_16("campo_7", "", "tenuto per il simulatore"), largo_16("campo_8", "", "tenuto per il simulatore"),
        largo_8("campo_9", "tenuto per il simulatore"), largo_16("campo_10", "", "tenuto per il simulatore"),
        largo_16("campo_11", "", "tenuto per il simulatore"), largo_16("campo_12", "", "tenuto per il simulatore"),
        largo_8("campo_13", "tenuto per il simulatore"), intero("ore", "h", "ora dell'orario"),
        intero("minuti", "min", "minuti dell'orario"), intero("secondi", "s", "secondi dell'orario"),
        testo("nome", "nome della stazione, fino alla virgola seguente")}},
  };
}

}  // namespace

const std::vector<forma_record>& forme(sezione s) {
  static const std::vector<forma_record> g = generale_linea(), d = dati_linea(), v = servizio();
  return s == sezione::generale_linea ? g : s == sezione::dati_linea ? d : v;
}

const forma_record& forma(specie_record s) {
  for (sezione z : {sezione::generale_linea, sezione::dati_linea, sezione::servizio})
    for (const forma_record& f : forme(z))
      if (f.specie == s) return f;
  throw std::logic_error("specie di record senza forma");
}

const std::vector<std::string_view>& intestazioni(bool servizio) {
  static const std::vector<std::string_view> linea{"[generale]", "[curve]",       "[pendenze]", "[montagne]",
                                                   "[cartelli]", "[indicazioni]", "[fine]"};
  static const std::vector<std::string_view> treno{"[generale]",      "[aderenze]", "[vel_limite]", "[stazioni]",
                                                   "[rallentamenti]", "[segnali]",  "[codici]",     "[fine]"};
  return servizio ? treno : linea;
}
