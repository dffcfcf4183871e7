#include "sysinfo/CpuFrequency.h"

#include <gtest/gtest.h>

#include <system_error>

#include "ReplayMachine.h"

namespace quarvel::testing {
namespace {

TEST(CalculateFrequencyCPU, TimesTheTimeStampCounterAgainstTheCounter) {
  ReplayMachine machine({}, {}, 1'200'340);
  EXPECT_DOUBLE_EQ(CalculateFrequencyCPU(machine.M()), 1'200'340'000.0);
  // Half a second of warm-up and a quarter second measured, 1 ms a reading.
  EXPECT_GE(machine.Clock().Readings, 750);
  EXPECT_LE(machine.Clock().Readings, 755);
  EXPECT_TRUE(machine.Frequency().FrequencyCPUKnown);
}

TEST(CalculateFrequencyCPU, ASecondCallReturnsTheSameValueWithoutMeasuring) {
  ReplayMachine machine({}, {}, 2'992'500);
  const double first = CalculateFrequencyCPU(machine.M());
  const int readings = machine.Clock().Readings;
  machine.Clock().ClockKHz = 1'000;  // a second measurement would see this
  EXPECT_EQ(CalculateFrequencyCPU(machine.M()), first);
  EXPECT_EQ(machine.Clock().Readings, readings);
}

TEST(CalculateFrequencyCPU, DividesByTheTicksThatActuallyPassed) {
  // 3 ms a reading: the measured interval overshoots the quarter second.
  ReplayMachine machine({}, {}, 1'000'000);
  machine.Clock().Step = 3'000'000;
  EXPECT_DOUBLE_EQ(CalculateFrequencyCPU(machine.M()), 1e9);
}

TEST(CalculateFrequencyCPU, AHeldUpMeasurementDoesNotOverflowTheProduct) {
  // Ten seconds pass in one reading at 4 GHz: ticks times the nanosecond
  // frequency is 4e19, past 2^63.
  ReplayMachine machine({}, {}, 4'000'000);
  machine.Clock().Step = 10'000'000'000;
  EXPECT_DOUBLE_EQ(CalculateFrequencyCPU(machine.M()), 4e9);
}

TEST(CalculateFrequencyCPU, AFailingCounterRaisesAndTheNextCallMeasuresAgain) {
  ReplayMachine machine({}, {}, 500'000);
  machine.Clock().Fails = true;
  EXPECT_THROW(CalculateFrequencyCPU(machine.M()), std::system_error);
  EXPECT_FALSE(machine.Frequency().FrequencyCPUKnown);
  machine.Clock().Fails = false;
  EXPECT_DOUBLE_EQ(CalculateFrequencyCPU(machine.M()), 5e8);
}

}  // namespace
}  // namespace quarvel::testing
