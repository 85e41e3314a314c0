/*
 * Tests MidiLearnManager on a TreeProcessor: learning, binding, routing, the value queue, the
 * state tree and the audio thread's allocations. The audio thread's processMidi only captures or
 * queues, and timerCallback promotes a captured controller or applies queued values. Binding keeps
 * the mappings list and the tree's MIDI_MAPPINGS child in step, while readFromState reads that
 * child back without writing to it. Fixture joins a processor, its manager, a ChangeRecorder of
 * applied values and a count of onStateChange calls; most cases build a fresh Fixture so none
 * inherits another's queue or mappings.
 */
#include "tests/midilearn/MidiLearnTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <ostream>

using grelvane::test::bind;
using grelvane::test::ChangeRecorder;
using grelvane::test::controllers;
using grelvane::test::learn;
using grelvane::test::TreeProcessor;
using Mapping = MidiLearnManager::Mapping;
using Change = ChangeRecorder::Change;
using Bytes = std::vector<juce::uint8>;

// Gives googletest a readable form for Mapping values in failed EXPECT_EQ messages.
void PrintTo(const Mapping& m, std::ostream* os)
{
    *os << "{cc " << m.cc << ", ch " << m.channel << ", " << m.paramID << "}";
}

namespace grelvane::test
{
// Change belongs to grelvane::test, so its printer is declared in that namespace as well.
void PrintTo(const Change& c, std::ostream* os)
{
    *os << "{" << c.id << " " << c.value << "}";
}
} // namespace grelvane::test

namespace
{
// Adds each event's bytes as given, all at sample 0, so short or malformed messages reach the
// manager unchanged.
juce::MidiBuffer rawEvents(const std::vector<Bytes>& events)
{
    juce::MidiBuffer midi;
    for (const auto& e : events)
        midi.addEvent(e.data(), static_cast<int>(e.size()), 0);
    return midi;
}

juce::String singleLine(const juce::ValueTree& tree)
{
    // Single-line XML without a header makes the tree text comparable as one exact string.
    return tree.createXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

juce::ValueTree mappingsChild(TreeProcessor& processor)
{
    // Returns an invalid tree when the state has no such child, which the tests check with
    // isValid().
    return processor.parameters.state.getChildWithName("MIDI_MAPPINGS");
}

struct Fixture
{
    TreeProcessor processor;
    // The manager works on the processor's parameter tree and writes its mappings into that tree's
    // state.
    MidiLearnManager manager{processor.parameters};
    ChangeRecorder recorder{processor};
    int stateChanges = 0;

    Fixture()
    {
        // Counts callbacks so the tests can check which steps announce a change of learn state or
        // mappings.
        manager.onStateChange = [this] { ++stateChanges; };
    }

    // Sends every mapping's controller at full value, then lets the timer apply them.
    void sendFullValue(const std::vector<Mapping>& toSend)
    {
        juce::MidiBuffer midi;
        for (const auto& m : toSend)
            midi.addEvent(juce::MidiMessage::controllerEvent(m.channel, m.cc, 127), 0);
        // Cleared first, so only the values applied by this send are recorded.
        recorder.changes.clear();
        manager.processMidi(midi);
        manager.timerCallback();
    }
};
} // namespace

TEST(MidiLearnManager, LearningCapturesTheFirstWellFormedControllerAndMovesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Bytes>> blocks;
        int cc;
        int channel;
    };
    // The status byte's low nibble plus one is the channel: 0xB2 is a controller on channel 3 and
    // 0xBF one on channel 16. In the malformed case every controller before {0xBF, 127, 0} is
    // short or carries a data byte with its high bit set, so controller 127 on channel 16 is
    // captured.
    const Case cases[] = {
        {"first of two in one block", {{{0xB2, 74, 10}, {0xB0, 1, 127}}}, 74, 3},
        {"first of two blocks", {{{0xB0, 1, 127}}, {{0xB2, 74, 10}}}, 1, 1},
        {"other messages pass by",
         {{{0x90, 60, 100}, {0xE0, 0, 64}, {0xF8}, {0xF0, 0x7E, 0xB0, 0xF7}, {0xD0, 5}, {0xB5, 7, 1}}},
         7,
         6},
        {"short or malformed controllers are not controllers",
         {{{0xB0, 7}, {0xB1}, {0xB0, 0x80, 1}, {0xB0, 1, 0x90}, {0xBF, 127, 0}}},
         127,
         16},
        {"nothing to capture", {{{0x90, 60, 100}, {0xB0, 7}}}, -1, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A mapped controller is bound first, so the test can show that it moves nothing while
        // learning waits and routes again once a controller is captured.
        bind(f.manager, 1, 1, "m1drive");
        f.manager.startLearning();
        f.recorder.changes.clear();

        for (const auto& block : c.blocks)
            f.manager.processMidi(rawEvents(block));
        // The audio thread only stores the capture; learnedCC is still -1 until the timer runs.
        EXPECT_EQ(f.manager.learnedCC, -1) << "promoted only by the timer";

        f.manager.timerCallback();
        EXPECT_EQ(f.manager.learnedCC, c.cc);
        EXPECT_EQ(f.manager.learnedChannel, c.channel);
        // With no controller captured, learning keeps waiting for MIDI.
        EXPECT_EQ(f.manager.learnState,
                  c.cc < 0 ? MidiLearnManager::WaitingForMidi : MidiLearnManager::WaitingForControl);
        // In the first case {0xB0, 1, 127} is the mapped controller, yet it records no change
        // while learning.
        EXPECT_TRUE(f.recorder.changes.empty()) << "mapped controllers wait while learning";

        if (c.cc >= 0)
        {
            f.sendFullValue({{1, 1, "m1drive"}});
            EXPECT_EQ(f.recorder.changes, (std::vector<Change>{{"m1drive", 1.0f}}))
                << "a captured controller hands routing back";
        }
    }
}

TEST(MidiLearnManager, LearnProcedureStepsAndCallbacks)
{
    Fixture f;

    // With nothing learned, assigning does nothing: no callback, no mapping and no tree child.
    f.manager.assignLearnedTo("m1drive");
    EXPECT_EQ(f.stateChanges, 0) << "nothing learned yet";
    EXPECT_TRUE(f.manager.mappings.empty());
    EXPECT_FALSE(mappingsChild(f.processor).isValid());

    f.manager.startLearning();
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForMidi);
    EXPECT_EQ(f.stateChanges, 1);

