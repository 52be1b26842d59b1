#pragma once
// Tables of cases that carry a `name`: the cases of a parameterised test are
// called by it, so a failure names the case.
//
//     INSTANTIATE_TEST_SUITE_P(Drill, OddEntries, testing::Values(...), CaseName());

#include <gtest/gtest.h>
#include <string>

namespace fuwapomu::test {

struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return std::string(info.param.name);
    }
};

} // namespace fuwapomu::test
