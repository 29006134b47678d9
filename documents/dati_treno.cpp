#include <array>
#include <string_view>

#include "core/nomi_file.h"
#include "documents/documenti.h"

namespace {

// The service description of train 2604, Corvignasco - Tirlo, one string per
// line of the file, every value right-aligned in its fixed column.
//
// Signals stand where the block systems of the line put them: on the
// automatic block stretches (CORVIGNASCO - ROSDINA, MOLVASCO - LAVORGNO,
// SUSTRA - MONTECRESO) block signals every 1.3 to 2.5 km (`sx` 1), on the
// manual block stretches only the signals of stations and block posts
// (`sx` 2, as are all station signals); the four distant signals (`s1` 5)
// stand about 1250 m before the protection signals of VIGOLENZA, SUSTRA,
// PIEVE SOLMAR and TIRLO. Each signal's cell (position / 50 + 1) is free of
// station cells, boards and the cells of the two speed restrictions, and the
// consistency pass finds a free cell for every marker it adds around them.
constexpr std::array<std::string_view, 94> righe = {
    "[generale]",
    "numero vetture,    8",
    "percentuale massa frenata,    120",
    "sabbia,    300",
    "orologio,    21              38            40 ",
    "[aderenze]",
    "aderenza,       0,    80",
    "aderenza,   66700,    90",
    "[vel_limite]",
    "velocita,       0,    80",
    "velocita,    1500,   135",
    "velocita,   41300,    30",
    "velocita,   42300,   110",
    "velocita,   43100,   135",
    "velocita,   65450,    80",
    "velocita,   66800,    30",
    "velocita,   67300,   130",
    "velocita,   69500,    30",
    "velocita,   69700,    60",
    "velocita,   70300,   130",
    "velocita,   83150,    60",
    "velocita,   83700,   135",
    "velocita,   94050,   130",
    "velocita,  100100,   110",
    "[stazioni]",
    "stazione,       0,  2,  700,  0, 0, 0,  1,1,0,  4,1,1,    1,  21,39, 0, CORVIGNASCO",
    "stazione,    8050, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, CREPUSSETA",
    "stazione,   13900, 12,  500,  0, 0, 0,  1,1,0,  4,1,1,   45,  21,44, 0, ROSDINA",
    "stazione,   19600, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, BROGNATE",
    "stazione,   25300, 26,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, CASALVEGRO",
    "stazione,   30450, 26,  200,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, MOLVASCO",
    "stazione,   36100, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, TORRE AMBRA",
    "stazione,   41800, 12,  600,  0, 0, 0,  1,1,0,  4,1,1,   50,  22, 2, 0, VIGOLENZA",
    "stazione,   47350, 27,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, S. FERLINO",
    "stazione,   52500, 24,  400,  0, 0, 0,  0,0,0,  4,1,1,    0,   0, 0, 0, LAVORGNO",
    "stazione,   57900, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, BOSCO RENALE",
    "stazione,   62150, 27,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, ZERBIANO",
    "stazione,   66600,  4,  500,  0, 0, 0,  1,1,0,  2,4,1,   60,  22,19, 0, SUSTRA",
    "stazione,   70000,  4,  700,  0, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, ALBEROLA",
    "stazione,   74800, 22,  300,  0, 0, 0,  0,0,0,  4,1,1,    0,   0, 0, 0, COLMASINO",
    "stazione,   79250, 26,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, RIVAPIANA",
    "stazione,   83400, 12,  600,  0, 0, 0,  1,1,0,  4,1,1,   30,  22,33, 0, MONTECRESO",
    "stazione,   87700, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, VILLA ORTENA",
    "stazione,   91000, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, CASCINE BRUSA",
    "stazione,   94050, 22,  300,  0, 0, 0,  0,0,0,  4,1,1,    0,   0, 0, 0, PIEVE SOLMAR",
    "stazione,  100500, 26,  200,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, SANTA FIORDA",
    "stazione,  102250,  4,  500,  0, 0, 0,  1,1,0,  2,1,1,    0,  22,52, 0, TIRLO",
    "[rallentamenti]",
    "rallentamento,   10200,    50,  400, 0,  1,  0",
    "rallentamento,   93650,    40,  200, 0,  1,  0",
    "[segnali]",
    "segnale,    2800,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,    5200,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,    7600,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,    9800,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   11950,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   13250,   2, 2, 4,  0, 0,    0,  0,0,0, 205",
    "segnale,   14350,   2, 3, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   18900,   2, 4, 0,  0, 0,    0,  0,0,0, 210",
    "segnale,   20350,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   25000,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   30200,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   32600,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   35100,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   37600,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   40050,   1, 5, 6,  0, 0,    1,  3,1,0, 0",
    "segnale,   41300,   2, 2, 3,  0, 0,    2,  2,1,0, 208",
    "segnale,   42250,   2, 3, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   44700,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   47150,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   49600,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   52000,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   52900,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   61650,   2, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   64200,   1, 5, 6,  0, 0,    0,  0,0,0, 0",
    "segnale,   65450,   2, 2, 3,  1, 0,    0,  0,0,0, 0",
    "segnale,   67000,   2, 3, 4,  0, 0,    0,  0,0,0, 0",
    "segnale,   69300,   2, 4, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   70500,   2, 3, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   72500,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   74400,   2, 4, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   75200,   2, 4, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   77700,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   80200,   1, 4, 0,  0, 0,    0,  0,0,0, 0",
    "segnale,   82700,   2, 2, 3,  0, 0,    0,  0,0,0, 210",
    "segnale,   83950,   2, 3, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,   92150,   1, 5, 6,  0, 0,    0,  0,0,0, 0",
    "segnale,   93400,   2, 4, 1,  0, 0,    0,  0,0,0, 220",
    "segnale,   94400,   2, 4, 1,  0, 0,    0,  0,0,0, 0",
    "segnale,  100200,   1, 5, 6,  0, 0,    0,  0,0,0, 0",
    "segnale,  101450,   2, 2, 3,  0, 0,    0,  0,0,0, 0",
    "[codici]",
    "[fine]",
    fine_documento,
};

}  // namespace

tabella_righe righe_treno() { return righe; }

void dati_treno(const stato_scenario& s) { scrivi_documento(s, nome_descrizione_servizio(s), righe); }