    // A restart discards what the audio thread captured before it.
    f.manager.processMidi(controllers({{2, 5, 0}}));
    // The restart drops the capture of controller 5 on channel 2, so the timer finds nothing.
    // startLearning fires the callback again, which makes two.
    f.manager.startLearning();
    f.manager.timerCallback();
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForMidi);
    EXPECT_EQ(f.stateChanges, 2);

    f.manager.processMidi(controllers({{4, 21, 0}}));
    f.manager.timerCallback();
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForControl);
    EXPECT_EQ(f.stateChanges, 3);

    // An empty parameter ID is refused without a state change or a callback.
    f.manager.assignLearnedTo("");
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForControl);
    EXPECT_EQ(f.stateChanges, 3);

    f.manager.cancelLearning();
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::Idle);
    EXPECT_EQ(f.manager.learnedCC, 21) << "cancelling keeps the learned controller";
    EXPECT_EQ(f.stateChanges, 4);

    // The controller learned before the cancel is still kept, so assigning now binds controller 21
    // on channel 4.
    f.manager.assignLearnedTo("m2mix");
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::Assigned);
    EXPECT_EQ(f.manager.lastParamID, "m2mix");
    EXPECT_EQ(f.manager.mappings, (std::vector<Mapping>{{21, 4, "m2mix"}}));
    EXPECT_EQ(f.stateChanges, 5);

    // A new start clears the learned controller and channel but keeps the last assigned parameter
    // ID.
    f.manager.startLearning();
    EXPECT_EQ(f.manager.learnedCC, -1);
    EXPECT_EQ(f.manager.learnedChannel, -1);
    EXPECT_EQ(f.manager.lastParamID, "m2mix");

    f.manager.clearAllMappings();
    EXPECT_TRUE(f.manager.mappings.empty());
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::WaitingForMidi) << "clearing leaves the learn state";
    EXPECT_EQ(f.stateChanges, 6);

    // With the callback removed, setLearnState must still change the state without calling
    // anything.
    f.manager.onStateChange = nullptr;
    f.manager.setLearnState(MidiLearnManager::Idle);
    EXPECT_EQ(f.manager.learnState, MidiLearnManager::Idle);
}

