#pragma once
// Where the answers to --help and --version go.

#include <string>

// Writes text for the user who started the program: to standard output. A
// Windows window program has none of its own when started from a console:
// there the text goes to the console of the program that started it, and
// into a message box when it was started without one.
void PrintForTheUser(const std::string& text);
