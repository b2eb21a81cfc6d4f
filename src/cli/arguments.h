#pragma once

#include <string>
#include <vector>

// Windows: the arguments arrive in UTF-16 and are read once into the UTF-8 of every text here.
namespace mirut::cli {

// argv[1] to argv[argc - 1] in UTF-8, into args. False when one is no text (a surrogate without
// its pair cannot be spelt in UTF-8, and a name with a stand-in would be another file): args then
// holds the others, that one empty, and problem names it in the tool's words.
bool Utf8Arguments(int argc, const wchar_t* const* argv, std::vector<std::string>& args, std::string& problem);

}  // namespace mirut::cli