TEST(MidiLearnManager, BindingReplacesEarlierBindingsOfTheControllerAndOfTheParameter)
{
    struct Case
    {
        const char* name;
        std::vector<Mapping> before;
        Mapping bound;
        std::vector<Mapping> after;
    };
    // Binding drops any earlier mapping with the same controller and channel, and any with the
    // same parameter, then appends the new one. In the second case {2, 1, "m1mix"} is removed and
    // {2, 1, "lowCut"} goes last.
    const Case cases[] = {
        {"controller and parameter both bound before",
         {{7, 1, "m1drive"}, {20, 1, "m2mix"}},
         {7, 1, "m2mix"},
         {{7, 1, "m2mix"}}},
        {"the others keep their order",
         {{1, 1, "m1drive"}, {2, 1, "m1mix"}, {3, 1, "m2drive"}},
         {2, 1, "lowCut"},
         {{1, 1, "m1drive"}, {3, 1, "m2drive"}, {2, 1, "lowCut"}}},
        {"the same controller on another channel stays",
         {{7, 2, "m1drive"}},
         {7, 1, "m1mix"},
         {{7, 2, "m1drive"}, {7, 1, "m1mix"}}},
        {"a parameter bound again drops its controller",
         {{5, 1, "tone"}, {6, 1, "m1drive"}},
         {9, 4, "tone"},
         {{6, 1, "m1drive"}, {9, 4, "tone"}}},
        {"the same binding again", {{0, 16, "m1drive"}}, {0, 16, "m1drive"}, {{0, 16, "m1drive"}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const auto& m : c.before)
            bind(f.manager, m.channel, m.cc, m.paramID);
        bind(f.manager, c.bound.channel, c.bound.cc, c.bound.paramID);

        EXPECT_EQ(f.manager.mappings, c.after);

        std::vector<Mapping> stored;
        // Reads the tree child back through its cc, ch and param properties, to compare it with
        // the manager's list.
        for (const auto& map : mappingsChild(f.processor))
            stored.push_back({map["cc"], map["ch"], map["param"].toString()});
        EXPECT_EQ(stored, c.after) << "the tree child follows the list";

        // Every controller ever bound: only the surviving bindings move anything.
        auto sent = c.before;
        sent.push_back(c.bound);
        std::vector<Change> expected;
        for (const auto& s : sent)
            for (const auto& a : c.after)
                if (a.cc == s.cc && a.channel == s.channel)
                    expected.push_back({a.paramID, 1.0f});
        f.sendFullValue(sent);
        EXPECT_EQ(f.recorder.changes, expected);
    }
}

TEST(MidiLearnManager, MappedControllersMoveTheirParametersAtTheNextTick)
{
    using Events = std::vector<Bytes>;
    struct Case
    {
        const char* name;
        Events events;
        std::vector<Change> expected;
    };
    std::vector<Change> twenty;
    Events twentyEvents;
    // Twenty values 0, 6 ... 114 on one controller, each expected as its own change at value /
    // 127, none merged into the last.
    for (int v = 0; v < 20; ++v)
    {
        twentyEvents.push_back({0xB0, 1, static_cast<juce::uint8>(v * 6)});
        twenty.push_back({"m1drive", static_cast<float>(v * 6) / 127.0f});
    }

    // {0xBF, 74, 127} is controller 74 on channel 16, bound to m2mix. The malformed events are a
    // short message, a value of 0xFF and a controller number of 0xCA, all with a high bit set
    // where data is due.
    const Case cases[] = {
        {"0, 64 and 127",
         {{0xB0, 1, 0}, {0xBF, 74, 127}, {0xB0, 1, 64}},
         {{"m1drive", 0.0f}, {"m2mix", 1.0f}, {"m1drive", 64.0f / 127.0f}}},
        {"unmapped controller or channel", {{0xB0, 2, 100}, {0xB1, 1, 100}, {0xBE, 74, 100}}, {}},
        {"other messages", {{0x90, 1, 100}, {0xE0, 1, 100}, {0xA0, 1, 100}, {0xC0, 1}}, {}},
        {"short or malformed controllers", {{0xB0, 1}, {0xB0, 1, 0xFF}, {0xBF, 0xCA, 127}}, {}},
        {"not coalesced", twentyEvents, twenty},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        bind(f.manager, 1, 1, "m1drive");
        bind(f.manager, 16, 74, "m2mix");
        f.recorder.changes.clear();

        f.manager.processMidi(rawEvents(c.events));
        // Values wait in the queue until the timer applies them on the message thread.
        EXPECT_TRUE(f.recorder.changes.empty()) << "the audio thread only queues";
        f.manager.timerCallback();
        EXPECT_EQ(f.recorder.changes, c.expected);
    }
}

TEST(MidiLearnManager, AFullQueueDropsTheNewestValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> ticks; // block sizes sent before each tick
        std::vector<int> applied;            // values applied at each tick
    };
    // Each tick applies at most 511 values however the blocks are split. A drained queue accepts
    // values again, and in the last case 300 + 400 + 511 values pass through, so the read and
    // write positions wrap around the ring.
    const Case cases[] = {
        {"600 in one block", {{600}}, {511}},
        {"600 over three blocks", {{200, 200, 200}}, {511}},
        {"a drained queue takes values again", {{600}, {5}}, {511, 5}},
        {"the ring wraps", {{300}, {400}, {511}}, {300, 400, 511}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        bind(f.manager, 3, 9, "tone");
        int next = 0;

        for (size_t t = 0; t < c.ticks.size(); ++t)
        {
            std::vector<Change> expected;
            int queued = 0;
            for (const int size : c.ticks[t])
            {
                juce::MidiBuffer midi;
                for (int i = 0; i < size; ++i, ++next)
                {
                    // Values cycle through 0..127, so each position has a known value. Across
                    // ticks "next" keeps counting: in the drained-queue case the second tick
                    // starts at 600 % 128 = 88.
                    const int value = next % 128;
                    midi.addEvent(juce::MidiMessage::controllerEvent(3, 9, value), i);
                    // "queued" counts across all blocks of one tick; only the first applied[t]
                    // values are expected, since the newest are dropped once the queue is full.
                    if (queued++ < c.applied[t])
                        expected.push_back({"tone", static_cast<float>(value) / 127.0f});
                }
                f.manager.processMidi(midi);
            }
            f.recorder.changes.clear();
            f.manager.timerCallback();
            EXPECT_EQ(f.recorder.changes, expected) << "tick " << t;
        }
    }
}

TEST(MidiLearnManager, TheTreeChildFollowsTheList)
{
    Fixture f;
    // A new instance writes no child until the mappings first change.
    EXPECT_FALSE(mappingsChild(f.processor).isValid()) << "a new instance has no child";

    // Clearing with no mappings still writes an empty child.
    f.manager.clearAllMappings();
    EXPECT_EQ(singleLine(mappingsChild(f.processor)), "<MIDI_MAPPINGS/>");

    bind(f.manager, 1, 7, "m2mix");
    bind(f.manager, 3, 74, "m1drive");
    auto& state = f.processor.parameters.state;
    // The written child is the last child of the state.
    const auto last = state.getChild(state.getNumChildren() - 1);
    EXPECT_EQ(singleLine(last), "<MIDI_MAPPINGS><MAP cc=\"7\" ch=\"1\" param=\"m2mix\"/>"
                                "<MAP cc=\"74\" ch=\"3\" param=\"m1drive\"/></MIDI_MAPPINGS>");

    // Only the first child of that type is replaced; the new one goes last.
    juce::ValueTree second{"MIDI_MAPPINGS"};
    second.setProperty("mark", 2, nullptr);
    state.appendChild(second, nullptr);
    f.manager.clearAllMappings();
    juce::StringArray children;
    for (const auto& child : state)
        if (child.hasType("MIDI_MAPPINGS"))
            children.add(singleLine(child));
    EXPECT_EQ(children, juce::StringArray({"<MIDI_MAPPINGS mark=\"2\"/>", "<MIDI_MAPPINGS/>"}));
}

TEST(MidiLearnManager, RestoringReadsTheFirstChildAndSkipsWhatCannotBeBound)
{
    struct Case
    {
        const char* name;
        const char* children; // XML appended to the state
        std::vector<Mapping> expected;
        std::vector<Mapping> send;
        std::vector<Change> moved;
    };
    // An entry is skipped when its controller is outside 0..127, its channel outside 1..16, an
    // attribute is missing or empty, the parameter ID is unknown or differently cased, or a number
    // is not a plain integer ("1x", "1.5", "0005", very large values). The "send" lists check that
    // none of these controllers moves anything.
    const Case cases[] = {
        {"no child", "", {}, {{7, 1, ""}}, {}},
        {"two bindings",
         R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m2mix"/><MAP cc="0" ch="16" param="tone"/></MIDI_MAPPINGS>)",
         {{7, 1, "m2mix"}, {0, 16, "tone"}},
         {{7, 1, ""}, {0, 16, ""}, {8, 1, ""}},
         {{"m2mix", 1.0f}, {"tone", 1.0f}}},
        {"one controller twice: the later one drives",
         R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/><MAP cc="7" ch="1" param="m2mix"/></MIDI_MAPPINGS>)",
         {{7, 1, "m1drive"}, {7, 1, "m2mix"}},
         {{7, 1, ""}},
         {{"m2mix", 1.0f}}},
        {"two controllers for one parameter",
         R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="m1drive"/><MAP cc="8" ch="2" param="m1drive"/></MIDI_MAPPINGS>)",
         {{7, 1, "m1drive"}, {8, 2, "m1drive"}},
         {{7, 1, ""}, {8, 2, ""}},
         {{"m1drive", 1.0f}, {"m1drive", 1.0f}}},
        {"entries that cannot be bound are skipped",
         R"(<MIDI_MAPPINGS>
              <MAP cc="128" ch="1" param="m1drive"/> <MAP cc="-1" ch="1" param="m1drive"/>
              <MAP cc="1" ch="0" param="m1drive"/> <MAP cc="1" ch="17" param="m1drive"/>
              <MAP ch="1" param="m1drive"/> <MAP cc="1" param="m1drive"/> <MAP cc="1" ch="1"/>
              <MAP cc="1" ch="1" param="nope"/> <MAP cc="1" ch="1" param="M1DRIVE"/>
              <MAP cc="1" ch="1" param=""/> <MAP cc="1x" ch="1" param="m1drive"/>
              <MAP cc="" ch="1" param="m1drive"/> <MAP cc="1" ch="1.5" param="m1drive"/>
              <MAP cc="0005" ch="1" param="m1drive"/> <MAP cc="4294967297" ch="1" param="m1drive"/>
              <MAP cc="2" ch="4294967297" param="m1drive"/>
              <MAP cc="9" ch="2" param="m1mix"/>
            </MIDI_MAPPINGS>)",
         {{9, 2, "m1mix"}},
         {{1, 1, ""}, {0, 1, ""}, {5, 1, ""}, {2, 1, ""}, {9, 2, ""}},
         {{"m1mix", 1.0f}}},
        {"children of any type",
         R"(<MIDI_MAPPINGS><OTHER cc="5" ch="1" param="m1drive"/></MIDI_MAPPINGS>)",
         {{5, 1, "m1drive"}},
         {{5, 1, ""}},
         {{"m1drive", 1.0f}}},
        {"only the first child",
         R"(<MIDI_MAPPINGS><MAP cc="5" ch="1" param="m1drive"/></MIDI_MAPPINGS>
            <MIDI_MAPPINGS><MAP cc="6" ch="1" param="m1mix"/></MIDI_MAPPINGS>)",
         {{5, 1, "m1drive"}},
         {{5, 1, ""}, {6, 1, ""}},
         {{"m1drive", 1.0f}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Bound before the restore, so each case also shows that the earlier binding is dropped:
        // in "no child", controller 7 on channel 1 no longer moves m1mix.
        bind(f.manager, 1, 7, "m1mix"); // replaced by whatever the state holds

        // The state as a host hands it back: parameters, then whatever children it carries.
        auto restored = f.processor.parameters.copyState();
        // Removes the child the bind wrote, so only the case's XML supplies mappings.
        restored.removeChild(restored.getChildWithName("MIDI_MAPPINGS"), nullptr);
        // Wrapped in <X> so that several top-level elements, as in the last case, parse as one
        // document.
        const auto extra = juce::parseXML(juce::String("<X>") + c.children + "</X>");
        for (auto* element : extra->getChildIterator())
            restored.appendChild(juce::ValueTree::fromXml(*element), nullptr);
        f.processor.parameters.replaceState(restored);
        const auto before = singleLine(f.processor.parameters.state);
        const auto stateChanges = f.stateChanges;

        f.manager.readFromState();

        EXPECT_EQ(f.manager.mappings, c.expected);
        // Restoring neither rewrites the tree nor fires the callback, yet it leaves the learn
        // state at Assigned.
        EXPECT_EQ(singleLine(f.processor.parameters.state), before) << "nothing is written back";
        EXPECT_EQ(f.stateChanges, stateChanges);
        EXPECT_EQ(f.manager.learnState, MidiLearnManager::Assigned);
        f.sendFullValue(c.send);
        EXPECT_EQ(f.recorder.changes, c.moved);
    }
}

