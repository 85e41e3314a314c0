#pragma once

#include <array>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define GRELVANE_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__)
#define GRELVANE_CROSSOVER_INLINE inline __attribute__((always_inline))
#else
#define GRELVANE_CROSSOVER_INLINE inline
#endif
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
// plain data that a block keeps in registers, two channels side by side, and
// that can be compared and copied.
class BandCrossover
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numStates = 8; // two per second-order section, two sections per crossover

    // One crossover's coefficients.
    struct Edge
    {
        float g = 0.0f;
        float h = 0.0f;
        float r2PlusG = 0.0f; // sqrt(2) + g, as the framework forms it per sample
    };

    // One channel's state: the low edge's two sections, then the high edge's.
    using ChannelState = std::array<float, numStates>;

    // Designs both crossovers for the rate; the edges must lie below its Nyquist frequency.
    void setEdges(double sampleRate, float lowHz, float highHz) noexcept
    {
        lowEdge = design(sampleRate, lowHz);
        highEdge = design(sampleRate, highHz);
    }

    void reset() noexcept { state = {}; }

    ChannelState getChannelState(int channel) const noexcept
    {
        ChannelState s;
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = state.lanes[i][static_cast<std::size_t>(channel)];
        return s;
    }

    void setChannelState(int channel, const ChannelState& s) noexcept
    {
        for (std::size_t i = 0; i < s.size(); ++i)
            state.lanes[i][static_cast<std::size_t>(channel)] = s[i];
    }

    // One sample of one channel: the band, and the state advanced. The state
    // is passed in so that a block can run on a local copy.
    float processSample(ChannelState& s, float x) const noexcept
    {
        float aboveLowEdge = 0.0f;
        section(lowEdge, &s[0], x, &aboveLowEdge);
        return section(highEdge, &s[4], aboveLowEdge, nullptr);
    }

    // Takes over the other crossover's state (not its coefficients).
    void copyStateFrom(const BandCrossover& other) noexcept { state = other.state; }

    // Whether both crossovers have the same coefficients and, bit for bit, the
    // same state: then the same input gives the same band and state.
    bool matches(const BandCrossover& other) const noexcept
    {
        return std::memcmp(&lowEdge, &other.lowEdge, sizeof(Edge)) == 0 &&
               std::memcmp(&highEdge, &other.highEdge, sizeof(Edge)) == 0 &&
               std::memcmp(&state, &other.state, sizeof(State)) == 0;
    }

    // Whether every value of the state is finite.
    bool isFinite() const noexcept;

