#pragma once

#include <optional>
#include <string>
#include <string_view>

// The YAML of the launchers' game files, as Lutris and Bottles write them: mappings in block form,
// each value a scalar on its key's line (plain, in single quotes or in double quotes with escapes,
// carried on over further lines where it is long) or a nested block on the lines below. Nothing
// here reads a file.
namespace host::wine {

// The text of the scalar value of the key `name` in the YAML text `text`: a key of the top-level
// mapping when `section` is empty, else of the mapping that is the value of the top-level key
// `section`. The value is read as YAML reads it: escapes resolved, its lines folded into one,
// comments left out. Of several keys of the same name the last wins, as in YAML's own reading.
// Nothing when there is no such key, or its value is empty on its line, or is no scalar that
// this reading knows (a block scalar, an alias, a tagged or flow value), or is damaged.
std::optional<std::string> YamlScalarOf(std::string_view text, std::string_view section,
                                        std::string_view name);

}  // namespace host::wine
