#include "processor/PluginState.h"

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
    out.writeInt(static_cast<int>(grelvane::stateBlobMagic));
    out.writeInt(static_cast<int>(lengthField.value_or(static_cast<juce::uint32>(text.size()))));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> read(const juce::MemoryBlock& blob)
{
    return readStateBlob(blob.getData(), static_cast<int>(blob.getSize()));
}

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

const std::string validText =
    R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="m1drive" value="12.0"/></PARAMETERS>)";
} // namespace

TEST(StateBlob, ReadsTheElementOfAWrittenBlob)
{
    juce::XmlElement element("PARAMETERS");
    element.createNewChildElement("PARAM")->setAttribute("id", "m1drive");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(element, blob);

    const auto xml = read(blob);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->isEquivalentTo(&element, false));
}

TEST(StateBlob, RefusesWhatIsNoStateBlob)
{
    const auto valid = makeBlob(validText);
    auto wrongMagic = valid;
    static_cast<char*>(wrongMagic.getData())[3] = '?';

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    std::vector<Case> cases{
        {"wrong magic", wrongMagic},
        {"length 0", makeBlob(validText, 0u)},
        {"length with its top bit set", makeBlob(validText, 0x80000000u)},
        {"length -1", makeBlob(validText, 0xffffffffu)},
        {"no XML", makeBlob("this is not XML")},
        {"empty text", makeBlob("")},
        {"invalid UTF-8", makeBlob("<PARAMETERS a=\"\xff\xfe\"/>")},
        {"UTF-8 cut short at the end", makeBlob("<PARAMETERS a=\"\xe2\x82")},
        {"unknown entity", makeBlob("<PARAMETERS a=\"&foo;\"/>")},
        {"unterminated hexadecimal reference", makeBlob("<PARAMETERS a=\"&#x41")},
        {"empty hexadecimal reference", makeBlob("<PARAMETERS a=\"&#x;\"/>")},
        {"surrogate reference", makeBlob("<PARAMETERS a=\"&#xD800;\"/>")},
        {"reference beyond Unicode", makeBlob("<PARAMETERS a=\"&#1114112;\"/>")},
        {"non-digit in a decimal reference", makeBlob("<PARAMETERS a=\"&#1a;\"/>")},
        {"self-referencing entity",
         makeBlob("<!DOCTYPE PARAMETERS [<!ENTITY e \"&e;\">]><PARAMETERS>&e;</PARAMETERS>")},
        {"markup nested too deeply", makeBlob(nested(grelvane::maxStateMarkup))},
        {"text too long",
         makeBlob("<PARAMETERS a=\"" + std::string(grelvane::maxStateTextBytes, 'x') + "\"/>")},
    };
    for (int size = 0; size <= 8; ++size)
        cases.push_back({"short blob", juce::MemoryBlock(valid.getData(), static_cast<std::size_t>(size))});

    for (const auto& c : cases)
        EXPECT_EQ(read(c.blob), nullptr) << c.what;

    EXPECT_EQ(readStateBlob(nullptr, 100), nullptr);
    EXPECT_EQ(readStateBlob(valid.getData(), -5), nullptr);
}

TEST(StateBlob, ALengthBeyondTheDataIsCutToTheData)
{
    const auto xml = read(makeBlob(validText, 1000000u));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByName("PARAM")->getStringAttribute("value"), "12.0");
}

TEST(StateBlob, DecodesThePredefinedAndNumericReferences)
{
    const auto xml = read(makeBlob("<PARAMETERS a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;&AMP;\"/>"));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("a"), "&<>\"'ABC&");
}

TEST(StateBlob, DropsTextContent)
{
    const auto xml = read(makeBlob("<PARAMETERS>x<PARAM id=\"tone\">y<![CDATA[z]]></PARAM></PARAMETERS>"));
    ASSERT_NE(xml, nullptr);
    ASSERT_EQ(xml->getNumChildElements(), 1);
    EXPECT_EQ(xml->getChildElement(0)->getNumChildElements(), 0);
}

TEST(StateBlob, TheDeepestAcceptedNestingReadsOnASmallStack)
{
    // Parsing, converting and destroying recurse once per level: the markup
    // limit keeps that within a modest thread stack, whether the elements are
    // closed or not.
    struct Reader final : juce::Thread
    {
        explicit Reader(std::string t)
            : juce::Thread("reader", 512 * 1024)
            , text(std::move(t))
        {
        }
        void run() override
        {
            const auto blob = makeBlob(text);
            if (auto xml = read(blob))
                converted = juce::ValueTree::fromXml(*xml).isValid();
            finished = true;
        }
        std::string text;
        std::atomic<bool> converted{false}, finished{false};
    };

    const auto depth = grelvane::maxStateMarkup;
    const std::string unclosed = nested(depth).substr(0, static_cast<std::size_t>(depth) * 3);
    for (const auto& text : {nested(depth / 2), unclosed})
    {
        Reader reader(text);
        reader.startThread();
        ASSERT_TRUE(reader.waitForThreadToExit(10000));
        EXPECT_TRUE(reader.finished);
        EXPECT_EQ(reader.converted, text != unclosed);
    }
}
