#include "engine/AntiderivativeTable.h"

#include "engine/WaveshaperModels.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace grelvane
{
static_assert(AntiderivativeTable::numEntries == MidpointShaper::tableSteps + 1 &&
              AntiderivativeTable::range == MidpointShaper::tableRange &&
              AntiderivativeTable::step * 1024.0f == 3.0f);

namespace
{
int clampModel(int algorithm, int model) noexcept
{
    return std::clamp(model, 0, getNumModels(algorithm) - 1);
}
} // namespace

void AntiderivativeTable::build(int newAlgorithm, int newModel) noexcept
{
    algorithm = newAlgorithm;
    model = clampModel(newAlgorithm, newModel);
    shape = getModelFunction(algorithm, model);

    // The model at the midpoint of every step, kept in the table until the
    // midpoint form has been fitted to them, then summed in place.
    constexpr double widthOfStep = step;
    double previous = -static_cast<double>(range);
    for (int i = 1; i < numEntries; ++i)
    {
        const double xi = i * widthOfStep - static_cast<double>(range);
        const double mid = (xi + previous) * 0.5;
        values[static_cast<std::size_t>(i)] = evaluateModel(algorithm, model, static_cast<float>(mid));
        previous = xi;
    }
    midpoint.build(algorithm, model, std::span<const float>(values).subspan(1));

    values[0] = 0.0f;
    double sum = 0.0;
    for (std::size_t i = 1; i < numEntries; ++i)
    {
        sum = sum + values[i] * widthOfStep;
        values[i] = static_cast<float>(sum);
    }

    curveAtLowEnd = evaluateModel(algorithm, model, -range);
    curveAtHighEnd = evaluateModel(algorithm, model, range);
}

namespace
{
class Catalogue
{
public:
    Catalogue()
    {
        for (int algorithm = 0; algorithm < numAlgorithms; ++algorithm)
        {
            firstOfAlgorithm[static_cast<std::size_t>(algorithm)] = tables.size();
            for (int model = 0; model < getNumModels(algorithm); ++model)
            {
                tables.push_back(std::make_unique<AntiderivativeTable>());
                tables.back()->build(algorithm, model);
            }
        }
    }

    const AntiderivativeTable& get(int algorithm, int model) const noexcept
    {
        const auto a = static_cast<std::size_t>(std::clamp(algorithm, 0, numAlgorithms - 1));
        const auto m = static_cast<std::size_t>(clampModel(static_cast<int>(a), model));
        return *tables[firstOfAlgorithm[a] + m];
    }

private:
    std::array<std::size_t, numAlgorithms> firstOfAlgorithm{};
    std::vector<std::unique_ptr<AntiderivativeTable>> tables;
};
} // namespace

const AntiderivativeTable& getAntiderivativeTable(int algorithm, int model)
{
    static const Catalogue catalogue;
    return catalogue.get(algorithm, model);
}
} // namespace grelvane
