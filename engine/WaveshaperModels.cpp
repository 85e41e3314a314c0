#include "engine/WaveshaperModels.h"

// Placeholder so the build stands; the catalogue lands with the models.
namespace grelvane
{
int getNumModels(int algorithm) noexcept
{
    switch (algorithm)
    {
        case 0: return 4;
        case 1: return 2;
        case 2: return 6;
        case 3: return 3;
        case 4: return 3;
        case 5: return 3;
        default: return 10;
    }
}
} // namespace grelvane
