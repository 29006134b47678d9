// The track consistency pass: adds abbattimento markers of value 180 around
// the speed restrictions. May record codes 11, 12 and 13 and goes on.
#pragma once

#include "app/stato_scenario.h"

void controllo_coerenza(stato_scenario& s);
