#include "processor/PluginState.h"

#include "midilearn/MidiLearnManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

namespace grelvane
{
namespace
{
// Well-formed UTF-8 as the Unicode standard defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF. The framework's own check lets those
// through, and its decoder then reads them as other characters than the ones
// a strict reader sees, so a state could run with one value and save another.
bool isWellFormedUtf8(const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The sequence's length and the range its second byte must lie in.
        std::size_t size = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            size = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            size = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            size = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (length - i < size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < size; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += size;
    }
    return true;
}

bool startsWithIgnoringCase(const char* text, std::size_t length, const char* prefix)
{
    const auto prefixLength = std::strlen(prefix);
    if (length < prefixLength)
        return false;

    for (std::size_t i = 0; i < prefixLength; ++i)
        if (juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(text[i])) != prefix[i])
            return false;
    return true;
}

// Length of the numeric character reference at text (just after "&#"),
// including the ';', or 0 when it is malformed or names no character that
// UTF-8 can carry.
std::size_t numericReferenceLength(const char* text, std::size_t length)
{
    const bool hex = length > 0 && (text[0] == 'x' || text[0] == 'X');
    const int base = hex ? 16 : 10;
    const std::size_t maxDigits = hex ? 8 : 12;
    std::size_t i = hex ? 1 : 0;
    const auto firstDigit = i;
    long long code = 0;

    for (; i < length && text[i] != ';'; ++i)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(text[i]));
        if (digit < 0 || digit >= base || i - firstDigit >= maxDigits)
            return 0;
        code = code * base + digit;
    }

    if (i == firstDigit || i == length || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return i + 1;
}

// The framework's parser resolves entities other than the predefined ones
// through a document type definition (recursively, without limit), and reads
// past the end of the text on an unterminated hexadecimal reference, so only
// the references that a written state can hold are let through.
bool hasOnlyPlainReferences(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] != '&')
            continue;

        const auto* rest = text + i + 1;
        const auto restLength = length - i - 1;

        if (restLength > 0 && rest[0] == '#')
        {
            if (numericReferenceLength(rest + 1, restLength - 1) == 0)
                return false;
            continue;
        }

        bool known = false;
        for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            known = known || startsWithIgnoringCase(rest, restLength, name);

        if (!known)
            return false;
    }

    return true;
}

// Follows the markup the way the framework's parser reads it and accepts only
// what a written state consists of: elements and attributes with plain ASCII
// names, each attribute once per element, quoted attribute values (binary ones
// no larger than their text), comments, processing instructions such as the
// declaration, CDATA sections and text, with elements nested at most
// maxStateDepth deep. The parser takes other names as they come (reporting them
// as invalid), skips what it cannot read in ways that are best not relied on,
// and recurses once per level of nesting. Inside an element it takes a
// processing instruction only ahead of markup: followed by text (past blanks
// and comments), it goes back to the instruction and skips it again, forever.
class MarkupScanner
{
public:
    MarkupScanner(const char* textToScan, std::size_t textLength)
        : text(textToScan)
        , length(textLength)
    {
    }

