// texts.hpp: the message pairs of the table-using calculators' 64-bit runs.
#pragma once

#include "framework/messages.hpp"

namespace vorpane::standard::texts {

// The in-memory table could not be had: the system refused the block it is loaded into.
inline constexpr MessagePair kFailLoadingFile{"载入文件'%s'出错", "Fail loading file '%s'"};

}  // namespace vorpane::standard::texts
