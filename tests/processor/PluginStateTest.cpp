/*
 * Tests the reading of saved state blobs and the processor's save and restore built on it. A blob
 * is a four-byte magic, a 32-bit length, the XML text and a trailing zero byte; makeBlob builds
 * one around any text, with an optional forged length. readStateBlob must refuse damaged headers,
 * malformed UTF-8, bad references and names, document types, and too much depth or text, and must
 * return the element otherwise. setStateInformation must leave parameters, engine and saved bytes
 * untouched when a blob is refused. When a blob is accepted, every value must be clamped or
 * defaulted, only known parameters and mappings kept, and the next save must restore to the same
 * state.
 */
#include "processor/PluginState.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using grelvane::readStateBlob;

// A blob around the given text; the length field is the text's length unless given.
juce::MemoryBlock makeBlob(const std::string& text, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryOutputStream out;
    // writeInt stores little-endian, the byte order the fresh-save test reads the length in.
    out.writeInt(static_cast<int>(grelvane::stateBlobMagic));
    // A forged length lets a test declare more or less text than follows; by default it counts the
    // text without the trailing zero.
    out.writeInt(static_cast<int>(lengthField.value_or(static_cast<juce::uint32>(text.size()))));
    out.write(text.data(), text.size());
    // The trailing zero ends the block, as in the processor's own saves, whose size is the text
    // length plus nine.
    out.writeByte(0);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> read(const juce::MemoryBlock& blob)
{
    // Passes the block's real size, so only the length field can disagree with the data.
    return readStateBlob(blob.getData(), static_cast<int>(blob.getSize()));
}

std::string nested(int depth)
{
    // Writes depth opening tags and then depth closing tags, so nested(2) is one a element inside
    // another and the depth equals the argument.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// A minimal accepted text with a declaration, a PARAMETERS root and one PARAM; the refusal cases
// damage it, and the long-length test reads its value 12.0.
const std::string validText =
    R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="m1drive" value="12.0"/></PARAMETERS>)";
} // namespace

TEST(StateBlob, ReadsTheElementOfAWrittenBlob)
{
    juce::XmlElement element("PARAMETERS");
    element.createNewChildElement("PARAM")->setAttribute("id", "m1drive");
    juce::MemoryBlock blob;
    // Written by JUCE's own binary writer, so the reader must accept that format and not only the
    // blobs makeBlob builds.
    juce::AudioProcessor::copyXmlToBinary(element, blob);

    const auto xml = read(blob);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->isEquivalentTo(&element, false));
}

