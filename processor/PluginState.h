#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace grelvane
{
// A state blob is the framework's binary XML container: the magic bytes "VC2!",
// the text length (32-bit little-endian), the XML text on one line and a 0 byte.
inline constexpr juce::uint32 stateBlobMagic = 0x21324356;

// A restored blob is data from a file. Its text is parsed only within limits no
// real state comes near (a few kilobytes, three levels deep): longer texts, and
// elements nested deeper than this, are refused, so a restore always ends in
// bounded time and memory and the parser's recursion stays shallow.
inline constexpr int maxStateTextBytes = 1 << 20;
inline constexpr int maxStateDepth = 32;

// The document element of state text (UTF-8, read up to its first 0 byte), or
// null when the text cannot be read safely: empty, beyond the limits above, not
// well-formed UTF-8 (overlong forms, surrogates and code points above U+10FFFF
// included), holding entity references other than the five predefined ones and
// numeric characters, an element naming one attribute twice, a binary
// ("base64:") attribute announcing more bytes than its text holds, a processing
// instruction followed by text inside an element, or not XML. Text content is
// dropped: a state tree holds none. The same text is what a user preset file
// holds.
std::unique_ptr<juce::XmlElement> parseStateText(const char* text, std::size_t length);

// The document element of a state blob, or null when the data is not a blob
// that can be read safely: too short, a wrong magic number, a length field that
// is 0 or negative, or text that parseStateText refuses. A length field larger
// than the data is cut to the data.
std::unique_ptr<juce::XmlElement> readStateBlob(const void* data, int sizeInBytes);

// The tree to hand to the parameter tree's replaceState, made from a parsed
// state: invalid unless the root element's name is the parameter tree's state
// type (letter case ignored); its values made safe by sanitiseParameterValues.
// A parameter the state does not name keeps its value: its element is added
// with the value it has now (the parameter tree would give it its default).
juce::ValueTree parameterStateFromXml(const juce::XmlElement* xml,
                                      const juce::AudioProcessorValueTreeState& parameters);

// Makes a restored tree's parameter values safe before the parameter tree takes
// it: a value that is not a finite number (or has an exponent of ten digits or
// more) is removed, so the parameter gets its default as for any element
// without a value; a value outside the parameter's range is clamped into it.
// Everything else is left as it is.
void sanitiseParameterValues(juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);
} // namespace grelvane
