#pragma once

#include "aax/acf/IACFUnknown.h"
#include "aax/common/AAX_Errors.h"
#include "aax/common/AAX_IString.h"
#include "aax/effect/AAX_ChunkRecord.h"

#include <cstdint>

class AAX_IPageTable;
class AAX_IParameter;

// The effect's data-model component as the host calls it: by position only,
// QueryInterface, AddRef and Release first, then the operations below in
// order, each newer version continuing the numbering of the one it extends.
// Parameters are named by their zero-terminated identifier text. The comments
// give each operation's position in the component's table.
class AAX_IACFEffectParameters : public IACFUnknown
{
public:
    virtual AAX_ResultCode Initialize(IACFUnknown* host) = 0;                                        // 3
    virtual AAX_ResultCode Uninitialize() = 0;                                                       // 4
    virtual AAX_ResultCode NotificationReceived(uint32_t type, const void* data, uint32_t size) = 0; // 5
    virtual AAX_ResultCode GetNumberOfParameters(int32_t* count) const = 0;                          // 6
    virtual AAX_ResultCode GetMasterBypassParameter(AAX_IString* identifier) const = 0;              // 7
    virtual AAX_ResultCode GetParameterIsAutomatable(const char* identifier,
                                                     bool* automatable) const = 0;                      // 8
    virtual AAX_ResultCode GetParameterNumberOfSteps(const char* identifier, int32_t* steps) const = 0; // 9
    virtual AAX_ResultCode GetParameterName(const char* identifier, AAX_IString* name) const = 0;       // 10
    virtual AAX_ResultCode GetParameterNameOfLength(const char* identifier, AAX_IString* name,
                                                    int32_t maxLength) const = 0; // 11
    virtual AAX_ResultCode GetParameterDefaultNormalizedValue(const char* identifier,
                                                              double* value) const = 0;                  // 12
    virtual AAX_ResultCode SetParameterDefaultNormalizedValue(const char* identifier, double value) = 0; // 13
    virtual AAX_ResultCode GetParameterType(const char* identifier, int32_t* type) const = 0;            // 14
    virtual AAX_ResultCode GetParameterOrientation(const char* identifier,
                                                   int32_t* orientation) const = 0;                   // 15
    virtual AAX_ResultCode GetParameter(const char* identifier, AAX_IParameter** parameter) = 0;      // 16
    virtual AAX_ResultCode GetParameterIndex(const char* identifier, int32_t* index) const = 0;       // 17
    virtual AAX_ResultCode GetParameterIDFromIndex(int32_t index, AAX_IString* identifier) const = 0; // 18
    virtual AAX_ResultCode GetParameterValueInfo(const char* identifier, int32_t selector,
                                                 int32_t* value) const = 0; // 19
    virtual AAX_ResultCode GetParameterValueFromString(const char* identifier, double* value,
                                                       const AAX_IString& text) const = 0; // 20
    virtual AAX_ResultCode GetParameterStringFromValue(const char* identifier, double value,
                                                       AAX_IString* text,
                                                       int32_t maxLength) const = 0; // 21
    virtual AAX_ResultCode GetParameterValueString(const char* identifier, AAX_IString* text,
                                                   int32_t maxLength) const = 0;                         // 22
    virtual AAX_ResultCode GetParameterNormalizedValue(const char* identifier, double* value) const = 0; // 23
    virtual AAX_ResultCode SetParameterNormalizedValue(const char* identifier, double value) = 0;        // 24
    virtual AAX_ResultCode SetParameterNormalizedRelative(const char* identifier, double delta) = 0;     // 25
    virtual AAX_ResultCode TouchParameter(const char* identifier) = 0;                                   // 26
    virtual AAX_ResultCode ReleaseParameter(const char* identifier) = 0;                                 // 27
    virtual AAX_ResultCode UpdateParameterTouch(const char* identifier, bool touched) = 0;               // 28
    // The host's confirmation of a value; the source is the host's and is not interpreted.
    virtual AAX_ResultCode UpdateParameterNormalizedValue(const char* identifier, double value,
                                                          int32_t source) = 0;                          // 29
    virtual AAX_ResultCode UpdateParameterNormalizedRelative(const char* identifier, double delta) = 0; // 30
    virtual AAX_ResultCode GenerateCoefficients() = 0;                                                  // 31
    // Fills one private field of the processing context (see AAX_ProcessContract.h).
    virtual AAX_ResultCode ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const = 0; // 32
    virtual AAX_ResultCode GetNumberOfChunks(int32_t* count) const = 0;                             // 33
    virtual AAX_ResultCode GetChunkIDFromIndex(int32_t index, uint32_t* type) const = 0;            // 34
    // The number of data bytes the chunk of that type needs now.
    virtual AAX_ResultCode GetChunkSize(uint32_t type, uint32_t* size) const = 0; // 35
    // Writes the chunk into a record with room for the size last asked for.
    virtual AAX_ResultCode GetChunk(uint32_t type, AAX_ChunkRecord* chunk) const = 0;               // 36
    virtual AAX_ResultCode SetChunk(uint32_t type, const AAX_ChunkRecord* chunk) = 0;               // 37
    virtual AAX_ResultCode CompareActiveChunk(const AAX_ChunkRecord* chunk, bool* equal) const = 0; // 38
    virtual AAX_ResultCode GetNumberOfChanges(int32_t* changes) const = 0;                          // 39
    virtual AAX_ResultCode TimerWakeup() = 0;                                                       // 40
    // Maps count input values of a display curve of that type to output values.
    virtual AAX_ResultCode GetCurveData(uint32_t curveType, const float* values, uint32_t count,
                                        float* output) const = 0; // 41
    virtual AAX_ResultCode GetCustomData(uint32_t type, uint32_t size, void* data,
                                         uint32_t* written) const = 0;                        // 42
    virtual AAX_ResultCode SetCustomData(uint32_t type, uint32_t size, const void* data) = 0; // 43

protected:
    ~AAX_IACFEffectParameters() = default;
};