TEST(StateBlob, RefusesWhatIsNoStateBlob)
{
    const auto valid = makeBlob(validText);
    auto wrongMagic = valid;
    // Byte 3 is the last byte of the magic, so only the header is wrong while length and text stay
    // valid.
    static_cast<char*>(wrongMagic.getData())[3] = '?';

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Each case breaks one rule and must give null: the magic, the length field, UTF-8 encoding,
    // references, entities, names, quoting, an attribute given twice, processing instructions in
    // content, binary attributes, a document type, an unterminated comment, depth and size.
    // Lengths of 0 or ending inside the text are refused, and so are lengths with the top bit set,
    // which are negative as a signed int. The depth case is one level past maxStateDepth. The size
    // case puts maxStateTextBytes characters in one attribute, so the markup around it takes the
    // text over the limit.
    std::vector<Case> cases{
        {"wrong magic", wrongMagic},
        {"length 0", makeBlob(validText, 0u)},
        {"length ending inside the text",
         makeBlob(validText, static_cast<juce::uint32>(validText.size() - 16))},
        {"length with its top bit set", makeBlob(validText, 0x80000000u)},
        {"length -1", makeBlob(validText, 0xffffffffu)},
        {"no XML", makeBlob("this is not XML")},
        {"empty text", makeBlob("")},
        {"invalid UTF-8", makeBlob("<PARAMETERS a=\"\xff\xfe\"/>")},
        {"UTF-8 cut short at the end", makeBlob("<PARAMETERS a=\"\xe2\x82")},
        {"bad third byte of three", makeBlob("<PARAMETERS a=\"\xe2\x82x\"/>")},
        {"bad third byte of four", makeBlob("<PARAMETERS a=\"\xf0\x90x\x80\"/>")},
        {"encoded surrogate", makeBlob("<PARAMETERS a=\"\xed\xa0\x80\"/>")},
        {"overlong digit in two bytes", makeBlob("<PARAMETERS a=\"1\xc0\xb2\"/>")},
        {"overlong digit in three bytes", makeBlob("<PARAMETERS a=\"1\xe0\x80\xb2\"/>")},
        {"overlong digit in four bytes", makeBlob("<PARAMETERS a=\"1\xf0\x80\x80\xb2\"/>")},
        {"code point above U+10FFFF", makeBlob("<PARAMETERS a=\"\xf4\x90\x80\x80\"/>")},
        {"lead byte F5", makeBlob("<PARAMETERS a=\"\xf5\x80\x80\x80\"/>")},
        {"continuation byte alone", makeBlob("<PARAMETERS a=\"\x80\"/>")},
        {"unknown entity", makeBlob("<PARAMETERS a=\"&foo;\"/>")},
        {"unterminated hexadecimal reference", makeBlob("<PARAMETERS a=\"&#x41")},
        {"empty hexadecimal reference", makeBlob("<PARAMETERS a=\"&#x;\"/>")},
        {"surrogate reference", makeBlob("<PARAMETERS a=\"&#xD800;\"/>")},
        {"reference beyond Unicode", makeBlob("<PARAMETERS a=\"&#1114112;\"/>")},
        {"non-digit in a decimal reference", makeBlob("<PARAMETERS a=\"&#1a;\"/>")},
        {"self-referencing entity",
         makeBlob("<!DOCTYPE PARAMETERS [<!ENTITY e \"&e;\">]><PARAMETERS>&e;</PARAMETERS>")},
        {"elements nested too deeply", makeBlob(nested(grelvane::maxStateDepth + 1))},
        {"invalid element name", makeBlob("<PARAMETERS><1st/></PARAMETERS>")},
        {"invalid attribute name", makeBlob("<PARAMETERS -a=\"1\"/>")},
        {"non-ASCII name", makeBlob("<PARAMETERS \xc3\xa9=\"1\"/>")},
        {"unquoted attribute", makeBlob("<PARAMETERS a=1/>")},
        {"attribute given twice",
         makeBlob("<PARAMETERS><PARAM id=\"m1drive\" value=\"5\" value=\"7\"/></PARAMETERS>")},
        {"attribute given twice in an open element",
         makeBlob("<PARAMETERS a=\"1\" b=\"2\" a=\"3\"></PARAMETERS>")},
        {"processing instruction ahead of text", makeBlob("<PARAMETERS><?pi?>x</PARAMETERS>")},
        {"processing instruction ahead of blanks, a comment and a reference",
         makeBlob("<PARAMETERS>x<?pi?> <!-- c -->&amp;<PARAM/></PARAMETERS>")},
        {"binary attribute of negative size", makeBlob("<PARAMETERS base64:data=\"-6.AAAA\"/>")},
        {"binary attribute larger than its text", makeBlob("<PARAMETERS base64:data=\"2000000000.AAAA\"/>")},
        {"binary attribute with a reference", makeBlob("<PARAMETERS base64:data=\"9&#46;AAAA\"/>")},
        {"document type", makeBlob("<!DOCTYPE PARAMETERS><PARAMETERS/>")},
        {"unterminated comment", makeBlob("<PARAMETERS/><!-- ")},
        {"text too long",
         makeBlob("<PARAMETERS a=\"" + std::string(grelvane::maxStateTextBytes, 'x') + "\"/>")},
    };
    // Sizes 0 to 8 cut the blob anywhere up to the end of the magic and length, so no text
    // follows.
    for (int size = 0; size <= 8; ++size)
        cases.push_back({"short blob", juce::MemoryBlock(valid.getData(), static_cast<std::size_t>(size))});

    for (const auto& c : cases)
        EXPECT_EQ(read(c.blob), nullptr) << c.what;

    // A null pointer and a negative size are both refused.
    EXPECT_EQ(readStateBlob(nullptr, 100), nullptr);
    EXPECT_EQ(readStateBlob(valid.getData(), -5), nullptr);
}

TEST(StateBlob, ALengthBeyondTheDataIsCutToTheData)
{
    // A length of a million against about a hundred bytes of text still reads the whole element.
    const auto xml = read(makeBlob(validText, 1000000u));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByName("PARAM")->getStringAttribute("value"), "12.0");
}

