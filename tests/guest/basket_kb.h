// The knowledge base of the end-to-end tests: a basket of two items whose
// prices its formulas give, a rule whose conclusion calls a function guest
// for their mean, a goal on the mean, and census|objects for the census
// tool. Written with the guests it needs linked beside it.
#pragma once

#include <string>

// Builds it into a fresh knowledge base, the rule calling `function` with
// the two prices (or, when `arguments` is given, with those), and saves it
// as dir + "basket.kb" with links to the guests; gives its path ("" when it
// could not be written).
std::string write_basket_kb(const std::string& dir, const std::string& function,
                            const std::string& arguments = "");
