// What the tool asks of the operating system beyond files: the folder of its
// own executable and ending the process.
#pragma once

#include <filesystem>

// The folder that holds the running executable.
std::filesystem::path cartella_eseguibile();

// Ends the process at once with exit status `stato`.
[[noreturn]] void termina_processo(int stato);
