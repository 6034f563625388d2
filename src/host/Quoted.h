#pragma once

#include <string>

namespace host {

// `text` between double quotes, as a message names a path and as the tool's own command lines
// hold one. Nothing inside is escaped: a quote in `text` stays as it is.
inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace host
