// The code step: checks the reserved places, stores the two fixed markers and
// the two scenario codes derived from the route name and the train number.
#pragma once

#include "app/stato_scenario.h"

void memorizza_codici(stato_scenario& s);
