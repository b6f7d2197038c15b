// The names a resource script may use without including anything: window,
// dialog and control styles, dialog result ids, IDC_STATIC and the
// virtual-key codes. The values are the platform's own (win/winuser.h,
// win/winctl.h); a test compiles against those headers and compares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pb::rc {

std::optional<int64_t> builtin_constant(const std::string& name);

// The whole table, for the test that checks it against the headers.
const std::vector<std::pair<const char*, int64_t>>& builtin_constants();

}  // namespace pb::rc