TEST(MidiLearnManager, RestoringKeepsNoMoreEntriesThanControllersAndChannels)
{
    Fixture f;
    juce::ValueTree child{"MIDI_MAPPINGS"};
    // Each entry gets a distinct controller and channel pair: controller i % 128 on channel 1 + (i
    // / 128) % 16. The first maxRestoredMappings entries name m1drive and the 100 past the limit
    // name m2mix.
    for (int i = 0; i < MidiLearnManager::maxRestoredMappings + 100; ++i)
    {
        juce::ValueTree map{"MAP"};
        map.setProperty("cc", i % 128, nullptr);
        map.setProperty("ch", 1 + (i / 128) % 16, nullptr);
        map.setProperty("param", i < MidiLearnManager::maxRestoredMappings ? "m1drive" : "m2mix", nullptr);
        child.appendChild(map, nullptr);
    }
    f.processor.parameters.state.appendChild(child, nullptr);

    f.manager.readFromState();

    ASSERT_EQ(f.manager.mappings.size(), static_cast<size_t>(MidiLearnManager::maxRestoredMappings));
    // The last kept entry is controller 127 on channel 16 with m1drive, so none of the m2mix
    // entries past the limit were kept.
    EXPECT_EQ(f.manager.mappings.back(), (Mapping{127, 16, "m1drive"}));
}

