#pragma once
// Names a parameterised case after its row's `name`, so a failure says which case broke.

#include <gtest/gtest.h>

#include <string>

namespace vellatro::testing {

struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace vellatro::testing
