// The share of a copy run that is done, as its bar and its console line show it.
#pragma once

#include <cstdint>

namespace install {

// Percent of the expected total: never above 99 while the run goes on (its end shows 100),
// and a run that has copied more than it expected (files larger than the sizes given) grows
// its total to what it has copied.
std::int32_t CopyShare(std::int64_t done, std::int64_t& total);

}  // namespace install
