/*
 * Checks the motion findings from source text to message, by building small routes and the tool's
 * own route and comparing the results exactly. costruita makes the build, trovate_in reduces its
 * diagnostics to comparable records, and trovate does so twice, with the full and the reduced
 * analysis, requiring the same answer. The expected texts carry computed times and distances, so a
 * change to the motion constants, the braking model or the wording shows up here. The last two
 * tests read the analysis results directly, for values that no diagnostic states.
 */
#include "motion/analisi_moto.h"

#include <gtest/gtest.h>

#include "diagnostics/posto_testo.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "session/sessione.h"
#include "test_support/sorgenti_prova.h"

namespace {

// A diagnostic reduced to what the cases state. The defaulted comparison lets whole vectors be
// compared, so an extra finding, a missing one or a different order fails too.
struct trovata {
  std::string tipo;
  std::string gravita;
  size_t riga = 0;
  std::string messaggio;
  bool operator==(const trovata&) const = default;
};

// Lets GoogleTest print a readable finding when a comparison fails.
std::ostream& operator<<(std::ostream& o, const trovata& t) {
  return o << t.tipo << " " << t.gravita << " riga " << t.riga << ": " << t.messaggio;
}

risultato_costruzione costruita(const std::string& linea, const std::string& servizio) {
  richiesta_costruzione r = richiesta_dei_testi(linea, servizio, false);
  r.linea = "prova_linea.txt";
  r.servizio = "prova_2604-.txt";
  return costruisci(r);
}

// Builds its records in the order of diagnostiche_moto, which is the order of the source. `dove`
// is dereferenced without a test: that holds because the options used here carry no
// `errori_treno`, whose findings have no place.
std::vector<trovata> trovate_in(const risultato_costruzione& x, const opzioni_moto& o) {
  std::vector<trovata> t;
  for (const diagnostica& d : diagnostiche_moto(analizza_moto(x, o), o))
    t.push_back({d.tipo,
                 d.livello == gravita::avviso ? "avviso"
                 : d.livello == gravita::nota ? "nota"
                                              : "errore",
                 trova_posto(x.testo_servizio, d.dove->campo).riga, d.messaggio});
  return t;
}

// What the motion finds in a build of the two sources, with its line in the
// service description; the same whether all the analyses are made or only
// what the diagnostics read.
std::vector<trovata> trovate(const std::string& linea, const std::string& servizio, bool con_orario, verso_pendenza v) {
  const risultato_costruzione x = costruita(linea, servizio);
  // A build with a failure code is not analysed and would give no findings, so a case that expects
  // none would pass for the wrong reason.
  EXPECT_EQ(x.s.codice_errore, 0);
  opzioni_moto o;
  o.con_orario = con_orario;
  o.verso = v;
  const std::vector<trovata> t = trovate_in(x, o);
  // The second pass changes this option alone, so any difference comes from the reduced analysis.
  o.completa = false;
  EXPECT_EQ(trovate_in(x, o), t) << "solo le diagnostiche";
  return t;
}

const std::string& L = linea_prova_build;
const std::string& S = servizio_prova_build;

}  // namespace