TEST(StateBlob, DecodesThePredefinedAndNumericReferences)
{
    // Besides the five predefined entities, decimal references and both &#x and &#X hexadecimal
    // forms are decoded, and so is the uppercase &AMP;: 65, 0x42 and 0x43 give A, B and C.
    const auto xml = read(makeBlob("<PARAMETERS a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;&AMP;\"/>"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("a"), "&<>\"'ABC&");
}

TEST(StateBlob, DropsTextContent)
{
    // Root text, the text inside PARAM and the CDATA section are all dropped, leaving one PARAM
    // child with no children of its own.
    const auto xml = read(makeBlob("<PARAMETERS>x<PARAM id=\"tone\">y<![CDATA[z]]></PARAM></PARAMETERS>"));
    ASSERT_NE(xml, nullptr);
    ASSERT_EQ(xml->getNumChildElements(), 1);
    EXPECT_EQ(xml->getChildElement(0)->getNumChildElements(), 0);
}

TEST(StateBlob, ReadsEverythingAWrittenStateCanHold)
{
    // The deepest nesting accepted, comments, processing instructions, CDATA,
    // binary data as a value tree writes it, and as many elements as a long
    // list of MIDI mappings brings.
    std::string mappings;
    // 2100 mappings with cc cycling through 0 to 127, more than the 2048 a restore keeps in a
    // later test; the reader must still take them all.
    for (int i = 0; i < 2100; ++i)
        mappings += "<MAP cc=\"" + std::to_string(i % 128) + "\" ch='1' param=\"m1drive\"/>";
    juce::ValueTree binary("PARAMETERS");
    // createXml writes a MemoryBlock property as a base64: attribute holding a size, a dot and the
    // data, the form the binary cases above damage.
    binary.setProperty("data", juce::MemoryBlock("\x01\x02\x03\xff\x00", 5), nullptr);
    // A base64: attribute whose value has no dot is not treated as binary data and must still be
    // read.
    binary.setProperty("base64:text", "no dot, so no binary data", nullptr);
    // The texts: a value tree with binary data, nesting exactly at maxStateDepth, comments,
    // processing instructions and CDATA around elements and after the root, a long mapping list,
    // and UTF-8 at the edges of its ranges.
    const std::string texts[] = {
        binary.createXml()->toString(juce::XmlElement::TextFormat().singleLine()).toStdString(),
        nested(grelvane::maxStateDepth),
        "<?xml version=\"1.0\"?><!-- note --><PARAMETERS a = \"x > y\" b='\"'><?pi?><![CDATA[<x>]]>text"
        "<PARAM/><?pi?> <!-- c --><?pi?><PARAM/></PARAMETERS><?pi?>x",
        "<PARAMETERS><MIDI_MAPPINGS>" + mappings + "</MIDI_MAPPINGS></PARAMETERS>",
        // The edges of well-formed UTF-8: U+D7FF, U+E000, U+FFFF, U+10000, U+10FFFF.
        "<PARAMETERS a=\"\xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\"/>",
    };
    for (const auto& text : texts)
        EXPECT_NE(read(makeBlob(text)), nullptr) << text.substr(0, 80);
}

namespace
{
using grelvane::test::allPlainValues;
using grelvane::test::changeEveryParameter;
using grelvane::test::plainValue;
using grelvane::test::setPlain;

juce::MemoryBlock saveState(KSGrelvaneAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    return blob;
}

void restore(KSGrelvaneAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
}

// Wraps children in the same declaration and root the processor writes, so a restore sees text
// shaped like its own saves.
std::string paramsText(const std::string& children)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)" + children + "</PARAMETERS>";
}

// Every value of the parameter tree and of the engine that a restore can touch.
struct Snapshot
{
    // Plain values of all 42 parameters in the processor's order.
    std::vector<float> parameters;
    // What the engine runs with: lowCut, highCut, tone, focus and the oversampling factor, then
    // six values per module, 41 in all.
    std::vector<float> engine;

    explicit Snapshot(KSGrelvaneAudioProcessor& p)
        : parameters(allPlainValues(p))
    {
        const auto& e = p.engine;
        engine = {e.getLowCut(), e.getHighCut(), e.getTone(), e.getFocus(),
                  static_cast<float>(e.getOversamplingFactor())};
        for (int m = 0; m < 6; ++m)
        {
            const auto [low, high] = e.getModuleBand(m);
            for (const float v : {e.getModuleDrive(m), e.getModuleMix(m), e.getModuleOutput(m), low, high,
                                  static_cast<float>(e.getModuleModel(m))})
                engine.push_back(v);
        }
    }

    // A defaulted comparison, so two snapshots match only if every value in both lists is exactly
    // equal.
    bool operator==(const Snapshot&) const = default;
};

