// The aircraft's ovcInit when the heap is exhausted: the object or the
// transform it owns cannot be allocated. The library returns null, no
// exception leaves it, and the host's vessel is left as it was.
#include <gtest/gtest.h>

#include <cstddef>

#include "aircraft_fixture.h"
#include "allocation/counting_allocator.h"

namespace {

using InitAllocationFailure = test::EachBuild<test::AircraftTest>;

INSTANTIATE_TEST_SUITE_P(Builds, InitAllocationFailure, test::eachBuild(), test::ParamName());

TEST_P(InitAllocationFailure, ReturnsNullWithNothingDone) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    ASSERT_NE(q9.module, nullptr);
    // The first allocation is the object, the second the nose wheel's rotation.
    for (long n : {1L, 2L}) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
        const std::size_t records = sim.calls.records().size();
        const std::size_t animations = q9.animations.size();
        VESSEL* made = nullptr;
        bool threw = false;
        bool struck = false;
        {
            test::AllocationFailure failure(n);
            try {
                made = q9.module->ovcInit(&q9, q9.flightModel);
            } catch (...) {
                threw = true;
            }
            struck = failure.struck();
        }
        EXPECT_FALSE(threw) << "an exception left ovcInit";
        EXPECT_TRUE(struck) << "ovcInit made fewer allocations";
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(sim.calls.records().size(), records) << "ovcInit called the host";
        EXPECT_EQ(q9.animations.size(), animations);
        if (made) q9.module->ovcExit(made);
    }
}

}  // namespace
