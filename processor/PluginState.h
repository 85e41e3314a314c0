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

// The tree a restore hands to the parameter tree's replaceState, made from a
// parsed state or preset file: invalid unless the root element's name is the
// parameter tree's state type (letter case ignored). It holds only what the
// plug-in knows, in the form it writes itself: one "PARAM" per parameter, in
// the order of their identifiers as a fresh tree has them, and the MIDI
// mappings that can be bound, up to the MIDI learn manager's limit, when the
// element has a "MIDI_MAPPINGS" child. Other elements, attributes and text
// are left behind, so a saved state stays small whatever was restored.
// A parameter that an element names (the last, of several) takes that
// element's value clamped into its range, or its default when the element has
// no value that is a finite number; a parameter no element names keeps its
// value. Each value is stored as the parameter will hold it, so what a restore
// accepts is exactly what the next save writes.
juce::ValueTree parameterStateFromXml(const juce::XmlElement* xml,
                                      const juce::AudioProcessorValueTreeState& parameters);
} // namespace grelvane