// Fails at the first parameter whose plain value is not finite or lies outside its range, then
// requires every engine value to be finite. An ASSERT here returns only from this helper, so the
// caller's loop goes on after a failure.
void expectFiniteAndInRange(KSGrelvaneAudioProcessor& p, const std::string& what)
{
    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*parameter);
        const auto value = plainValue(p, ranged.paramID);
        const auto& range = ranged.getNormalisableRange();
        ASSERT_TRUE(std::isfinite(value)) << what << " " << ranged.paramID;
        ASSERT_GE(value, range.start) << what << " " << ranged.paramID;
        ASSERT_LE(value, range.end) << what << " " << ranged.paramID;
        // The normalised value the host sees must be finite too.
        ASSERT_TRUE(std::isfinite(ranged.getValue())) << what << " " << ranged.paramID;
    }
    for (const float v : Snapshot(p).engine)
        ASSERT_TRUE(std::isfinite(v)) << what;
}
} // namespace

TEST(ProcessorState, AFreshInstanceWritesTheBinaryContainer)
{
    KSGrelvaneAudioProcessor p;
    // The block starts with earlier content; the magic must still be at byte 0 below, so the save
    // replaces what was there rather than appending to it.
    juce::MemoryBlock blob("earlier content", 15);
    p.getStateInformation(blob);

    const auto* bytes = static_cast<const juce::uint8*>(blob.getData());
    const auto size = blob.getSize();
    ASSERT_GT(size, 9u);
    // The magic occupies bytes 0 to 3.
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    // The length counts the text only: the block is 4 magic + 4 length + text + 1 trailing zero,
    // so the text length is size - 9.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), size - 9);
    EXPECT_EQ(bytes[size - 1], 0);

    const std::string text(reinterpret_cast<const char*>(bytes + 8), size - 9);
    // rfind from position 0 can only match at the start, so the text must begin with the
    // declaration, a space and the root.
    EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)", 0), 0u) << text;
    // The whole document is written on a single line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    const auto xml = juce::parseXML(juce::String(text));
    ASSERT_NE(xml, nullptr);
    // One PARAM per parameter, and a fresh instance writes no mapping list.
    EXPECT_EQ(xml->getNumChildElements(), 42);
    // Oversample is saved as its plain index 1, not as the normalised 0.5.
    EXPECT_EQ(xml->getChildByAttribute("id", "oversample")->getDoubleAttribute("value"), 1.0);
}

TEST(ProcessorState, ARoundTripRestoresEveryParameterAndTheEngineBeforeAnyPrepare)
{
    KSGrelvaneAudioProcessor source;
    // Moves every parameter off its default so the restore has values to carry.
    changeEveryParameter(source);
    const auto saved = saveState(source);
    const auto expected = allPlainValues(source);

    KSGrelvaneAudioProcessor fresh;
    // A call with another argument leaves different values, which the next line confirms, so the
    // restore must change them all.
    changeEveryParameter(fresh, 0.31f);
    ASSERT_NE(allPlainValues(fresh), expected);
    restore(fresh, saved);

    // Frequencies pass through the logarithmic mapping on the way in: equal to
    // the last bit or so.
    const auto restored = allPlainValues(fresh);
    ASSERT_EQ(restored.size(), expected.size());
    // The tolerance is one part in a million of each value, so a value of 0 must match exactly.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(restored[i], expected[i], std::abs(expected[i]) * 1e-6f) << i;

    // The engine has the restored values although the processor was never prepared.
    grelvane::test::expectEngineHoldsEveryRoutedValue(fresh, "restored");
}

