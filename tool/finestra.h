// The tool's only window, Form1, with its label "Attendere", and the modal
// message box. Where no display can be opened the tool runs without them.
#pragma once

#include <string>

// Opens the connection to the display. False when there is none.
bool apri_schermo();

// Shows Form1 (client area 280 by 179 at the default place, Label1
// "Attendere" at 64, 64, 177 by 53 in bold sans-serif 24 point) and returns
// once the label has been drawn, or after at most two seconds.
void mostra_finestra();

// Shows `messaggio` in a modal box with a single OK button and no icon, and
// returns when the user has closed it.
void mostra_messaggio(const std::string& messaggio);

// Removes the window.
void chiudi_finestra();
