#pragma once

#include <array>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define GRELVANE_SSE2 1
#include <emmintrin.h>
#else
#define GRELVANE_SSE2 0
#endif

// The band of a distortion module: the high output of a fourth-order
// Linkwitz-Riley crossover at the low edge, fed into the low output of one at
// the high edge, for up to two channels.
//
// The arithmetic is that of juce::dsp::LinkwitzRileyFilter, operation for
// operation and in the same precision, so the samples are identical to a pair
// of those; but only the outputs that are used are computed, and the state is
// plain data the caller keeps in registers across a block and can compare
// and copy.
class BandCrossover
{
public:
    static constexpr int maxChannels = 2;

    // One crossover's coefficients.
    struct Edge
    {
        float g = 0.0f;
        float h = 0.0f;
        float r2PlusG = 0.0f; // sqrt(2) + g, as the framework forms it per sample
    };

    // The two cascaded second-order sections of each crossover, for one channel.
    struct ChannelState
    {
        std::array<float, 4> low{};
        std::array<float, 4> high{};
    };

    using State = std::array<ChannelState, maxChannels>;

    // Designs both crossovers for the rate; the edges must lie below its Nyquist frequency.
    void setEdges(double sampleRate, float lowHz, float highHz) noexcept
    {
        lowEdge = design(sampleRate, lowHz);
        highEdge = design(sampleRate, highHz);
    }

    void reset() noexcept { state = {}; }

    // One sample of one channel: the band, and the state advanced. The state
    // is passed in so that a block can run on a local copy.
    float processSample(ChannelState& s, float x) const noexcept
    {
        float aboveLowEdge = 0.0f;
        section(lowEdge, s.low, x, &aboveLowEdge);
        return section(highEdge, s.high, aboveLowEdge, nullptr);
    }

#if GRELVANE_SSE2
    // Two channels at once, channel c in lane c of each register: the same
    // operations on each lane as processSample(), so the same results.
    struct StereoState
    {
        __m128 low[4];
        __m128 high[4];
    };

    struct StereoEdge
    {
        __m128 g, h, r2PlusG;
    };

    StereoState loadStereo() const noexcept
    {
        StereoState s;
        for (std::size_t i = 0; i < 4; ++i)
        {
            s.low[i] = _mm_setr_ps(state[0].low[i], state[1].low[i], 0.0f, 0.0f);
            s.high[i] = _mm_setr_ps(state[0].high[i], state[1].high[i], 0.0f, 0.0f);
        }
        return s;
    }

    void storeStereo(const StereoState& s) noexcept
    {
        for (std::size_t i = 0; i < 4; ++i)
        {
            alignas(16) float low[4];
            alignas(16) float high[4];
            _mm_store_ps(low, s.low[i]);
            _mm_store_ps(high, s.high[i]);
            state[0].low[i] = low[0];
            state[1].low[i] = low[1];
            state[0].high[i] = high[0];
            state[1].high[i] = high[1];
        }
    }

    StereoEdge lowEdgeStereo() const noexcept
    {
        return stereo(lowEdge);
    }
    StereoEdge highEdgeStereo() const noexcept
    {
        return stereo(highEdge);
    }

    static __m128 processStereo(const StereoEdge& low, const StereoEdge& high, StereoState& s,
                                __m128 x) noexcept
    {
        __m128 aboveLowEdge;
        section(low, s.low, x, &aboveLowEdge);
        return section(high, s.high, aboveLowEdge, nullptr);
    }
#endif

    State& getState() noexcept
    {
        return state;
    }
    const State& getState() const noexcept
    {
        return state;
    }

    // Whether both crossovers have the same coefficients and, bit for bit, the
    // same state: then the same input gives the same band and state.
    bool matches(const BandCrossover& other) const noexcept
    {
        return sameBits(lowEdge, other.lowEdge) && sameBits(highEdge, other.highEdge) &&
               sameBits(state, other.state);
    }

    // Whether every value of the state is finite.
    bool isFinite() const noexcept;

private:
    static constexpr float r2 = static_cast<float>(1.4142135623730951); // sqrt(2), as the framework rounds it

    static Edge design(double sampleRate, float hz) noexcept;

    template <typename T>
    static bool sameBits(const T& a, const T& b) noexcept
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // Both second-order sections of one crossover. Returns the low output;
    // writes the high output (all-pass minus low) where asked.
    static float section(const Edge& e, std::array<float, 4>& s, float x, float* highOutput) noexcept
    {
        const float yH = (x - e.r2PlusG * s[0] - s[1]) * e.h;
        const float yB = e.g * yH + s[0];
        s[0] = e.g * yH + yB;
        const float yL = e.g * yB + s[1];
        s[1] = e.g * yB + yL;

        const float yH2 = (yL - e.r2PlusG * s[2] - s[3]) * e.h;
        const float yB2 = e.g * yH2 + s[2];
        s[2] = e.g * yH2 + yB2;
        const float yL2 = e.g * yB2 + s[3];
        s[3] = e.g * yB2 + yL2;

        if (highOutput != nullptr)
            *highOutput = yL - r2 * yB + yH - yL2;
        return yL2;
    }

#if GRELVANE_SSE2
    static StereoEdge stereo(const Edge& e) noexcept
    {
        return {_mm_set1_ps(e.g), _mm_set1_ps(e.h), _mm_set1_ps(e.r2PlusG)};
    }

    static __m128 section(const StereoEdge& e, __m128* s, __m128 x, __m128* highOutput) noexcept
    {
        const __m128 yH = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(e.r2PlusG, s[0])), s[1]), e.h);
        const __m128 yB = _mm_add_ps(_mm_mul_ps(e.g, yH), s[0]);
        s[0] = _mm_add_ps(_mm_mul_ps(e.g, yH), yB);
        const __m128 yL = _mm_add_ps(_mm_mul_ps(e.g, yB), s[1]);
        s[1] = _mm_add_ps(_mm_mul_ps(e.g, yB), yL);

        const __m128 yH2 = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(yL, _mm_mul_ps(e.r2PlusG, s[2])), s[3]), e.h);
        const __m128 yB2 = _mm_add_ps(_mm_mul_ps(e.g, yH2), s[2]);
        s[2] = _mm_add_ps(_mm_mul_ps(e.g, yH2), yB2);
        const __m128 yL2 = _mm_add_ps(_mm_mul_ps(e.g, yB2), s[3]);
        s[3] = _mm_add_ps(_mm_mul_ps(e.g, yB2), yL2);

        if (highOutput != nullptr)
            *highOutput = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(yL, _mm_mul_ps(_mm_set1_ps(r2), yB)), yH), yL2);
        return yL2;
    }
#endif

    Edge lowEdge;
    Edge highEdge;
    State state{};
};
