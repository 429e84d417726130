#pragma once
// The text rules the platform supplies: the user's collation, which orders
// the pool, and the case folding of file systems that ignore case.

#include <string>

// Whether the user's collation orders texts as their UTF-8 bytes do; their
// keys are then not needed.
bool CollatesInByteOrder();

// A key whose byte order is the order of the user's locale-aware comparison.
std::string CollationKey(const std::string& text);

// code in upper case by Unicode's simple mapping, as file systems that ignore
// case compare names; code itself when it has none.
char32_t UpperCaseOf(char32_t code);
