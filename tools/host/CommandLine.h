#pragma once

// What the command lines of our hosts share: the options every host reads
// (the bundle, parameters, state files, the audio to process), reading them,
// and a failure that ends the program with a message.

#include "tools/host/Rendering.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace grelvane::host
{
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail(const juce::String& message);

struct CommonOptions
{
    juce::File bundle;
    bool list = false;
    std::vector<std::pair<juce::String, juce::String>> settings;
    juce::File loadState, saveState, input, output;
    std::optional<Signal> signal;
    double frequency = 220.0;
    double levelDb = -6.0;
    double seconds = 3.0;
    std::optional<double> rate;
    int block = 512;
    std::optional<int> channels;

    bool hasAudio() const { return input != juce::File() || signal.has_value(); }
};

// Walks the options after the bundle, the first argument; every mistake fails
// with a message, the usage where it helps.
class Arguments
{
public:
    Arguments(juce::StringArray args, const char* usage);

    juce::File bundle() const { return resolve(args[0]); }

    // Moves to the next option; false after the last.
    bool next();
    const juce::String& option() const { return args[index]; }

    // The option's value, and that value read as a file or as a number.
    juce::String value();
    juce::File file();
    double number(double low, double high);

    // Reads the option into options when every host has it; false when not.
    bool readCommon(CommonOptions& options);

    [[noreturn]] void unknown() const;

private:
    static juce::File resolve(const juce::String& path);

    juce::StringArray args;
    const char* usage;
    int index = 0;
};

// The audio to process: the input file at the rate and channel count asked
// for, or the generated signal; empty, at the rate and count asked for (else
// 48 kHz stereo), without either.
struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 48000.0;
    int channels = 2;
};

Audio readAudio(const CommonOptions& options);

// A host's main: the arguments to body, a failure printed as "name: message"
// and exit status 1.
int runCommandLine(const char* name, int argc, char** argv,
                   const std::function<int(const juce::StringArray&)>& body);
} // namespace grelvane::host
