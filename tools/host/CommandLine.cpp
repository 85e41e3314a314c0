/*
 * Turns a host's command line into options and audio. runCommandLine collects the arguments after
 * the program name and runs the host's body. The body walks them with an Arguments object: next()
 * moves an index, value(), file() and number() consume an option's value, and readCommon is tried
 * before the host's own options. Every error is thrown through fail() as a Failure and is caught
 * only in runCommandLine, which prints it and returns 1. readAudio turns the parsed options into a
 * buffer, read from a WAV file or generated.
 */
#include "tools/host/CommandLine.h"

#include <iostream>

namespace grelvane::host
{
void fail(const juce::String& message)
{
    throw Failure{message};
}

Arguments::Arguments(juce::StringArray argsToUse, const char* usageText)
    : args(std::move(argsToUse))
    , usage(usageText)
{
    // The first argument must be the bundle; with no arguments, or an option in its place, the
    // usage is the whole message.
    if (args.isEmpty() || args[0].startsWith("-"))
        fail(usage);
}

juce::File Arguments::resolve(const juce::String& path)
{
    // Relative paths are taken from the working directory at the time of the call; an absolute
    // path passes through getChildFile as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

bool Arguments::next()
{
    // index starts at 0, the bundle, so the first call moves to the first option; with args
    // {bundle, --list} it returns true once, then false.
    return ++index < args.size();
}

juce::String Arguments::value()
{
    // The value is the argument after the option; consuming it moves index past it, so the next
    // call to next() does not read it as an option.
    if (index + 1 >= args.size())
        fail(option() + " needs a value");
    return args[++index];
}

juce::File Arguments::file()
{
    return resolve(value());
}

double Arguments::number(double low, double high)
{
    // The name is taken before value() moves the index, so the message still names the option
    // rather than its value.
    const auto& name = option();
    const auto text = value();
    const auto n = text.getDoubleValue();
    // getDoubleValue reads text it cannot parse as 0, so the character check is what rejects a
    // word such as "abc" for --level, whose range -200 .. 40 holds 0.
    if (!text.containsOnly("0123456789.-+e") || n < low || n > high)
        fail(name + " " + text + " is outside " + juce::String(low) + " .. " + juce::String(high));
    return n;
}

bool Arguments::readCommon(CommonOptions& options)
{
    const auto& arg = option();
    // Options a host reads itself fall through to false. Numeric ones are range-checked by
    // number(), and --block and --channels truncate toward zero, so --block 256.7 gives 256.
    if (arg == "--list")
        options.list = true;
    else if (arg == "--set")
    {
        const auto setting = value();
        // The split is at the last '=', so "mix=a=b" sets "mix=a" to "b"; both sides are trimmed.
        if (!setting.contains("="))
            fail("--set takes NAME=VALUE, not " + setting);
        options.settings.emplace_back(setting.upToLastOccurrenceOf("=", false, false).trim(),
                                      setting.fromLastOccurrenceOf("=", false, false).trim());
    }
    else if (arg == "--load-state")
        options.loadState = file();
    else if (arg == "--save-state")
        options.saveState = file();
    else if (arg == "--input")
        options.input = file();
    else if (arg == "--output")
        options.output = file();
    else if (arg == "--signal")
    {
        options.signal = signalFromName(value());
        // An empty result means the name was not recognised.
        if (!options.signal)
            fail("--signal takes sine, sweep or noise");
    }
    else if (arg == "--frequency")
        options.frequency = number(1.0, 100000.0);
    else if (arg == "--level")
        options.levelDb = number(-200.0, 40.0);
    else if (arg == "--seconds")
        options.seconds = number(0.001, 3600.0);
    else if (arg == "--rate")
        options.rate = number(8000.0, 768000.0);
    else if (arg == "--block")
        options.block = static_cast<int>(number(1.0, 65536.0));
    else if (arg == "--channels")
        options.channels = static_cast<int>(number(1.0, 2.0));
    else if (arg == "--help" || arg == "-h")
        fail(usage);
    else
        return false;
    // true means the option and any value were consumed; the caller moves on with next().
    return true;
}

void Arguments::unknown() const
{
    fail("unknown option " + option() + "\n" + usage);
}

Audio readAudio(const CommonOptions& options)
{
    Audio audio;
    // These defaults hold for a generated signal and for no audio at all: 48 kHz stereo unless
    // --rate or --channels say otherwise.
    audio.rate = options.rate.value_or(48000.0);
    audio.channels = options.channels.value_or(2);

    if (options.input != juce::File())
    {
        double fileRate = 0.0;
        juce::String error;
        if (!readWav(options.input, audio.samples, fileRate, error))
            fail(error);
        // A file keeps its own rate and at most two of its channels unless the options ask
        // otherwise; conform is then given the file's rate and the chosen rate and channel count.
        audio.rate = options.rate.value_or(fileRate);
        audio.channels = options.channels.value_or(juce::jmin(2, audio.samples.getNumChannels()));
        audio.samples = conform(audio.samples, fileRate, audio.rate, audio.channels);
    }
    else if (options.signal)
    {
        // The level's floor is the lowest --level takes.
        audio.samples = generateSignal(
            *options.signal, audio.rate, options.seconds, audio.channels,
            juce::Decibels::decibelsToGain(static_cast<float>(options.levelDb), -200.0f), options.frequency);
    }
    // With neither an input nor a signal the buffer stays empty; hasAudio() tells callers which
    // case they have.
    return audio;
}

int runCommandLine(const char* name, int argc, char** argv,
                   const std::function<int(const juce::StringArray&)>& body)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    try
    {
        return body(args);
    }
    catch (const Failure& failure)
    {
        std::cerr << name << ": " << failure.message << '\n';
        return 1;
    }
}
} // namespace grelvane::host