class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters
{
public:
    virtual AAX_ResultCode NoOpHook44() = 0;          // 44
    virtual AAX_ResultCode UnimplementedHook45() = 0; // 45
    virtual AAX_ResultCode NoOpHook46() = 0;          // 46
    virtual AAX_ResultCode NoOpHook47() = 0;          // 47

protected:
    ~AAX_IACFEffectParameters_V2() = default;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2
{
public:
    // The meters whose values the curve of that type is drawn against.
    virtual AAX_ResultCode GetCurveDataMeterIds(uint32_t curveType, uint32_t* xMeterID,
                                                uint32_t* yMeterID) const = 0; // 48
    virtual AAX_ResultCode GetCurveDataDisplayRange(uint32_t curveType, float* xMinimum, float* xMaximum,
                                                    float* yMinimum, float* yMaximum) const = 0; // 49

protected:
    ~AAX_IACFEffectParameters_V3() = default;
};

class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3
{
public:
    // The host's own object is not used; the page table is the host's table to fill.
    virtual AAX_ResultCode UpdatePageTable(uint32_t tableType, int32_t pageSize, IACFUnknown* host,
                                           IACFUnknown* pageTable) const = 0; // 50
    virtual AAX_ResultCode UpdatePageTableTyped(uint32_t tableType, int32_t pageSize,
                                                AAX_IPageTable& pageTable) const = 0; // 51

protected:
    ~AAX_IACFEffectParameters_V4() = default;
};

// The effect's data-model component as the plug-in's own code (the GUI
// component, the packet dispatcher) reaches it: the newest host interface and
// the initialisation hook of derived classes right after it.
class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4
{
public:
    // Called by Initialize once the host's wrappers exist; a failure ends Initialize.
    virtual AAX_ResultCode EffectInit() = 0; // 52

protected:
    ~AAX_IEffectParameters() = default;
};
