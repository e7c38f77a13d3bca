#pragma once
// Text from outside (a script line, a settings file, a file name) made safe to print in a
// diagnostic line: control bytes (NUL, ESC, DEL, the C1 controls) and bytes that are not valid
// UTF-8 come out as \xNN, so a line can neither drive the terminal nor be cut short at a NUL.
// Printable ASCII and well-formed UTF-8 pass unchanged. A backslash is kept as it is, so the
// result is for people to read, not to be decoded back.
#include <string>
#include <string_view>

namespace vb {

std::string printable(std::string_view text);

}  // namespace vb
