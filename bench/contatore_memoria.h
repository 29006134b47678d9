// Heap bytes in use in the benchmark binary, counted by its own replacement
// of the global operator new and delete (contatore_memoria.cpp; linked only
// into `banco`). A block counts for the bytes that the allocator holds for it
// (malloc_usable_size), from its new to its delete. Memory taken with malloc
// directly, or by a thread-local or static buffer of the C library, is not
// counted: the build takes everything it keeps through new.
#pragma once

#include <cstddef>

// Bytes of the heap blocks in use now.
size_t memoria_in_uso();

// The highest value of `memoria_in_uso` since the last `azzera_picco` (or
// since the start of the process).
size_t picco_memoria();

// Starts a new peak from the bytes in use now.
void azzera_picco();