TEST(ProcessorState, IgnoredBlobsChangeNothing)
{
    const auto valid = makeBlob(paramsText(R"(<PARAM id="m1drive" value="20.0"/>)"));
    // Each case must be refused by the processor: a header fault, text that is not XML, a root
    // other than PARAMETERS, an unknown entity, or nesting one level too deep, since the root adds
    // a level to nested(maxStateDepth).
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        {"length 0", makeBlob(paramsText(""), 0u)},
        {"length with its top bit set", makeBlob(paramsText(""), 0x80000001u)},
        {"not XML", makeBlob("{\"m1drive\": 20}")},
        {"another root element", makeBlob(R"(<STATE><PARAM id="m1drive" value="20.0"/></STATE>)")},
        {"unknown entity", makeBlob(paramsText(R"(<PARAM id="m1drive" value="&x;"/>)"))},
        {"elements nested too deeply", makeBlob(paramsText(nested(grelvane::maxStateDepth)))},
    };
    auto wrongMagic = valid;
    // Byte 0 of the magic is changed.
    static_cast<char*>(wrongMagic.getData())[0] = 'W';
    cases.emplace_back("wrong magic", wrongMagic);
    // Blobs cut to 0 to 8 bytes end before any text.
    for (int size = 0; size <= 8; ++size)
        cases.emplace_back("short", juce::MemoryBlock(valid.getData(), static_cast<std::size_t>(size)));

    KSGrelvaneAudioProcessor p;
    // Prepared first, so the snapshot holds the engine values of a prepared processor.
    p.prepareToPlay(48000.0, 256);
    changeEveryParameter(p);
    const Snapshot before(p);
    // The saved bytes before any refused restore; after each case the next save must match them
    // byte for byte.
    const auto stateBefore = saveState(p);

    for (const auto& [what, blob] : cases)
    {
        // All cases run on the same processor, so a refused blob that changed anything would also
        // show in every later case.
        restore(p, blob);
        EXPECT_TRUE(Snapshot(p) == before) << what;
        EXPECT_EQ(saveState(p), stateBefore) << what;
    }
    // A null pointer with a positive size is ignored too.
    p.setStateInformation(nullptr, 64);
    EXPECT_TRUE(Snapshot(p) == before);
}

TEST(ProcessorState, TheRootNameIgnoresLetterCase)
{
    KSGrelvaneAudioProcessor p;
    // The root is written in lower case and the value is still taken.
    restore(p, makeBlob(R"(<parameters><PARAM id="m2out" value="-12.0"/></parameters>)"));
    EXPECT_FLOAT_EQ(plainValue(p, "m2out"), -12.0f);
    // The engine holds the output as a gain: -12 dB is decibelsToGain(-12), about 0.251.
    EXPECT_FLOAT_EQ(p.engine.getModuleOutput(1), juce::Decibels::decibelsToGain(-12.0f));
}

TEST(ProcessorState, ParametersABlobDoesNotListKeepTheirValues)
{
    struct Case
    {
        const char* what;
        const char* children;
        float m1drive; // set to 12 before the restore
    };
    // From m1drive at 12: a missing PARAM keeps 12, a PARAM without a value takes the default 0,
    // the last of two PARAMs wins, and 12.04 stays at 12.
    const Case cases[] = {
        {"not listed", R"(<PARAM id="m2out" value="-12.0"/>)", 12.0f},
        {"listed without a value", R"(<PARAM id="m2out" value="-12.0"/><PARAM id="m1drive"/>)", 0.0f},
        {"listed", R"(<PARAM id="m2out" value="-12.0"/><PARAM id="m1drive" value="6.0"/>)", 6.0f},
        {"listed twice, the last counts",
         R"(<PARAM id="m2out" value="-12.0"/><PARAM id="m1drive" value="3.0"/><PARAM id="m1drive" value="6.0"/>)",
         6.0f},
        // Off the parameter's steps, nearest the one it holds: the parameter
        // does not move, so the value stored by the restore is what is saved.
        {"listed off its steps", R"(<PARAM id="m2out" value="-12.0"/><PARAM id="m1drive" value="12.04"/>)",
         12.0f},
    };
    for (const auto& c : cases)
    {
        KSGrelvaneAudioProcessor p;
        p.prepareToPlay(48000.0, 64);
        setPlain(p, "m1drive", 12.0f);
        saveState(p); // as a host would: the tree is left with nothing to write back at the next save
        restore(p, makeBlob(paramsText(c.children)));
        EXPECT_FLOAT_EQ(plainValue(p, "m2out"), -12.0f) << c.what;
        EXPECT_FLOAT_EQ(plainValue(p, "m1drive"), c.m1drive) << c.what;
        // The engine holds the drive as a gain, so 6 dB is expected as decibelsToGain(6), about
        // 1.995.
        EXPECT_FLOAT_EQ(p.engine.getModuleDrive(0), juce::Decibels::decibelsToGain(c.m1drive)) << c.what;

        // What the processor runs with is what it saves.
        const auto saved = saveState(p);
        const auto xml = readStateBlob(saved.getData(), static_cast<int>(saved.getSize()));
        ASSERT_NE(xml, nullptr);
        // Each saved PARAM value, read back as a float, equals the processor's plain value
        // exactly.
        for (const auto* element : xml->getChildWithTagNameIterator("PARAM"))
            EXPECT_EQ(static_cast<float>(element->getDoubleAttribute("value")),
                      plainValue(p, element->getStringAttribute("id")))
                << c.what << " " << element->getStringAttribute("id");
        KSGrelvaneAudioProcessor fresh;
        restore(fresh, saved);
        // A fresh instance restored from that save holds exactly the same values.
        EXPECT_EQ(allPlainValues(fresh), allPlainValues(p)) << c.what;
    }
}