TEST(MidiLearnManager, MappingsSurviveTheStateTextIntoAFreshInstance)
{
    juce::String saved;
    {
        Fixture f;
        bind(f.manager, 1, 7, "m2mix");
        bind(f.manager, 16, 127, "lowCut");
        // The whole state, including its MIDI_MAPPINGS child, goes through text and back, as a
        // host's saved session would.
        saved = f.processor.parameters.copyState().createXml()->toString(
            juce::XmlElement::TextFormat().singleLine());
    }

    Fixture fresh;
    fresh.processor.parameters.replaceState(juce::ValueTree::fromXml(saved));
    fresh.manager.readFromState();

    // The restored list keeps the order of binding.
    EXPECT_EQ(fresh.manager.mappings, (std::vector<Mapping>{{7, 1, "m2mix"}, {127, 16, "lowCut"}}));
    fresh.sendFullValue(fresh.manager.mappings);
    EXPECT_EQ(fresh.recorder.changes, (std::vector<Change>{{"m2mix", 1.0f}, {"lowCut", 1.0f}}));
}

TEST(MidiLearnManager, TheAudioThreadNeitherAllocatesNorChangesTheBuffer)
{
    if (!grelvane::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is unavailable in this build";

    Fixture f;
    bind(f.manager, 1, 1, "m1drive");
    juce::MidiBuffer full;
    // 600 events overfill the queue, so the dropping path runs inside the counted call as well.
    for (int i = 0; i < 600; ++i)
        full.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), i);
    const auto learning = controllers({{2, 3, 4}, {1, 1, 5}});
    // A copy of the buffer's raw bytes, compared at the end to show that processMidi leaves the
    // buffer unchanged.
    const auto fullBytes = full.data;

    // Counts only allocations made while "work" runs; every buffer is built beforehand, outside
    // the counter.
    const auto allocationsIn = [](auto&& work)
    {
        grelvane::test::ScopedAllocationCounter counter;
        work();
        return counter.count();
    };
    EXPECT_EQ(allocationsIn([&] { f.manager.processMidi(full); }), 0u) << "queue filled, then dropping";
    // Learning is started outside the counter, so only the audio thread's capture is measured.
    f.manager.startLearning();
    EXPECT_EQ(allocationsIn([&] { f.manager.processMidi(learning); }), 0u) << "capture";
    EXPECT_EQ(full.data, fullBytes);
}
