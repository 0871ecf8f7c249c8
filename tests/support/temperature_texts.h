// Temperature texts for the tests of the fast attempts' temperature tables,
// made here on their own rather than by the code under test.
#pragma once

#include <string>
#include <vector>

// "-" optional, one or two digits, ".", one digit: the 2,200 texts the tables hold.
bool temperature_text_is_common_form(const std::string &text);
std::vector<std::string> temperature_common_form_texts();

// Every text of at most max_length bytes over the alphabet's bytes.
std::vector<std::string> temperature_texts_over(const std::string &alphabet, unsigned max_length);