TEST(ProcessorState, RestoredValuesEndUpFiniteAndInRange)
{
    // Each row pairs a value text with the plain value expected after the restore. inf and -inf
    // take the default like nan, and so does an exponent too large to read, as 0 on m5mix shows.
    // 1e39, beyond float range, still clamps m2mix to 100, and 3e0000000001 reads as 30 and clamps
    // m5out to 24. Choices clamp to their last index, so 99 on m3var becomes 5.
    struct Case
    {
        const char* id;
        const char* value;
        float expected;
    };
    // Values that are no number fall back to the default; values outside the range are clamped.
    const Case cases[] = {
        {"m1drive", "nan", 0.0f},
        {"m1mix", "inf", 0.0f},
        {"m1out", "-inf", 0.0f},
        {"m2drive", "1e9", 24.0f},
        {"m2out", "-1e300", -24.0f},
        {"m2mix", "1e39", 100.0f},
        {"lowCut", "abc", 20.0f},
        {"highCut", "0", 1000.0f},
        {"m3lo", "-5", 20.0f},
        {"m3hi", "99999", 20000.0f},
        {"m3var", "99", 5.0f},
        {"m4var", "-2", 0.0f},
        {"oversample", "nan", 1.0f},
        {"currentPresetIndex", "1000", 512.0f},
        {"tone", "12.5", 12.5f},
        {"focus", "150", 100.0f},
        {"m5out", "3e0000000001", 24.0f},
        {"m5mix", "1e99999999999", 0.0f},
        {"m6mix", "5e-0000000000099999", 0.0f},
    };

    // Every case goes into one blob, so a single restore must handle all the bad values together.
    std::string children;
    for (const auto& c : cases)
        children += std::string(R"(<PARAM id=")") + c.id + R"(" value=")" + c.value + R"("/>)";
    // The parameter tree reads a value from any child carrying a parameter's id.
    children += R"(<OTHER id="m5drive" value="nan"/>)";

    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(44100.0, 128);
    // Moved off the defaults first, so a value the restore did not set would show up as a mismatch
    // below.
    changeEveryParameter(p);
    restore(p, makeBlob(paramsText(children)));

    expectFiniteAndInRange(p, "restored");
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(plainValue(p, c.id), c.expected) << c.id << " = " << c.value;
    // m5drive appears only in the OTHER element, with nan, so it takes its default 0.
    EXPECT_FLOAT_EQ(plainValue(p, "m5drive"), 0.0f);

    // The tree agrees with the parameters, so the next save holds them.
    const auto xml = readStateBlob(saveState(p).getData(), static_cast<int>(saveState(p).getSize()));
    ASSERT_NE(xml, nullptr);
    // The clamped values, 24 for m2drive and 512 for currentPresetIndex, are what the next save
    // writes.
    EXPECT_EQ(xml->getChildByAttribute("id", "m2drive")->getDoubleAttribute("value"), 24.0);
    EXPECT_EQ(xml->getChildByAttribute("id", "currentPresetIndex")->getDoubleAttribute("value"), 512.0);
}

TEST(ProcessorState, DamagedBlobsNeverLeaveAParameterOutOfRange)
{
    KSGrelvaneAudioProcessor source;
    changeEveryParameter(source);
    const auto valid = saveState(source);
    // The saved XML text without the 8-byte header and the trailing zero; each round damages a
    // copy of it.
    const std::string savedText(static_cast<const char*>(valid.getData()) + 8, valid.getSize() - 9);

    KSGrelvaneAudioProcessor p;
    p.prepareToPlay(48000.0, 64);
    // A fixed seed makes the 3000 rounds the same on every run.
    juce::Random random(42);
    // Pieces for the insert edit: texts that overflow or are no number, markup characters, partial
    // UTF-8 and references, bad names, a document type, openings of a comment and a CDATA section,
    // and PARAM fragments.
    const std::string pieces[] = {"nan",
                                  "inf",
                                  "-",
                                  "1e99",
                                  "-1e400",
                                  "<",
                                  ">",
                                  "&",
                                  "\"",
                                  "'",
                                  "/>",
                                  "\xc3",
                                  "\xff",
                                  "&#x",
                                  "&#xD800;",
                                  ";",
                                  "<1a/>",
                                  " 9x=\"1\"",
                                  "<!DOCTYPE x>",
                                  "<!--",
                                  "<![CDATA[",
                                  "<PARAM id=\"m1drive\" value=\"nan\"/>",
                                  " id=\"m2var\"",
                                  "</PARAM>",
                                  "e9999999999"};
    int accepted = 0;

    for (int round = 0; round < 3000; ++round)
    {
        auto text = savedText;
        // Between one and four edits per round.
        const int edits = 1 + random.nextInt(4);
        for (int e = 0; e < edits; ++e)
        {
            // at may equal the size, where an overwrite is skipped and an insert appends.
            const auto at = static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size()) + 1));
            // Edit 0 overwrites a byte, 1 inserts a piece, 2 erases up to 23 bytes, and the
            // default repeats up to 199 bytes at the same spot.
            switch (random.nextInt(4))
            {
                case 0:
                    if (at < text.size())
                        text[at] = static_cast<char>(random.nextInt(256));
                    break;
                case 1:
                    text.insert(at, pieces[random.nextInt(juce::numElementsInArray(pieces))]);
                    break;
                case 2:
                    text.erase(at, static_cast<std::size_t>(random.nextInt(24)));
                    break;
                default:
                    text.insert(at, text.substr(at, static_cast<std::size_t>(random.nextInt(200))));
                    break;
            }
        }

        auto blob = makeBlob(text);
        // In one round in ten, a byte of the magic or the length is set at random.
        if (random.nextInt(10) == 0)
            static_cast<char*>(blob.getData())[random.nextInt(8)] = static_cast<char>(random.nextInt(256));
        // In one round in ten, the blob is cut to a random shorter size.
        if (random.nextInt(10) == 0)
            blob.setSize(static_cast<std::size_t>(random.nextInt(static_cast<int>(blob.getSize()))));

        // Seven offsets in turn keep the values before the restore away from the saved ones, so an
        // accepted restore shows as a change.
        changeEveryParameter(p, 0.05f * static_cast<float>(round % 7));
        const auto before = allPlainValues(p);
        restore(p, blob);
        expectFiniteAndInRange(p, "round " + std::to_string(round));
        // Counts rounds whose restore changed at least one value.
        accepted += allPlainValues(p) != before ? 1 : 0;
    }

    // The damage must leave enough blobs readable to exercise the restore.
    EXPECT_GT(accepted, 150);
}

