#include <array>
#include <string_view>

#include "core/nomi_file.h"
#include "documents/documenti.h"

namespace {

// The route notes of train 2604, one literal per line of the file (lines 1 to
// 52). Plain Italian prose, no line over 105 characters; the only characters
// beyond ASCII are the accented vowels, one byte each in Windows-1252.
constexpr auto righe = std::to_array<std::string_view>({
    "Caratteristiche della linea CORVIGNASCO-SUSTRA-TIRLO",
    "",
    "Trazione elettrica intera tratta.",
    "Doppio binario da CORVIGNASCO ad ALBEROLA, semplice binario da ALBEROLA a TIRLO.",
    "Sistemi di esercizio: DIRIGENZA LOCALE con",
    "Blocco Automatico a correnti fisse con segnalamento a due aspetti da CORVIGNASCO a ROSDINA",
    "Blocco Elettrico Manuale da ROSDINA a MOLVASCO",
    "Blocco Automatico Conta Assi da MOLVASCO a LAVORGNO",
    "Blocco Elettrico Manuale da LAVORGNO a SUSTRA",
    "Blocco Automatico a correnti fisse da SUSTRA ad ALBEROLA",
    "Blocco Automatico Conta Assi da ALBEROLA a MONTECRESO",
    "Bolcco Elettrico Manuale da MONTECRESO a TIRLO",
    "Non è attiva la Ripetizione Segnali",
    "Tutte le stazioni sono dotate di doppio segnalamento, sia di protezione sia di partenza.",
    "A VIGOLENZA la velocità di 60 km/h, imposta dal tracciato in entrata e in uscita lato CORVIGNASCO,",
    "è comunicata al macchinista dall'aspetto dei segnali.",
    "A MONTECRESO la velocità di 30 km/h, imposta dal tracciato in entrata e in uscita lato SUSTRA,",
    "è comunicata allo stesso modo dall'aspetto dei segnali.",
    "Le stazioni di CORVIGNASCO e VIGOLENZA hanno segnali di protezione anche per l'arrivo sul binario del",
    "senso di marcia opposto, come previsto dal Regolamento Segnali per la marcia su binario illegale.",
    "FERMATE presenziate protette da segnali:",
    "CREPUSSETA: protetta dai segnali del Blocco Automatico, che ne svolgono anche la funzione di protezione.",
    "CASALVEGRO: posto di blocco intermedio con doppio segnalamento.",
    "TORRE AMBRA: protetta dai segnali del Blocco Conta Assi, che ne svolgono anche la protezione.",
    "SAN FERLINO: protetta da segnali propri che non intervengono nel distanziamento dei treni.",
    "ZERBIANO: posto di blocco intermedio con doppio segnalamento.",
    "COLMASINO: posto di movimento telecomandato da ALBEROLA, con binario di incrocio e doppio segnalamento.",
    "RIVAPIANA, VILLA ORTENA, CASCINE BRUSA e SANTA FIORDA sono fermate impresenziate",
    "prive di segnali.",
    "Esistono 42 passaggi a livello tutti indicati nella simulazione.",
    "Sono indicate le linee afferenti come diramazioni/confluenze.",
    "I cartelli indicatori di velocità massima non sono presenti in realtà.",
    "La linea attraversa la Val Ferrana e la Pianura Solmarina e fa parte della direttrice principale",
    "che unisce Castelgrima a Porto Venasca.",
    "I tratti estremi presentano lievi pendenze, pur attraversando la linea una regione pianeggiante.",
    "",
    "",
    "Caratteristiche del treno 2604:",
    "",
    "Treno interregionale da Arvedo a Marenna, effettuato solo nel periodo di validità dell'orario estivo.",
    "La marcia è talvolta disturbata da treni più lenti che precedono e da eventi inconsueti,",
    "che possono verificarsi anche sulla linea reale e ai quali il macchinista deve saper",
    "reagire con prontezza e secondo i regolamenti.",
    "",
    "(Dato che la tratta da ALBEROLA a TIRLO è in realtà a semplice binario, il suo piano del ferro",
    "nella simulazione non è attendibile: negli adattamenti che ho eseguito ho dato la precedenza",
    "agli aspetti dei segnali che interessano il macchinista.)",
    "",
    "",
    "Buon viaggio a tutti!",
    "Aurelio Brandaleoni",
    "autore dello scenario CORVIGNASCO-TIRLO",
    fine_documento,
});

}  // namespace

tabella_righe righe_note() { return righe; }

void dati_note(const stato_scenario& s) { scrivi_documento(s, nome_documento(s, "note.txt"), righe); }
