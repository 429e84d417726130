/*
 * Pins the German line about a medium that keeps less than it claims, with its size in MB or GB
 * and a decimal comma.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/RunReport.h"

namespace {

TEST(VerifyLossTest, LineInTheUnitsOfTheMediumList)
{
    EXPECT_EQ(MediumHoldsLessLine(3 << 20).Text(),
              "Das Medium fasst vermutlich weniger, als es angibt: nach etwa 3,0 MB dieses Laufs hat es keine "
              "Daten mehr behalten.");
    // 15 << 30 does not fit a 32-bit int, so the shift starts in 64 bits.
    EXPECT_NE(MediumHoldsLessLine(std::int64_t{15} << 30).Text().find("etwa 15,0 GB dieses"), std::string::npos);
}

}  // namespace
