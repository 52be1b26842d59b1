#include "drill/Random.h"

#include "toolkit/Seams.h"

#include <chrono>
#include <random>

namespace fuwapomu {

namespace {

class ClockSeededSource final : public RandomSource {
public:
    double next() override { return randomUnit(m_engine()); }
    void seed(quint64 value) { m_engine.seed(value); }

private:
    std::mt19937_64 m_engine;
};

ClockSeededSource& ownSource()
{
    static ClockSeededSource source;
    return source;
}

} // namespace

RandomSource& ProgramRandom()
{
    RandomSource* standIn = seams::random.standIn();
    return standIn ? *standIn : ownSource();
}

double NextRandom() { return ProgramRandom().next(); }

void SeedRandom()
{
    // The clock's tick count since the epoch, in its own unit, becomes the seed, so drills begun
    // at different moments draw different problems.
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    ownSource().seed(static_cast<quint64>(ticks));
}

} // namespace fuwapomu
