// The translation of the transport's results into the library's codes.
#pragma once
#include <cstdint>
#include <span>

#include "orlix/results.h"
#include "platform/net/dp_results.h"

namespace orlix {

using plat::HRESULT;

struct ResultCode {
  HRESULT result;
  int32_t code;
};

// The table itself: each failure the library names, with its code.
std::span<const ResultCode> ResultTable();

// 0 for success, the table's code for a named failure, kOrlixOtherFailure for any other value.
int32_t MapResult(HRESULT result);
// Raises the translated code of a failure; success (zero or above) passes.
void RaiseOnFailure(HRESULT result);

}  // namespace orlix