// Small routes and the exact findings of each, and none else. The small
// sources' timetable is possible; with the tool's first pair, CORVIGNASCO
// 21:39:00 to ROSDINA 21:44:00, it is not.
TEST(AnalisiMoto, PiccoliPercorsi) {
  // Shared by the two cases that differ in --orario: the note adds the hint to this text, the
  // warning uses it as it stands.
  const std::string impossibile =
      "da CORVIGNASCO (21:39:00) a ROSDINA (21:44:00) l'orario dà 5:00 per 13,9 km, ma la corsa più veloce ne "
      "impiega almeno 8:13 anche senza fermarsi (8:31 con le fermate; pendenze positive in salita)";
  const std::string& possibile = S;
  // Brings the arrival from 21:49 to 21:44, leaving 300 s where the run without stops needs 8:13,
  // or 493 s.
  const std::string dello_strumento = cambia(S, "21,49", "21,44");
  // `verso` comes last and has a default, so just the case with the opposite gradient names it.
  // Among the timetable cases, 21:47:50 leaves 530 s: above the minimum of 511 s but below the 541
  // s that include the dwell, hence tight and not impossible. The midnight cases check that 23:58
  // to 00:02 counts as 4 minutes and not as a negative time.
  const struct {
    const char* nome;
    std::string linea, servizio;
    bool con_orario;
    std::vector<trovata> attese;
    verso_pendenza verso = verso_pendenza::positiva_salita;
  } casi[] = {
      {"una coppia impossibile è una nota",
       L,
       dello_strumento,
       false,
       {{"orario_impossibile", "nota", 13,
         impossibile + "; scenario check --orario dà il margine di ogni coppia di stazioni"}}},
      {"e con --orario un avviso", L, dello_strumento, true, {{"orario_impossibile", "avviso", 13, impossibile}}},
      {"una coppia possibile, un avviso che basta", L, possibile, true, {}},
      {"senza la sosta minima",
       L,
       cambia(S, "21,49, 0", "21,47,50"),
       true,
       {{"orario_stretto", "avviso", 13,
         "da CORVIGNASCO (21:39:00) a ROSDINA (21:47:50) l'orario dà 8:50 per 13,9 km: la corsa più veloce con le "
         "fermate ne impiega 8:31 e, con la sosta minima di 30 s, ne servono 9:01 (pendenze positive in salita)"}}},
      {"che senza --orario non si dice", L, cambia(S, "21,49, 0", "21,47,50"), false, {}},
      {"oltre la mezzanotte, possibile", L, cambia(cambia(S, "21,39", "23,55"), "21,49", " 0, 5"), true, {}},
      {"oltre la mezzanotte, impossibile",
       L,
       cambia(cambia(S, "21,39", "23,58"), "21,49", " 0, 2"),
       true,
       {{"orario_impossibile", "avviso", 13,
         "da CORVIGNASCO (23:58:00) a ROSDINA (00:02:00) l'orario dà 4:00 per 13,9 km, ma la corsa più veloce ne "
         "impiega almeno 8:13 anche senza fermarsi (8:31 con le fermate; pendenze positive in salita)"}}},
      {"un avviso troppo vicino in discesa",
       cambia(L, "pendenza,  9000,   3", "pendenza,  9000,   -30"),
       possibile,
       true,
       {{"rallentamento_vicino", "avviso", 15,
         "il rallentamento a 50 km/h da 10200 m ha l'avviso 1200 m prima, dove vale 135 km/h: per scendere a 50 km/h "
         "il treno ha bisogno di 1362 m (448 nei 11,9 s della reazione e dell'intervento del freno, 915 di frenatura; "
         "pendenze positive in salita), più dei 1200 m che l'avviso gli lascia"}}},
      {"che con la pendenza di verso opposto basta",
       cambia(L, "pendenza,  9000,   3", "pendenza,  9000,   -30"),
       possibile,
       true,
       {},
       verso_pendenza::positiva_discesa},
      {"un rallentamento senza avviso che il treno raggiunge troppo veloce",
       L,
       cambia(possibile, "[rallentamenti]\n", "[rallentamenti]\nrallentamento,    1400,    30,  200, 0,  0,  0\n"),
       true,
       {{"rallentamento_vicino", "avviso", 15,
         "il rallentamento a 30 km/h da 1400 m, che comincia entro 1500 m, non ha avviso: partito da fermo a 0 m, il "
         "treno supera i 30 km/h già a 71 m e può arrivare al suo inizio a 80 km/h (pendenze positive in salita)"}}},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.nome);
    // Compares the complete list, so the cases with an empty one also prove that nothing else is
    // reported.
    EXPECT_EQ(trovate(k.linea, k.servizio, k.con_orario, k.verso), k.attese);
  }
}

