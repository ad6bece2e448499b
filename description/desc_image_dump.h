// A readable listing of a relocated description image: header, nodes with
// their options, rules and command trees.  Used by the host's description
// dump and to compare two images by content.
#pragma once

#include "description/desc_image.h"

#include <string>

// Rule code as text: words in postfix order, e.g. "item:18 const:1 == end".
std::string DscDumpCode(const RuleWord* code);

// The whole image; sections: "header", "nodes", "rules", "commands", "fonts".
std::string DscDumpImage(const DescImage* image);
