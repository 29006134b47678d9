// Failure codes that the loader and the consistency pass record in
// `codice_errore`. 0 means no failure; 14 and 23 are not used.
#pragma once

#include <array>
#include <cstdint>

namespace codice {
inline constexpr int32_t nessuno = 0;
inline constexpr int32_t lunghezza_eccessiva = 1;           // route length above 1 000 000 m
inline constexpr int32_t progressiva_fuori_griglia = 2;     // kilometric reference off the 50 m grid
inline constexpr int32_t ripetizione_prima = 3;             // first signal repetition position off the grid
inline constexpr int32_t ripetizione_seconda = 4;           // second signal repetition position off the grid
inline constexpr int32_t ripetizione_codici = 5;            // signal repetition keyword without "4" or "9"
inline constexpr int32_t cartello_occupato = 6;             // text board on a cell that is not free
inline constexpr int32_t abbattimento_occupato = 7;         // abbattimento marker on an occupied cell
inline constexpr int32_t stazione_fuori_griglia = 8;        // station position not a multiple of 50
inline constexpr int32_t stazione_lunghezza = 9;            // station length not a multiple of 100
inline constexpr int32_t stazioni_troppe = 10;              // stations would reach the board texts
inline constexpr int32_t marca_segnale_avviso = 11;         // no free cell before a signal before a warning
inline constexpr int32_t marca_inizio = 12;                 // no free cell before a restriction start
inline constexpr int32_t marca_interna = 13;                // no free cell inside or after a restriction
inline constexpr int32_t fuori_percorso = 15;               // a record fails the range check
inline constexpr int32_t segnale_occupato = 16;             // signal on an occupied cell
inline constexpr int32_t avviso_occupato = 17;              // restriction warning cell occupied
inline constexpr int32_t inizio_occupato = 18;              // restriction start cell occupied
inline constexpr int32_t fine_occupata = 19;                // restriction end cell occupied
inline constexpr int32_t avvicinamento_occupato = 20;       // one of the four approach cells occupied
inline constexpr int32_t indicatore_occupato = 21;          // indicator board on a cell that is not free
inline constexpr int32_t stazioni_vicine = 22;              // station less than 350 m after the previous one
inline constexpr int32_t stazione_iniziale = 24;            // station ending at 100 m or less
inline constexpr int32_t guasto_caricamento = 25;           // any run-time failure inside the loader
inline constexpr int32_t linea_assente = 101;               // no line description found
inline constexpr int32_t generale_assente = 102;            // line description without "[generale]"
inline constexpr int32_t curva_errata = 103;                // curve without class digit, or runaway alignment

// Every code above, none included.
inline constexpr std::array<int32_t, 27> tutti = {
    nessuno,           lunghezza_eccessiva, progressiva_fuori_griglia, ripetizione_prima, ripetizione_seconda,
    ripetizione_codici, cartello_occupato, abbattimento_occupato,     stazione_fuori_griglia, stazione_lunghezza,
    stazioni_troppe,   marca_segnale_avviso, marca_inizio,            marca_interna,     fuori_percorso,
    segnale_occupato,  avviso_occupato,     inizio_occupato,           fine_occupata,     avvicinamento_occupato,
    indicatore_occupato, stazioni_vicine,   stazione_iniziale,         guasto_caricamento, linea_assente,
    generale_assente,  curva_errata};
}  // namespace codice