// The tool's own route: the slack of every pair with a time, the one
// impossible pair among them, and its two restrictions, whose warnings are
// far enough.
TEST(AnalisiMoto, PercorsoDelloStrumento) {
  const risultato_costruzione x = costruita(testo_documento(righe_linea()), testo_documento(righe_treno()));
  // Default options: the complete analysis, the default train and positive gradients as climbs.
  const esito_moto e = analizza_moto(x, {});
  ASSERT_TRUE(e.analizzato) << e.perche_no;
  // The margin is the timetable's time less the minimum with the stops. The first pair has 300 s
  // against 8:28, or 508 s, which gives -208 s, or -3:28; the second has 1080 - 849 = 231 s, or
  // 3:51.
  const struct {
    const char *da, *a;
    int64_t orario;
    const char *minimo, *senza_fermate, *margine;
    bool impossibile;
  } attese[] = {
      {"CORVIGNASCO", "ROSDINA", 300, "8:28", "8:09", "-3:28", true},
      {"ROSDINA", "VIGOLENZA", 1080, "14:09", "13:22", "3:51", false},
      {"VIGOLENZA", "SUSTRA", 1020, "13:22", "13:02", "3:38", false},
      {"SUSTRA", "MONTECRESO", 840, "11:29", "11:05", "2:31", false},
      {"MONTECRESO", "TIRLO", 1140, "10:51", "10:19", "8:09", false},
  };
  // Stops the test on a different count, because the loop uses the same index for `attese`.
  ASSERT_EQ(e.orario.size(), std::size(attese));
  for (size_t i = 0; i < e.orario.size(); ++i) {
    const coppia_orario& c = e.orario[i];
    SCOPED_TRACE(attese[i].da);
    EXPECT_EQ(e.percorso.stazioni[c.da].nome, attese[i].da);
    EXPECT_EQ(e.percorso.stazioni[c.a].nome, attese[i].a);
    EXPECT_EQ(c.orario, attese[i].orario);
    // Compared as text, hence to the second: smaller changes in the computed times pass unless
    // they cross a rounding boundary.
    EXPECT_EQ(testo_durata(c.minimo), attese[i].minimo);
    EXPECT_EQ(testo_durata(c.senza_fermate), attese[i].senza_fermate);
    EXPECT_EQ(testo_durata(c.margine), attese[i].margine);
    EXPECT_EQ(c.impossibile, attese[i].impossibile);
    // Holds for the first pair too: one that is impossible is not also marked as lacking the
    // dwell.
    EXPECT_FALSE(c.stretta);
  }
  ASSERT_EQ(e.rallentamenti.size(), 2u);
  for (const verifica_rallentamento& v : e.rallentamenti) {
    EXPECT_TRUE(v.con_avviso);
    EXPECT_FALSE(v.troppo_vicino);
    // Shows that the check did compute a distance, so that `troppo_vicino` is not false merely
    // because nothing was worked out.
    EXPECT_GT(v.necessari, 1000);
  }
}

// Only what the diagnostics read: the run without the stops when a pair is
// below the run with them plus the least dwell, its times then those of the
// whole analysis; never the braking points, and no curve kept.
TEST(AnalisiMoto, SoloLeDiagnostiche) {
  opzioni_moto tutte, poche;
  poche.completa = false;
  // `senza_fermate` says whether the reduced analysis should make the run without the stops. The
  // first case leaves 600 s against the 541 s of minimum plus dwell, so it is skipped; with 530 s,
  // in the third, it is made although the pair is just tight.
  const struct {
    const char* nome;
    std::string linea, servizio;
    bool senza_fermate;
  } casi[] = {
      {"un orario possibile", L, S, false},
      {"una coppia impossibile", L, cambia(S, "21,49", "21,44"), true},
      {"una coppia senza la sosta minima", L, cambia(S, "21,49, 0", "21,47,50"), true},
      {"il percorso dello strumento", testo_documento(righe_linea()), testo_documento(righe_treno()), true},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.nome);
    const risultato_costruzione x = costruita(k.linea, k.servizio);
    // `e` is the whole analysis and serves as the reference for `f`, the reduced one.
    const esito_moto e = analizza_moto(x, tutte), f = analizza_moto(x, poche);
    ASSERT_TRUE(f.analizzato) << f.perche_no;
    EXPECT_TRUE(f.punti.empty());
    // A run that keeps times alone never opens a stretch, so both vectors stay empty although its
    // times can be read at the stations.
    EXPECT_TRUE(f.con_fermate.tratti.empty() && f.con_fermate.velocita_variabili.empty()) << "nessuna curva tenuta";
    EXPECT_EQ(trovate_in(x, poche), trovate_in(x, tutte));
    // A run counts its points even when it keeps no curve, so 0 means that it was not made.
    EXPECT_EQ(f.senza_fermate.punti > 0, k.senza_fermate);
    ASSERT_EQ(f.orario.size(), e.orario.size());
    for (size_t i = 0; i < e.orario.size(); ++i) {
      // Exact equality of doubles is intended: both ways of running add the same time steps in the
      // same order, so not even the last bit may differ.
      EXPECT_EQ(f.orario[i].minimo, e.orario[i].minimo);
      // Where the run was skipped the pair must hold 0, not some estimate.
      EXPECT_EQ(f.orario[i].senza_fermate, k.senza_fermate ? e.orario[i].senza_fermate : 0);
      EXPECT_EQ(f.orario[i].impossibile, e.orario[i].impossibile);
      EXPECT_EQ(f.orario[i].stretta, e.orario[i].stretta);
    }
  }
}
