#include "midilearn/MidiLearnManager.h"

namespace
{
const juce::Identifier mappingsType{"MIDI_MAPPINGS"};
const juce::Identifier mapType{"MAP"};
const juce::Identifier ccProperty{"cc"};
const juce::Identifier channelProperty{"ch"};
const juce::Identifier paramProperty{"param"};

// A stored number is an int property (a tree built in memory) or its decimal
// text (a tree read from XML). Anything else, such as "7x" or "", is not a
// number: the text-to-int conversion would quietly make it a different one.
bool readStoredInt(const juce::var& value, int& result)
{
    if (value.isInt())
    {
        result = static_cast<int>(value);
        return true;
    }
    if (!value.isString())
        return false;

    const auto text = value.toString();
    if (text.isEmpty() || text.length() > 3 || !text.containsOnly("0123456789"))
        return false;

    result = text.getIntValue();
    return true;
}

bool isBindable(int cc, int channel)
{
    return cc >= 0 && cc < MidiLearnManager::numControllers && channel >= 1 &&
           channel <= MidiLearnManager::numChannels;
}
} // namespace

MidiLearnManager::MidiLearnManager(juce::AudioProcessorValueTreeState& parameterTree)
    : tree(parameterTree)
{
    startTimer(16);
}

MidiLearnManager::~MidiLearnManager()
{
    stopTimer();
}

void MidiLearnManager::processMidi(const juce::MidiBuffer& midi)
{
    const auto blockState = audioLearnState.load(std::memory_order_relaxed);

    for (const auto event : midi)
    {
        // Control changes only, complete and well formed: a short event would
        // be read past its end, a data byte with its top bit set would give a
        // value above 1.
        if (event.numBytes < 3)
            continue;
        const auto status = event.data[0];
        const auto cc = static_cast<int>(event.data[1]);
        const auto value = static_cast<int>(event.data[2]);
        if ((status & 0xF0) != 0xB0 || cc > 0x7F || value > 0x7F)
            continue;
        const auto channel = (status & 0x0F) + 1;

        if (blockState == WaitingForMidi)
        {
            // Only the first controller after learning started is captured, and
            // nothing moves a parameter until the state changes.
            if (!ccCaptured.load(std::memory_order_acquire))
            {
                capturedCC.store(cc, std::memory_order_relaxed);
                capturedChannel.store(channel, std::memory_order_relaxed);
                ccCaptured.store(true, std::memory_order_release);
            }
            continue;
        }

        if (auto* param = lookupTable[static_cast<size_t>(channel - 1)][static_cast<size_t>(cc)].load(
                std::memory_order_relaxed))
            pushChange(param, static_cast<float>(value) / 127.0f);
    }
}

void MidiLearnManager::pushChange(juce::RangedAudioParameter* param, float value) noexcept
{
    int start1, size1, start2, size2;
    pendingFifo.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return; // full: values are absolute positions, the next one restores the parameter

    pendingChanges[static_cast<size_t>(size1 > 0 ? start1 : start2)] = {param, value};
    pendingFifo.finishedWrite(1);
}

void MidiLearnManager::applyPendingChanges()
{
    int start1, size1, start2, size2;
    pendingFifo.prepareToRead(pendingFifo.getNumReady(), start1, size1, start2, size2);

    const auto apply = [this](int start, int size)
    {
        for (int i = start; i < start + size; ++i)
            if (const auto& change = pendingChanges[static_cast<size_t>(i)]; change.param != nullptr)
                change.param->setValueNotifyingHost(change.normalisedValue);
    };
    apply(start1, size1);
    apply(start2, size2);

    pendingFifo.finishedRead(size1 + size2);
}

void MidiLearnManager::timerCallback()
{
    applyPendingChanges();

    if (learnState == WaitingForMidi && ccCaptured.load(std::memory_order_acquire))
    {
        learnedCC = capturedCC.load(std::memory_order_relaxed);
        learnedChannel = capturedChannel.load(std::memory_order_relaxed);
        ccCaptured.store(false, std::memory_order_release);
        setLearnState(WaitingForControl);
    }
}