    bool isPlain()
    {
        while (pos < length)
        {
            if (text[pos] != '<')
                ++pos;
            else if (!readMarkup())
                return false;
        }
        return true;
    }

private:
    static bool isNameStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    }

    // The characters the parser takes into a name, any non-ASCII byte included.
    static bool isNameByte(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    bool startsWith(const char* prefix) const
    {
        const auto n = std::strlen(prefix);
        return length - pos >= n && std::memcmp(text + pos, prefix, n) == 0;
    }

    bool skipPast(const char* terminator)
    {
        const auto n = std::strlen(terminator);
        for (; pos + n <= length; ++pos)
        {
            if (std::memcmp(text + pos, terminator, n) == 0)
            {
                pos += n;
                return true;
            }
        }
        return false;
    }

    bool readName()
    {
        if (pos >= length || !isNameStart(text[pos]))
            return false;
        for (; pos < length && isNameByte(text[pos]); ++pos)
            if (static_cast<unsigned char>(text[pos]) >= 0x80)
                return false;
        return true;
    }

    // Inside a tag the parser skips comments and processing instructions like blanks.
    bool skipBlanks()
    {
        for (;;)
        {
            while (pos < length && isSpace(text[pos]))
                ++pos;
            if (startsWith("<!--"))
            {
                if (!skipPast("-->"))
                    return false;
            }
            else if (startsWith("<?"))
            {
                if (!skipPast("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool readMarkup()
    {
        if (startsWith("<!--"))
            return skipPast("-->");
        if (startsWith("<![CDATA["))
            return skipPast("]]>");
        if (startsWith("<?"))
            return skipPast("?>") && (depth == 0 || (skipBlanks() && startsWith("<")));
        if (startsWith("</"))
        {
            depth = std::max(0, depth - 1);
            return skipPast(">");
        }
        if (startsWith("<!"))
            return false;

        ++pos;
        while (pos < length && isSpace(text[pos]))
            ++pos;
        if (!readName())
            return false;

        attributeNames.clear();
        for (;;)
        {
            if (!skipBlanks())
                return false;
            if (startsWith("/>"))
            {
                pos += 2;
                return namesAreUnique();
            }
            if (startsWith(">"))
            {
                ++pos;
                return namesAreUnique() && ++depth <= maxStateDepth;
            }
            const auto nameStart = pos;
            if (!readName())
                return false;
            attributeNames.emplace_back(text + nameStart, pos - nameStart);
            if (!skipBlanks() || !startsWith("="))
                return false;
            ++pos;
            if (!skipBlanks() || pos >= length || (text[pos] != '"' && text[pos] != '\''))
                return false;
            const char quote[] = {text[pos++], 0};
            const auto valueStart = pos;
            if (!skipPast(quote))
                return false;
            if (!isReadableBinary(attributeNames.back(), {text + valueStart, pos - 1 - valueStart}))
                return false;
        }
    }

    // The value tree reads an attribute named "base64:..." whose value holds a
    // '.' as binary data, "<size>.<characters>", and takes the size as it
    // comes: a negative or huge one fails the allocation or takes gigabytes.
    // One that a tree can have written says no more bytes than its characters
    // carry, in plain digits and characters that need no reference.
    static bool isReadableBinary(std::string_view name, std::string_view value)
    {
        if (name.substr(0, 7) != "base64:")
            return true;
        if (value.find('&') != std::string_view::npos)
            return false;

        const auto dot = value.find('.');
        if (dot == std::string_view::npos)
            return true;

        const auto size = value.substr(0, dot);
        const auto characters = value.substr(dot + 1);
        if (size.size() > 7 || size.find_first_not_of("0123456789") != std::string_view::npos)
            return false;

        std::size_t bytes = 0;
        for (const char digit : size)
            bytes = bytes * 10 + static_cast<std::size_t>(digit - '0');
        return bytes <= characters.size();
    }

    // An attribute given twice makes the text no XML. The parser keeps both,
    // the value tree reads the first and writes back the last, so a state
    // holding one would save differently from what it set.
    bool namesAreUnique()
    {
        std::sort(attributeNames.begin(), attributeNames.end());
        return std::adjacent_find(attributeNames.begin(), attributeNames.end()) == attributeNames.end();
    }

    const char* text;
    std::size_t length;
    std::size_t pos = 0;
    int depth = 0;
    std::vector<std::string_view> attributeNames; // of the tag being read
};

void removeTextElements(juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> pending{&root};
    while (!pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        element->deleteAllTextElements();
        for (auto* child : element->getChildIterator())
            pending.push_back(child);
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> parseStateText(const char* text, std::size_t length)
{
    if (text == nullptr)
        return {};

    // The text ends at its first 0 byte, as the parser would read it.
    if (const auto* end = static_cast<const char*>(std::memchr(text, 0, length)))
        length = static_cast<std::size_t>(end - text);

    if (length == 0 || length > static_cast<std::size_t>(maxStateTextBytes) ||
        !isWellFormedUtf8(text, length) || !hasOnlyPlainReferences(text, length) ||
        !MarkupScanner(text, length).isPlain())
        return {};

    auto xml = juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(length)));
    if (xml != nullptr)
        removeTextElements(*xml);
    return xml;
}

std::unique_ptr<juce::XmlElement> readStateBlob(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != stateBlobMagic)
        return {};

    const auto declaredLength = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (declaredLength <= 0)
        return {};

    return parseStateText(bytes + 8, static_cast<std::size_t>(std::min(sizeInBytes - 8, declaredLength)));
}

namespace
{
// An exponent of ten digits or more: the framework's number reading overflows
// an int on it (the value would be 0 or infinite anyway).
bool hasRunawayExponent(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (!p.isEmpty() && *p != 'e' && *p != 'E')
        ++p;
    if (p.isEmpty())
        return false;

    ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;

    int digits = 0;
    for (; p.isDigit(); ++p)
        ++digits;
    return digits > 9;
}

// The plain value an element gives its parameter: its "value" read as the
// parameter tree reads it, clamped into the range; the default when there is
// no value or it is no finite number.
float valueOf(const juce::XmlElement& element, const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto defaultValue = parameter.convertFrom0to1(parameter.getDefaultValue());
    if (!element.hasAttribute("value"))
        return defaultValue;

    const auto& text = element.getStringAttribute("value");
    if (hasRunawayExponent(text))
        return defaultValue;

    const auto value = text.getDoubleValue();
    if (!std::isfinite(value))
        return defaultValue;
    return static_cast<float>(juce::jlimit<double>(range.start, range.end, value));
}
} // namespace

juce::ValueTree parameterStateFromXml(const juce::XmlElement* xml,
                                      const juce::AudioProcessorValueTreeState& parameters)
{
    const auto type = parameters.state.getType();
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(type.toString()))
        return {};

    // The parameter tree reads a value from any element whose "id" names a
    // parameter; of several, the last counts.
    std::map<juce::String, const juce::XmlElement*> named;
    const juce::XmlElement* mappings = nullptr;
    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName() == "MIDI_MAPPINGS" && mappings == nullptr)
            mappings = child;
        if (const auto& id = child->getStringAttribute("id"); parameters.getParameter(id) != nullptr)
            named[id] = child;
    }

    // One element per parameter in the order of their identifiers, as a fresh
    // tree has them. Each value is stored as the parameter will hold it after
    // its conversion to 0..1 and back, which leaves such a value as it is: the
    // next save writes exactly what was read.
    std::map<juce::String, const juce::RangedAudioParameter*> byID;
    for (auto* parameter : parameters.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter))
            byID[ranged->paramID] = ranged;

    juce::ValueTree state(type);
    for (const auto& [id, parameter] : byID)
    {
        const auto found = named.find(id);
        const float value = found != named.end() ? valueOf(*found->second, *parameter)
                                                 : parameters.getRawParameterValue(id)->load();

        juce::ValueTree element("PARAM");
        element.setProperty("id", id, nullptr);
        element.setProperty("value", parameter->convertFrom0to1(parameter->convertTo0to1(value)), nullptr);
        state.appendChild(element, nullptr);
    }

    // The mappings the MIDI learn manager can bind, up to its limit.
    if (mappings != nullptr)
    {
        std::vector<MidiLearnManager::Mapping> bindable;
        for (const auto* entry : mappings->getChildIterator())
        {
            if (static_cast<int>(bindable.size()) >= MidiLearnManager::maxRestoredMappings)
                break;

            const auto attribute = [entry](const char* name)
            { return entry->hasAttribute(name) ? juce::var(entry->getStringAttribute(name)) : juce::var(); };
            if (auto m = MidiLearnManager::readStoredMapping(attribute("cc"), attribute("ch"),
                                                             entry->getStringAttribute("param"), parameters))
                bindable.push_back(std::move(*m));
        }
        state.appendChild(MidiLearnManager::makeStateChild(bindable), nullptr);
    }

    return state;
}
} // namespace grelvane
