// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names a parameterised case after its row's `name`, so a failure says which case broke.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vellatro::testing {

// A failing row is named by its case, not dumped as bytes. A test file puts it beside its row types with
// `using vellatro::testing::PrintTo;`, where GoogleTest's printer looks for it.
template <class Case>
requires requires(const Case& row) { row.name; }
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace vellatro::testing
