#include <array>
#include <string_view>

#include "core/nomi_file.h"
#include "documents/documenti.h"

namespace {

// The timetable sheet of train 2604, one literal per line of the file (lines 1
// to 52). Body rows 17 to 44 run in route order: 22 station rows, the speed
// changes at a protection signal or an exit switch, and the kilometre posts.
// Kilometres are those of the line's kilometric count, (position - 1500) / 1000
// from the kilometre post 0 on. The switch row of PIEVE SOLMAR abbreviates the
// name to "P. SOLMAR": "Deviatoio uscita PIEVE SOLMAR" is one character wider
// than the 27 that the name cell holds after its leading space.
constexpr auto righe = std::to_array<std::string_view>({
    "",
    "",
    "  ___________________                                               ______________",
    " |                   |                    SCHEDA                   |              |",
    " |   TRENO n.2604    |                   da: Corvignasco           |    V160 B    |",
    " |___________________|                    a: Tirlo                 |    120 %     |",
    "                                                                   |______________|",
    "  ___________________                ___________________",
    " |  CLASSIFICAZIONE  |              |  MASSA BLOCCATA   |       ",
    " |       I R         |              |      500T         |",
    " |___________________|              |___________________|",
    "",
    "  ________________________________________________________________________________",
    " | Vel.| Vel.| Progr Km |  No |   Localita' di  Servizio   |     Orario     | Rec |",
    " | Lim.|Marc.|          |  Rs |                            |                |     |",
    " |_____|_____|__________|_____|____________________________|________________|_____|",
    " |  80 |     |   90.000 |     | CORVIGNASCO                | 21.30 - 21.33  |     |",
    " | 135 |     |     0.000|     | cippo km 0.000             |                |     |",
    " |     |     |     6.600|     | CREPUSSETA                 |     21.39      |     |",
    " |     |     |    12.400|     | ROSDINA                    | 21.43 - 21.44  | 0.5 |",
    " |     |     |    18.100|     | BROGNATE                   |     21.48      | 0.5 |",
    " |     |     |    23.800|     | CASALVEGRO                 |     21.51      |  1  |",
    " |     |     |    28.950|     | MOLVASCO                   |     21.54      | 0.5 |",
    " |     |     |    34.600|     | TORRE AMBRA                |     21.57      |     |",
    " |     |     |    40.300|     | VIGOLENZA                  | 22.01 - 22.02  |  1  |",
    " | 110 |     |          |     | Deviatoio uscita VIGOLENZA |                |     |",
    " | 135 |     |    41.600|     | km 41.600                  |                |     |",
    " |     |     |    45.850|     | SAN FERLINO                |      22.06     | 0.5 |",
    " |     |     |    51.000|     | LAVORGNO                   |      22.09     |  1  |",
    " |     |     |    56.400|     | BOSCO RENALE               |      22.12     | 0.5 |",
    " |     |     |    60.650|     | ZERBIANO                   |      22.15     |     |",
    " |  80 |     |          |     | Seg. protezione SUSTRA     |                |     |",
    " | 130 |     |    65.050|     | SUSTRA                     | 22.18 - 22.19  | 0.5 |",
    " |     |     |    68.500|     | ALBEROLA                   |      22.22     |  1  |",
    " |     |     |    73.300|     | COLMASINO                  |      22.25     | 0.5 |",
    " |     |     |    77.750|     | RIVAPIANA                  |      22.28     |     |",
    " |  60 |     |    81.900|     | MONTECRESO                 | 22.32 - 22.33  | 1.5 |",
    " | 135 |     |    81.950|     | km 81.950                  |                |     |",
    " |     |     |    86.200|     | VILLA ORTENA               |      22.37     | 0.5 |",
    " |     |     |    89.500|     | CASCINE BRUSA              |      22.40     | 0.5 |",
    " |     |     |    92.550|     | PIEVE SOLMAR               |      22.44     |  1  |",
    " | 130 |     |          |     | Deviatoio uscita P. SOLMAR |                |     |",
    " | 110 |     |    99.000|     | SANTA FIORDA               |      22.49     |     |",
    " |     |     |   100.750|     | TIRLO                      |  22.52 - 22.55 |     |",
    " |     |     |          |     |                            |                |     |",
    " |     |     |          |     |                            |                |     |",
    " |     |     |          |     |                            |                |     |",
    " |_____|_____|__________|_____|____________________________|________________|_____|",
    "",
    "",
    "",
    " ",
    fine_documento,
});

}  // namespace

tabella_righe righe_scheda() { return righe; }

void dati_scheda(const stato_scenario& s) { scrivi_documento(s, nome_documento(s, "scheda_treno.txt"), righe); }