namespace
{
// The text of a save without its header and trailing zero, for comparing saves as strings.
std::string savedText(KSGrelvaneAudioProcessor& p)
{
    const auto blob = saveState(p);
    return std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9);
}

// One MAP element with the given numbers and parameter, followed by any extra attribute text.
std::string mapping(int cc, int channel, const char* param, const std::string& extra = {})
{
    return "<MAP cc=\"" + std::to_string(cc) + "\" ch=\"" + std::to_string(channel) + "\" param=\"" + param +
           "\"" + extra + "/>";
}
} // namespace

TEST(ProcessorState, ARestoreKeepsOnlyWhatThePluginKnows)
{
    // Junk on every level: attributes, elements, text, a parameter the plug-in
    // does not have, mappings it cannot bind, more mappings than it reads, a
    // second mapping list.
    std::string junkAttributes;
    // 200 extra attributes, added to the root, to a PARAM and to the first mapping.
    for (int i = 0; i < 200; ++i)
        junkAttributes += " junk" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    // The first mapping carries the junk attributes; the next three have a cc of 128, a channel of
    // 17 and an unknown parameter, followed by a stray X element.
    std::string mappings = mapping(7, 1, "m1drive", junkAttributes) + mapping(128, 1, "m1drive") +
                           mapping(7, 17, "m1drive") + mapping(8, 1, "nosuch") + "<X/>";
    // 2100 tone mappings over cc 0 to 127 and channels 1 to 16, more than the 2048 the list ends
    // up with below.
    for (int i = 0; i < 2100; ++i)
        mappings += mapping(i % 128, 1 + (i / 128) % 16, "tone");

    KSGrelvaneAudioProcessor p;
    restore(p, makeBlob("<PARAMETERS" + junkAttributes + ">text<PARAM id=\"tone\" value=\"33.0\"" +
                        junkAttributes +
                        "/><PARAM id=\"nosuch\" value=\"3\"/><X><Y id=\"z\"/></X><MIDI_MAPPINGS>" + mappings +
                        "</MIDI_MAPPINGS><MIDI_MAPPINGS>" + mapping(1, 1, "focus") +
                        "</MIDI_MAPPINGS></PARAMETERS>"));
    EXPECT_FLOAT_EQ(plainValue(p, "tone"), 33.0f);
    ASSERT_EQ(p.midiLearn.mappings.size(), 2048u);
    // The first kept mapping is the valid one, reduced to its cc, channel and parameter.
    EXPECT_EQ(p.midiLearn.mappings[0], (MidiLearnManager::Mapping{7, 1, "m1drive"}));

    // What is saved is what the plug-in writes of its own: 42 parameters with
    // an id and a value, and the mappings it took with their three numbers.
    const auto xml = readStateBlob(saveState(p).getData(), static_cast<int>(saveState(p).getSize()));
    ASSERT_NE(xml, nullptr);
    // Junk attributes on the root are not written back.
    EXPECT_EQ(xml->getNumAttributes(), 0);
    // 42 PARAMs and one MIDI_MAPPINGS element; the second list, the X element and the unknown
    // PARAM are not written.
    ASSERT_EQ(xml->getNumChildElements(), 43);
    for (int i = 0; i < 42; ++i)
    {
        const auto* param = xml->getChildElement(i);
        EXPECT_EQ(param->getTagName(), "PARAM");
        // Only id and value, none of the junk attributes.
        EXPECT_EQ(param->getNumAttributes(), 2);
        EXPECT_EQ(param->getNumChildElements(), 0);
    }
    const auto* saved = xml->getChildElement(42);
    EXPECT_EQ(saved->getTagName(), "MIDI_MAPPINGS");
    ASSERT_EQ(saved->getNumChildElements(), 2048);
    // A saved mapping holds its cc, channel and param and nothing else.
    EXPECT_EQ(saved->getChildElement(0)->getNumAttributes(), 3);
    EXPECT_EQ(saved->getChildElement(0)->getStringAttribute("param"), "m1drive");
}

