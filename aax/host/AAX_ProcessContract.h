#pragma once

#include <cstdint>

// How the host runs an effect's native process procedure. The host interfaces
// fix only how a component describes its fields; this is the contract that our
// host and our plug-ins keep on top of them.
//
// The procedure (registered with AAX_IComponentDescriptor::AddNativeProcessProc)
// is called on the audio thread with the contexts of one or more instances,
// instancesBegin up to (not including) instancesEnd. A context is an array of
// pointers, one per field index the component described, slot i for field i:
//   audio input / output      float* const*: the channels of the component's
//                             layout (see the codes below), each holding the
//                             block's samples; the output may alias the input
//   audio buffer length       int32_t*: the number of samples in this call
//   data-in port (n bytes)    the bytes of the last packet the effect posted to
//                             that port (zeros before the first), at least n
//   MIDI node                 AAX_MidiStream*: the block's events for the node
//   private data (n bytes)    a block of n bytes that the host keeps for the
//                             instance and has the effect fill, through
//                             ResetFieldData(field, block, n), before the first call
//   meters, side chain        not used by our plug-ins: given as private data
// Contexts stay valid and unchanged in address between calls; the host calls
// the procedure for an instance from one thread at a time and never while the
// instance's effect-parameters component is being initialised or uninitialised.
using AAX_NativeProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

// One MIDI event: its time as a sample offset into the block and up to four
// bytes (a channel message); longer messages do not travel this way.
struct AAX_MidiPacket
{
    uint32_t timestamp;
    uint32_t length;
    uint8_t data[4];
};

// A MIDI node's events for one block, in time order.
struct AAX_MidiStream
{
    uint32_t count;
    const AAX_MidiPacket* packets;
};

// MIDI node types of AAX_IComponentDescriptor::AddMIDINode.
inline constexpr int32_t AAX_MidiNodeLocalInput = 0;

// Channel-layout codes (the component properties 51 and 52, and the
// controller's channel-layout answers): the layout's index in the upper 16
// bits, its channel count in the lower 16.
inline constexpr int32_t AAX_ChannelLayoutNone = static_cast<int32_t>(0xFF9C0000);
inline constexpr int32_t AAX_ChannelLayoutMono = 0x00000001;
inline constexpr int32_t AAX_ChannelLayoutStereo = 0x00010002;

inline constexpr int32_t AAX_ChannelCountOfLayout(int32_t layout)
{
    return layout == AAX_ChannelLayoutNone ? 0 : (layout & 0xFFFF);
}
