// What the `scenario` command asks of the console before it writes a word.
// On Windows: standard output and standard error in binary mode, so the bytes
// written are the bytes that arrive (LF stays LF, in a file as on the screen);
// UTF-8 as the console's output code page, so the Italian letters show in
// cmd.exe, PowerShell and Windows Terminal; and the console's virtual-terminal
// sequences turned on where it has them. On Linux there is nothing to do.
#pragma once

#include <string>
#include <vector>

// Prepares the console as above; the code page is given back at exit.
void prepara_console();

// The arguments of the command line in UTF-8: on Windows read again from the
// wide command line (argv holds them in the ANSI code page), elsewhere argv.
std::vector<std::string> argomenti_utf8(int argc, char** argv);

// Whether standard error is a terminal that shows colour sequences: on Linux
// a terminal, on Windows a console whose virtual-terminal sequences are on.
bool errori_su_terminale_a_colori();