TEST(ProcessorState, WhatARestoreAcceptsIsWhatTheNextSaveWrites)
{
    // Restored, saved, and the save restored into a fresh instance: the same
    // parameters, the same mappings, the same bytes.
    const std::string cases[] = {
        paramsText(
            R"(<PARAM id="m1drive" value="12dB"/><PARAM id="m1out" value=" 7"/><PARAM id="tone" value="1e1"/>)"),
        paramsText(
            R"(<PARAM id="m2lo" value="1234.5678"/><PARAM id="m2hi" value="99999"/><PARAM id="highCut" value="1111.1"/>)"),
        paramsText(
            R"(<PARAM id="m3var" value="2.7"/><PARAM id="oversample" value="0.4"/><PARAM id="m4drive"/>)"),
        paramsText(
            R"(<PARAM id="m5mix" value="10"/><PARAM id="m5mix" value="20"/><OTHER id="m6mix" value="50"/>)"),
        paramsText(
            R"(<PARAM id="lowCut" value="nan"/><PARAM id="focus" value="-0"/><PARAM id="m6out" value="1e99999999999"/>)"),
        R"(<parameters><PARAM id="m1hi" value="3333.3"/></parameters>)",
        // Not well-formed UTF-8: refused, so the first instance keeps its values.
        paramsText("<PARAM id=\"m1out\" value=\"1\xc0\xb2\"/>"),
        "<PARAMETERS a=\"\xed\xa0\x80\"><PARAM id=\"m1out\" value=\"3\"/></PARAMETERS>",
        paramsText("<MIDI_MAPPINGS>" + mapping(7, 1, "m1drive") + mapping(7, 1, "m2drive") +
                   mapping(74, 16, "m2drive") + mapping(5, 0, "tone") + "</MIDI_MAPPINGS>"),
    };

    // For each text, refused ones included, a fresh instance restored from the first instance's
    // save must match it in values, mappings and the exact saved text. The texts probe values with
    // units, spaces and exponents, duplicates, choice values between steps, a PARAM without a
    // value, a lower-case root, and mappings that clash or go out of range.
    for (const auto& text : cases)
    {
        KSGrelvaneAudioProcessor first;
        // Moved off the defaults, so a refused text still leaves a state that differs from a fresh
        // instance.
        changeEveryParameter(first);
        restore(first, makeBlob(text));
        const auto saved = saveState(first);

        KSGrelvaneAudioProcessor fresh;
        restore(fresh, saved);
        EXPECT_EQ(allPlainValues(fresh), allPlainValues(first)) << text;
        EXPECT_EQ(fresh.midiLearn.mappings, first.midiLearn.mappings) << text;
        // Equal text shows the save writes nothing beyond what the restore kept.
        EXPECT_EQ(savedText(fresh), savedText(first)) << text;
    }
}