#if GRELVANE_SSE2
    // Two channels at once, channel c in lane c of each register: the same
    // operations on each lane as processSample(), so the same results.
    struct StereoState
    {
        __m128 values[numStates];
    };

    struct StereoEdge
    {
        __m128 g, h, r2PlusG;
    };

    StereoState loadStereo() const noexcept
    {
        StereoState s;
        for (std::size_t i = 0; i < numStates; ++i)
            s.values[i] = _mm_load_ps(state.lanes[i].data());
        return s;
    }

    void storeStereo(const StereoState& s) noexcept
    {
        for (std::size_t i = 0; i < numStates; ++i)
            _mm_store_ps(state.lanes[i].data(), s.values[i]);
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
        section(low, &s.values[0], x, &aboveLowEdge);
        return section(high, &s.values[4], aboveLowEdge, nullptr);
    }

    // Both crossovers of two channels in the four lanes of one register: the
    // low edge's in lanes 0 and 1, the high edge's in lanes 2 and 3, so that
    // one pass of the arithmetic advances both, each lane exactly as
    // processStereo() would. The high edge runs `lag` frames behind the low
    // one, on what the low edge gave then: fed the same frame, each frame's
    // two crossovers would form one long chain of dependent operations, which
    // the next frame would have to wait for.
    class Pipeline
    {
    public:
        static constexpr std::size_t lag = 3;

        // The low edge's outputs waiting for the high edge, frame i at i % 4.
        struct alignas(16) Waiting
        {
            std::array<std::array<float, 2>, 4> frames{};
            __m64* at(std::size_t i) noexcept { return reinterpret_cast<__m64*>(frames[i % 4].data()); }
        };
        static_assert(lag < 4);

        explicit Pipeline(const BandCrossover& c) noexcept
            : edges{pack(c.lowEdge.g, c.highEdge.g), pack(c.lowEdge.h, c.highEdge.h),
                    pack(c.lowEdge.r2PlusG, c.highEdge.r2PlusG)}
        {
            for (std::size_t i = 0; i < 4; ++i)
                s[i] = _mm_movelh_ps(_mm_load_ps(c.state.lanes[i].data()),
                                     _mm_load_ps(c.state.lanes[i + 4].data()));
        }

        void store(BandCrossover& c) const noexcept
        {
            const __m128 zero = _mm_setzero_ps();
            for (std::size_t i = 0; i < 4; ++i)
            {
                _mm_store_ps(c.state.lanes[i].data(), _mm_movelh_ps(s[i], zero));
                _mm_store_ps(c.state.lanes[i + 4].data(), _mm_movehl_ps(zero, s[i]));
            }
        }

        // Frame i (lanes 0 and 1 of x) into the low edge; the high edge waits.
        GRELVANE_CROSSOVER_INLINE void lowOnly(Waiting& waiting, __m128 x, std::size_t i) noexcept
        {
            const __m128 before[4] = {s[0], s[1], s[2], s[3]};
            _mm_storel_pi(waiting.at(i), step(x));
            for (std::size_t k = 0; k < 4; ++k)
                s[k] = _mm_shuffle_ps(s[k], before[k], _MM_SHUFFLE(3, 2, 1, 0));
        }

        // Frame m + lag (lanes 0 and 1 of x) into the low edge and frame m
        // into the high edge: the band of frame m, in lanes 0 and 1.
        GRELVANE_CROSSOVER_INLINE __m128 both(Waiting& waiting, __m128 x, std::size_t m) noexcept
        {
            const __m128 out = step(_mm_loadh_pi(x, waiting.at(m)));
            _mm_storel_pi(waiting.at(m + lag), out);
            return _mm_movehl_ps(_mm_setzero_ps(), out);
        }

        // Frame m into the high edge; the low edge waits.
        GRELVANE_CROSSOVER_INLINE __m128 highOnly(Waiting& waiting, std::size_t m) noexcept
        {
            const __m128 before[4] = {s[0], s[1], s[2], s[3]};
            const __m128 out = step(_mm_loadh_pi(_mm_setzero_ps(), waiting.at(m)));
            for (std::size_t k = 0; k < 4; ++k)
                s[k] = _mm_shuffle_ps(before[k], s[k], _MM_SHUFFLE(3, 2, 1, 0));
            return _mm_movehl_ps(_mm_setzero_ps(), out);
        }

    private:
        static __m128 pack(float low, float high) noexcept { return _mm_setr_ps(low, low, high, high); }

        // The low edge's high output in lanes 0 and 1, the high edge's low
        // output in lanes 2 and 3.
        GRELVANE_CROSSOVER_INLINE __m128 step(__m128 in) noexcept
        {
            __m128 highOutput;
            const __m128 lowOutput = section(edges, s, in, &highOutput);
            return _mm_shuffle_ps(highOutput, lowOutput, _MM_SHUFFLE(3, 2, 1, 0));
        }

        StereoEdge edges;
        __m128 s[4];
    };
#endif

private:
    static constexpr float r2 = static_cast<float>(1.4142135623730951); // sqrt(2), as the framework rounds it

    // Each state value for the two channels in lanes 0 and 1 (lanes 2 and 3
    // stay 0), as a register holds them.
    struct State
    {
        alignas(16) std::array<std::array<float, 4>, numStates> lanes{};
    };

    static Edge design(double sampleRate, float hz) noexcept;

    // Both second-order sections of one crossover, on the state s[0..3].
    // Returns the low output; writes the high output (all-pass minus low)
    // where asked.
    static float section(const Edge& e, float* s, float x, float* highOutput) noexcept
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
    State state;
};