void MidiLearnManager::startLearning()
{
    ccCaptured.store(false, std::memory_order_release);
    learnedCC = -1;
    learnedChannel = -1;
    setLearnState(WaitingForMidi);
}

void MidiLearnManager::cancelLearning()
{
    ccCaptured.store(false, std::memory_order_release);
    setLearnState(Idle);
}

void MidiLearnManager::setLearnState(int state)
{
    learnState = state;
    audioLearnState.store(state, std::memory_order_relaxed);
    notifyStateChange();
}

void MidiLearnManager::notifyStateChange()
{
    if (onStateChange)
        onStateChange();
}

void MidiLearnManager::assignLearnedTo(const juce::String& paramID)
{
    if (learnedCC < 0 || paramID.isEmpty())
        return;

    {
        const juce::ScopedLock lock(stateLock);

        // One parameter per controller and one controller per parameter: the
        // newest binding replaces both kinds of earlier one and stands last.
        std::erase_if(mappings, [&](const Mapping& m)
                      { return (m.cc == learnedCC && m.channel == learnedChannel) || m.paramID == paramID; });
        mappings.push_back({learnedCC, learnedChannel, paramID});

        lastParamID = paramID;
        rebuildLookupTable();
        writeToState();
    }

    setLearnState(Assigned);
}

void MidiLearnManager::clearAllMappings()
{
    const juce::ScopedLock lock(stateLock);
    mappings.clear();
    rebuildLookupTable();
    writeToState();
}

void MidiLearnManager::rebuildLookupTable()
{
    // Built aside first, then published slot by slot: a controller arriving
    // meanwhile finds either its old or its new parameter, never an empty slot.
    std::array<std::array<juce::RangedAudioParameter*, numControllers>, numChannels> next{};

    for (const auto& m : mappings)
        if (isBindable(m.cc, m.channel))
            if (auto* param = tree.getParameter(m.paramID))
                next[static_cast<size_t>(m.channel - 1)][static_cast<size_t>(m.cc)] = param;

    for (size_t ch = 0; ch < next.size(); ++ch)
        for (size_t cc = 0; cc < next[ch].size(); ++cc)
            if (lookupTable[ch][cc].load(std::memory_order_relaxed) != next[ch][cc])
                lookupTable[ch][cc].store(next[ch][cc], std::memory_order_relaxed);
}

void MidiLearnManager::writeToState()
{
    if (auto old = tree.state.getChildWithName(mappingsType); old.isValid())
        tree.state.removeChild(old, nullptr);

    tree.state.appendChild(makeStateChild(mappings), nullptr);
}

juce::ValueTree MidiLearnManager::makeStateChild(const std::vector<Mapping>& mappingsToStore)
{
    juce::ValueTree child{mappingsType};
    for (const auto& m : mappingsToStore)
    {
        juce::ValueTree map{mapType};
        map.setProperty(ccProperty, m.cc, nullptr);
        map.setProperty(channelProperty, m.channel, nullptr);
        map.setProperty(paramProperty, m.paramID, nullptr);
        child.appendChild(map, nullptr);
    }
    return child;
}

std::optional<MidiLearnManager::Mapping>
MidiLearnManager::readStoredMapping(const juce::var& cc, const juce::var& channel,
                                    const juce::String& paramID,
                                    const juce::AudioProcessorValueTreeState& parameterTree)
{
    Mapping m;
    m.paramID = paramID;
    if (readStoredInt(cc, m.cc) && readStoredInt(channel, m.channel) && isBindable(m.cc, m.channel) &&
        parameterTree.getParameter(m.paramID) != nullptr)
        return m;
    return {};
}

void MidiLearnManager::readFromState()
{
    const juce::ScopedLock lock(stateLock);

    mappings.clear();

    for (const auto& entry : tree.state.getChildWithName(mappingsType))
    {
        if (static_cast<int>(mappings.size()) >= maxRestoredMappings)
            break;

        if (auto m = readStoredMapping(entry.getProperty(ccProperty), entry.getProperty(channelProperty),
                                       entry.getProperty(paramProperty).toString(), tree))
            mappings.push_back(std::move(*m));
    }

    rebuildLookupTable();
}
